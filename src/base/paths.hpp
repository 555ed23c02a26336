#pragma once
// Path text, and where a path leads: the file layer's one walk of a path.
#include "base/error.hpp"
#include "base/files.hpp"

#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorlanth::fs {

// "a" + "/" + "b"; no separator is doubled when `a` already ends in one, and an empty
// `a` gives `b`.
std::string join_path(std::string_view a, std::string_view b);

// The part of a path before its last "/" ("" when there is none), and the part after.
std::string_view parent_path(std::string_view path);
std::string_view base_name(std::string_view path);

// The system's bounds on a walk: a path of longest_path bytes or more is NameTooLong (the
// bound counts the terminating NUL), and the link after most_links over the whole walk,
// the links inside links' texts included, is SymLinkLoop.
inline constexpr size_t longest_path = 4096;
inline constexpr int most_links = 40;

// Where a file written at `path` lands: the folder that holds it, held by its place, and
// its name there, with what stood at that name when it was looked up. A link at the end of
// the path is followed (a relative target from the link's own folder) to a name that is
// no link, which need not exist. The folder's handle pins the place: what is done there
// later is done in that folder whatever the links say by then.
//
// A path that leads through a link of /proc (/dev/stdout, /dev/fd/N, /proc/self/cwd) goes
// where the system takes it, to the thing the link stands for. A file reached so whose
// name the system shows (its path, for a file that still has one) lands at that name when
// the name holds that very file; one that has no name left there (removed, a memfd, a name
// the process cannot reach) lands on no name: `folder` is not open and `found` holds the
// file itself (nameless()).
struct Landing {
    Dir folder;               // held by its place (O_PATH)
    std::string folder_path;  // the folder's path, relative where `path` was ("" for `at`)
    std::string name;         // the name in it
    File found;               // what stood at the name, held by its place (never a link);
                              // not open where nothing stood there
    bool nameless() const { return !folder.is_open() && found.is_open(); }
};

// The names looked up on a run's paths, each once, and the one walk of a path, the
// system's own: "." and ".." as the system takes them (at a mount's root too), a link's
// text from the link's folder, a link on /proc followed by the system to the thing it
// stands for, a text ending in "/" needing a folder, at most most_links links over the
// whole walk, and a path longer than longest_path refused. A number in the process's
// folder of descriptors (/proc/self/fd, /proc/thread-self/fd) that the process was not
// started with names nothing, and nothing can be put there (FileNotFound), whatever the
// run holds at that number: no path the user gave can mean one of the run's own handles.
//
// What a name in a folder was found to be the first time (a folder, a link with its text
// as read, a file, nothing) is what it stays for every later path through it, however the
// name changes meanwhile: every path through one link goes to one folder, so the data
// folder and an output named through the link to it see the same folder, and so do the
// checks of what an output is and the write. A name is known by the folder it is in and
// its text, and a folder by its mount, its device and its inode: two mounts of one folder
// are two places, each with its own "..", and what is mounted in one is not in the other.
//
// Only folders' handles are kept (and those of things reached through /proc), as many as
// the system's limit on the process's descriptors leaves beside the run's own (held_under):
// the one used least recently is closed beyond that, and opened again from its folder by
// its name when a walk next goes through it, where it must be the same folder (else
// PathAlreadyExists). Where the process has no descriptor left for a walk all the same
// (the rest of the run holds more than its share), the walk lets go of the handles used
// least recently, one by one, until it gets one. A look is found by a hash: a run's cost
// grows with the names it looks at, and its handles stay within the bound.
class Lookups {
public:
    // The bound taken from the process's limit as it is now.
    Lookups();
    Lookups(Lookups&&) = default;
    Lookups& operator=(Lookups&&) = default;
    Lookups(const Lookups&) = delete;
    Lookups& operator=(const Lookups&) = delete;

    // The handles the names hold at most: where the process may have `limit` descriptors,
    // all but kept_for_the_run of them (its standard streams, the data folder and its lock,
    // the folders it lists, its outputs and their temporaries, a pack's file being read),
    // at least least_held (a walk stands in one folder and opens the next) and at most
    // most_held, however many the system allows (a folder let go costs one more look when a
    // path goes through it again, and the rest of the descriptors stay the libraries').
    static constexpr size_t most_held = 64;
    static constexpr size_t least_held = 4;
    static constexpr size_t kept_for_the_run = 16;
    static size_t held_under(unsigned long long limit);
    size_t held_bound() const { return bound_; }

