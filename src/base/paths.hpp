#pragma once
// Path text, and where a path leads: the one way the file layer follows a link.
#include "base/error.hpp"
#include "base/files.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorlanth::fs {

// "a" + "/" + "b"; no separator is doubled when `a` already ends in one, and an empty
// `a` gives `b`.
std::string join_path(std::string_view a, std::string_view b);

// The part of a path before its last "/" ("" when there is none), and the part after.
std::string_view parent_path(std::string_view path);
std::string_view base_name(std::string_view path);

// Where a file written at `path` lands: the folder that holds it, open, and its name
// there, with what stood at that name when it was looked up. A link at the end of the path
// is followed (a relative target from the link's own folder, "dir/" as "dir") to a name
// that is no link, which need not exist; the folders on the way are taken as the system
// takes them ("..", links). The folder's handle pins the place: what is done there later
// is done in that folder whatever the links say by then. IsDir for a path that names a
// folder by its form ("x/", "x/.", ".."), SymLinkLoop after 40 links, and the folder's own
// errors (FileNotFound, NotDir, AccessDenied, ...).
struct Landing {
    Dir folder;
    std::string folder_path;  // the folder's path, relative where `path` was ("" for `at`)
    std::string name;         // the name in it
    File found;               // what stood at the name, held by its place (never a link);
                              // not open where nothing stood there
};
Result<Landing> land(const Dir& at, std::string_view path);

// The names looked up on a run's paths, each once: what a name in a folder was found to be
// the first time (a folder, held; a link, with its target as read; a file, held by its
// place; nothing) is what it stays for every later path through it, however the name
// changes meanwhile. So every path that goes through one link goes to one folder: the data
// folder and an output named through the link that leads to it see the same folder, and
// so do the checks of what an output is and the write. A name is known by the folder it is
// in (its device and inode) and its text; "." is the folder itself, ".." its parent.
class Lookups {
public:
    Lookups() = default;
    Lookups(Lookups&&) = default;
    Lookups& operator=(Lookups&&) = default;
    Lookups(const Lookups&) = delete;
    Lookups& operator=(const Lookups&) = delete;

    // land, through the names as first looked up.
    Result<Landing> land(const Dir& at, std::string_view path);
    // The folder `path` leads to (every link followed), held by its place (hold_dir).
    Result<Dir> hold_dir(const Dir& at, std::string_view path);
    // The stamp of what `path` leads to, every link followed; a stamp that does not exist
    // where nothing is there.
    Result<Stamp> stamp_of(const Dir& at, std::string_view path);
    // The file `path` leads to, opened for reading as fs::open_file opens it (IsDir for a
    // folder, NotRegularFile for a pipe, a device or a socket): the file the look found, by
    // its name in the folder it was found in, a link there not followed, and only while the
    // name holds it. FileNotFound where the look found nothing, or once the file found has
    // gone from its name; PathAlreadyExists where something else stands there now (another
    // file, a link), which is not read.
    Result<File> open_file(const Dir& at, std::string_view path);
    // open_file and read_to_end in one.
    Result<std::vector<unsigned char>> read_file(const Dir& at, std::string_view path, size_t limit);

private:
    // A name as it was looked up.
    struct Looked {
        FileId folder;        // the folder it is in
        std::string name;     // its name there
        File held;            // what stood there, held by its place (a link itself, not followed)
        FileId id;            // which file that is
        EntryKind kind = EntryKind::other;
        std::string target;   // a link's text
    };
    // A folder reached: its handle (held here, or the caller's) and which folder it is.
    struct Place {
        int handle = -1;
        FileId id;
    };
    // Where a path ends: the folder of its last name, with that name as it was looked up;
    // or, for a path that names a folder by its form, that folder.
    struct Reached {
        Place folder;
        std::string folder_path;      // the folder's path, as land gives it
        std::string name;
        const Looked* looked = nullptr;  // none where the path names a folder by its form
    };
    // The name `name` of `folder` as first looked up: looked up now if it never was.
    Result<const Looked*> look(Place folder, std::string_view name);
    Result<Place> start(const Dir& at);
    Result<Place> root();
    // The folder `path` leads to from `from`, every name on it a folder or a link to one;
    // `links` counts the links followed.
    Result<Place> walk(Place from, std::string_view path, int& links);
    // Where `path` ends, a link at its end followed; `names_folder` says whether it names a
    // folder by its form, even where it fails.
    Result<Reached> reach(const Dir& at, std::string_view path, bool& names_folder);

    std::vector<std::unique_ptr<Looked>> looked_;
};

}