    // Where a file written at `path` lands, as open(O_CREAT) would place it: IsDir for a
    // path that names a folder by its form ("x/", "x/.", "..") or whose last link's text
    // ends in "/"; the walk's errors (FileNotFound for a folder that is not there, NotDir,
    // SymLinkLoop, NameTooLong, AccessDenied, ...).
    Result<Landing> land(const Dir& at, std::string_view path);
    // Where the folder `path` names is, as a folder to be replaced: the folder that holds
    // it, held, and its name there, every link followed (a text ending in "/" too, since a
    // folder is what it names), the folder itself there or not yet; NotDir where something
    // else stands there, IsDir for a path that ends in "." or "..", which name no entry.
    Result<Landing> land_folder(const Dir& at, std::string_view path);
    // The folder `path` leads to, held by its place (hold_dir).
    Result<Dir> hold_dir(const Dir& at, std::string_view path);
    // hold_dir, making first each folder of the path that is not there (as make_path:
    // existing folders are taken, a file in the way is NotDir; a folder that a link's text
    // names is not made, FileNotFound). Each name made is looked at again, once.
    Result<Dir> make_dirs(WriteKey, const Dir& at, std::string_view path);
    // The stamp of what `path` leads to, every link followed, as it was when looked up; a
    // stamp that does not exist where nothing is there.
    Result<Stamp> stamp_of(const Dir& at, std::string_view path);
    // The file `path` leads to, opened for reading as fs::open_file opens it (IsDir for a
    // folder, NotRegularFile for a pipe, a device or a socket, which is refused as the look
    // found it, without being opened): the file the look found, by its name in the folder it
    // was found in, a link there not followed, and only while the name holds it (a thing
    // reached through /proc: through the handle the look got). FileNotFound where the look
    // found nothing, or once the file found has gone from its name; PathAlreadyExists where
    // something else stands there now (another file, a link), which is not read.
    Result<File> open_file(const Dir& at, std::string_view path);
    // open_file and read_to_end in one.
    Result<std::vector<unsigned char>> read_file(const Dir& at, std::string_view path, size_t limit);

    // How many handles the names hold now.
    size_t handles_held() const { return held_.size(); }

private:
    // Where a folder is: its mount, its device and its inode.
    struct Place {
        unsigned long long mount = 0;
        unsigned long long device = 0;
        unsigned long long inode = 0;
        bool operator==(const Place&) const = default;
    };
    struct Key {
        Place folder;
        std::string name;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    // A name as it was looked up.
    struct Looked {
        bool exists = false;
        bool barred = false;        // nothing there, and nothing can be put there: a number
                                    // of the process's folder of descriptors that the
                                    // process was not started with
        bool through_proc = false;  // a link on /proc, followed by the system: the rest
                                    // tells of the thing it stands for
        EntryKind kind = EntryKind::other;
        Place place;                // which file it is, on which mount
        Stamp stamp;                // as looked at
        unsigned long long links_to_it = 0;  // its hard links
        std::string target;         // a link's text (through /proc: the text the system shows)
        File held;                  // a folder's handle, or a thing's reached through /proc,
                                    // while it is among the held_bound() used last
        std::list<Looked*>::iterator in_held;
    };
    // A folder a walk stands in: its handle, where it is, and its look (none for the
    // caller's folder).
    struct At {
        int handle = -1;
        Place place;
        Looked* looked = nullptr;
    };
    using Table = std::unordered_map<Key, Looked, KeyHash>;
    // Takes a look being made out of the table again unless it is done: a look that fails,
    // or runs out of memory, leaves nothing behind.
    struct Undo {
        Table& table;
        Table::iterator entry;
        bool done = false;
        ~Undo() {
            if (!done) table.erase(entry);
        }
    };
    enum class Walk : unsigned char { find, create, make };
    // Where a walk ends: the folder of its last name, with that name as it was looked up
    // (the name's handle too where the look opened it just now); or the folder the path
    // names by its form ("x/.", ".."), with no name.
    struct End {
        Dir folder;
        std::string folder_path;
        std::string name;
        Looked* last = nullptr;
        File fresh;
    };

    Result<End> walk(const Dir& at, std::string_view path, Walk how);
    Result<Looked*> look(At& in, std::string_view name, File* fresh);
    Result<At> root(const At* keep);
    Result<int> handle_of(Looked& folder, At& in, std::string_view name);
    void hold(Looked& looked, File handle, const Looked* keep);
    Result<Landing> land_through_proc(End& end);
    template <class Open>
    int fresh_handle(Open&& open, const Looked* keep);
    Result<int> hold_again(int handle, const Looked* keep);
    std::optional<bool> handed_over(const At& folder, std::string_view name);
    // The folder a walk ends at, held: the one its path names by its form, or its last name.
    Result<Dir> folder_at(Result<End> end);

    size_t bound_ = most_held;
    Table looked_;
    std::optional<std::vector<Place>> own_descriptors_;  // the process's folders of descriptors
    std::list<Looked*> held_;  // the looks that hold a handle, the one used last at the back
};

// land through names of its own: for a path in a folder the run holds already.
Result<Landing> land(const Dir& at, std::string_view path);

}
