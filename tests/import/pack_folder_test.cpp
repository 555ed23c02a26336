// The pack folder an import writes: packs/<name> holds a whole pack and every file the user
// added to it at every moment. The user's files and folders stay as they were (the same
// files, their modes); a pack folder that cannot be written is refused before anything
// changes, with the cause; the folders a killed import leaves are settled at the next
// import of that pack, and the user's files in them come back; an old pack left aside with
// no pack in its place is put back by a start.
#include "import/pack_folder.hpp"

#include "import/convert.hpp"
#include "import/import.hpp"
#include "data_folder_at.hpp"
#include "temp_folder.hpp"
#include "whole_image.hpp"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace vorlanth::import {
namespace {

namespace stdfs = std::filesystem;
using vorlanth::testing::TempFolder;

struct Image {
    testing::TestRom rom = testing::build_rom({"image"});
    RomIdentity identity = testing::identity_of(rom);
};
const Image& image() {
    static const Image made;
    return made;
}

// Imports the image as game.nes into t's data folder: "ok", or the failure's reason (for a
// write that failed its line, made without a head). An old folder left beside the new pack
// follows "ok" as "; left <path>: <cause>".
std::string import_game(const TempFolder& t) {
    testing::save_rom(image().rom, t.path / "game.nes");
    Problem problem;
    Result<Imported> imported = import_rom_with_identity(vorlanth::testing::made_data_folder(t.path / "data"),
                                                         (t.path / "game.nes").string(),
                                                         image().identity, &problem);
    if (!imported) {
        if (imported.error() != Error::CannotWrite) return import_failure_reason(imported.error(), problem);
        EXPECT_TRUE(problem.text.ends_with('\n')) << problem.text;
        return problem.text.substr(0, problem.text.find('\n'));
    }
    const std::optional<OldPackLeft>& left = imported->old_pack_left;
    if (!left) return "ok";
    return "ok; left " + left->path + ": " + std::string(error_name(left->cause));
}

std::string read_whole(const stdfs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What a file holds as a tree shows it: short bytes as they are, longer ones by their size
// and a hash, so that a difference reads well.
std::string shown(const std::string& bytes) {
    if (bytes.size() <= 40) return bytes;
    return std::to_string(bytes.size()) + " bytes #" + std::to_string(std::hash<std::string>{}(bytes));
}

// Everything below a folder, by path: what a file holds, "-> <target>" for a link, "/" for
// a folder.
std::map<std::string, std::string> tree(const stdfs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& e : stdfs::recursive_directory_iterator(folder)) {
        const std::string path = e.path().lexically_relative(folder).string();
        if (e.is_symlink()) entries[path] = "-> " + stdfs::read_symlink(e.path()).string();
        else if (e.is_directory()) entries[path] = "/";
        else entries[path] = shown(read_whole(e.path()));
    }
    return entries;
}

std::set<std::string> listing(const stdfs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : stdfs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// The members of the image's pack named `name`, as tree entries.
std::map<std::string, std::string> members(std::string_view name = "game") {
    std::map<std::string, std::string> entries;
    Result<MemberFiles> files = convert_rom(image().rom.bytes, name);
    EXPECT_TRUE(files);
    if (files)
        for (const MemberFile& f : *files) entries[f.name] = shown(std::string(f.bytes.begin(), f.bytes.end()));
    return entries;
}

mode_t mode_of(const stdfs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

ino_t inode_of(const stdfs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_ino;
}

// An old pack with what a user adds: a private note, a folder of their own with a folder
// in it and a file named as a member (only the top folder holds members), and a link.
void write_old_pack(const TempFolder& t, const stdfs::path& folder) {
    t.write(folder / "pack.zon", "the old pack");
    t.write(folder / "notes.txt", "mine");
    t.write(folder / "mine/deep/b.txt", "deep");
    t.write(folder / "mine/pack.zon", "my own");
    stdfs::create_symlink("notes.txt", t.path / folder / "link.txt");
    stdfs::permissions(t.path / folder / "notes.txt", stdfs::perms(0600));
    stdfs::permissions(t.path / folder / "mine", stdfs::perms(0700));
    stdfs::permissions(t.path / folder, stdfs::perms(0750));
}

std::map<std::string, std::string> with_user_files(std::map<std::string, std::string> entries) {
    entries.insert({{"notes.txt", "mine"}, {"mine", "/"}, {"mine/deep", "/"}, {"mine/deep/b.txt", "deep"},
                    {"mine/pack.zon", "my own"}, {"link.txt", "-> notes.txt"}});
    return entries;
}

TEST(ImportPackFolder, TheUserFilesStayTheSameFilesWithTheirModes) {
    TempFolder t;
    write_old_pack(t, "data/packs/game");
    const ino_t note = inode_of(t.path / "data/packs/game/notes.txt");
    ASSERT_EQ(import_game(t), "ok");
    const stdfs::path pack = t.path / "data/packs/game";
    EXPECT_EQ(tree(pack), with_user_files(members()));
    EXPECT_EQ(inode_of(pack / "notes.txt"), note);
    EXPECT_EQ(mode_of(pack / "notes.txt"), 0600u);
    EXPECT_EQ(mode_of(pack / "mine"), 0700u);
    EXPECT_EQ(mode_of(pack), 0750u);
    EXPECT_EQ(listing(t.path / "data/packs"), std::set<std::string>{"game"});

    // A pack folder that is a link stays one; the folder it leads to is replaced, whether
    // the link's text ends in "/" or not (a folder is what it names), and through a chain.
    for (const std::vector<std::string>& links : {std::vector<std::string>{"../../elsewhere/game"},
                                                   std::vector<std::string>{"../../elsewhere/game/"},
                                                   std::vector<std::string>{"hop", "../../elsewhere/game//"}}) {
        SCOPED_TRACE(links.back());
        TempFolder linked;
        write_old_pack(linked, "elsewhere/game");
        stdfs::create_directories(linked.path / "data/packs");
        stdfs::create_directory_symlink(links.front(), linked.path / "data/packs/game");
        if (links.size() > 1) stdfs::create_directory_symlink(links.back(), linked.path / "data/packs/hop");
        ASSERT_EQ(import_game(linked), "ok");
        EXPECT_TRUE(stdfs::is_symlink(linked.path / "data/packs/game"));
        EXPECT_EQ(tree(linked.path / "elsewhere/game"), with_user_files(members()));
        const std::set<std::string> in_packs =
            links.size() > 1 ? std::set<std::string>{"game", "hop"} : std::set<std::string>{"game"};
        EXPECT_EQ(listing(linked.path / "data/packs"), in_packs);
        EXPECT_EQ(listing(linked.path / "elsewhere"), std::set<std::string>{"game"});
    }
}

// Runs `body` in a child process without the powers to pass over permissions (which root
// has), so that a read-only folder binds the import as it binds any user.
void obeying_permissions(const std::function<void()>& body) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (::syscall(SYS_capget, &header, data) != 0) ::_exit(126);
        for (int power : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            data[power / 32].effective &= ~(1u << (power % 32));
        if (::syscall(SYS_capset, &header, data) != 0) ::_exit(126);
        body();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(ImportPackFolder, AFolderThatCannotBeWrittenKeepsTheOldPackAndNamesTheCause) {
    const char* read_only[] = {"data/packs/game", "data/packs/game/mine", "data/packs"};
    for (const char* folder : read_only) {
        TempFolder t;
        write_old_pack(t, "data/packs/game");
        stdfs::permissions(t.path / folder, stdfs::perms(0555));
        const auto before = tree(t.path / "data/packs");
        obeying_permissions([&] {
            std::ofstream(t.path / "result") << import_game(t);
        });
        EXPECT_EQ(read_whole(t.path / "result"), "cannot write the pack: AccessDenied") << folder;
        EXPECT_EQ(tree(t.path / "data/packs"), before) << folder;
        stdfs::permissions(t.path / folder, stdfs::perms(0755));
    }
}

// An old folder that cannot be removed once the new pack has taken its name (a folder with
// the sticky bit, where only a file's owner may remove it, holding another user's file):
// the import is done, with every file of the user's, and says which folder is left and
// why; the next import removes it.
TEST(ImportPackFolder, AnOldFolderThatCannotBeRemovedIsNamed) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving files to another user takes root";
    TempFolder t;
    write_old_pack(t, "data/packs/game");
    const stdfs::path pack = t.path / "data/packs/game";
    t.write("data/packs/game/theirs.txt", "another user's");
    ASSERT_EQ(::chown((pack / "theirs.txt").c_str(), 4321, 4321), 0);
    ASSERT_EQ(::chmod((pack / "theirs.txt").c_str(), 0666), 0);
    ASSERT_EQ(::chown(pack.c_str(), 4321, 4321), 0);
    ASSERT_EQ(::chmod(pack.c_str(), 01777), 0);
    obeying_permissions([&] { std::ofstream(t.path / "result") << import_game(t); });
    const std::string left = (t.path / "data/packs").string() + "/" + working_folder_name("game");
    EXPECT_EQ(read_whole(t.path / "result"), "ok; left " + left + ": AccessDenied");
    std::map<std::string, std::string> expected = with_user_files(members());
    expected["theirs.txt"] = "another user's";
    EXPECT_EQ(tree(pack), expected);
    EXPECT_TRUE(stdfs::exists(left));

    ASSERT_EQ(import_game(t), "ok");
    EXPECT_EQ(tree(pack), expected);
    EXPECT_EQ(listing(t.path / "data/packs"), std::set<std::string>{"game"});
}

// A pack.zon that names the pack `name`, as an import writes it.
std::string pack_zon_of(std::string_view name) {
    Result<MemberFiles> files = convert_rom(image().rom.bytes, name);
    EXPECT_TRUE(files);
    for (const MemberFile& f : *files)
        if (f.name == "pack.zon") return std::string(f.bytes.begin(), f.bytes.end());
    return {};
}

// The line of an old pack folder kept aside, as the tests word it.
void old_pack_line(FixedLine& out, std::string_view pack, std::string_view kept) {
    out.append(pack);
    out.append(" kept as ");
    out.append(kept);
    out.append("\n");
}

TEST(ImportPackFolder, TheFoldersOfAKilledImportAreSettledAtTheNextImport) {
    const std::string working = "data/packs/" + working_folder_name("game");
    const std::string aside = "data/packs/" + aside_folder_name("game");
    const std::string earlier = "data/packs/.import-0123456789abcdef";
    const auto link = [](const TempFolder& t, const std::string& from, const std::string& to) {
        stdfs::create_directories((t.path / to).parent_path());
        stdfs::create_hard_link(t.path / from, t.path / to);
    };
    struct Case {
        const char* what;
        std::function<void(const TempFolder&)> left;  // what the killed import left
        std::map<std::string, std::string> user;      // the user's files in the pack afterwards
        std::set<std::string> packs;                  // what "packs" holds afterwards
    };
    const Case cases[] = {
        {"killed while the new pack was written",
         [&](const TempFolder& t) {
             t.write("data/packs/game/pack.zon", "the old pack");
             t.write("data/packs/game/notes.txt", "mine");
             t.write(working + "/pack.zon", "half a new pack");
             link(t, "data/packs/game/notes.txt", working + "/notes.txt");
         },
         {{"notes.txt", "mine"}},
         {"game"}},
        {"killed after the swap, with a file the user added to the old folder meanwhile",
         [&](const TempFolder& t) {
             t.write("data/packs/game/pack.zon", "the new pack");
             t.write("data/packs/game/mine/a.txt", "mine");
             t.write(working + "/pack.zon", "the old pack");
             link(t, "data/packs/game/mine/a.txt", working + "/mine/a.txt");
             t.write(working + "/mine/b.txt", "only here");
             t.write(working + "/mine/pack.zon", "named as a member, but not at the top");
         },
         {{"mine", "/"}, {"mine/a.txt", "mine"}, {"mine/b.txt", "only here"},
          {"mine/pack.zon", "named as a member, but not at the top"}},
         {"game"}},
        {"killed with the old folder moved aside",
         [&](const TempFolder& t) {
             t.write(aside + "/pack.zon", "the old pack");
             t.write(aside + "/notes.txt", "mine");
             t.write(working + "/pack.zon", "the new pack");
             link(t, aside + "/notes.txt", working + "/notes.txt");
         },
         {{"notes.txt", "mine"}},
         {"game"}},
        {"a copy that differs from the pack's file",
         [&](const TempFolder& t) {
             t.write("data/packs/game/notes.txt", "changed since");
             t.write(working + "/notes.txt", "mine");
         },
         {{"notes.txt", "changed since"}, {"notes.txt.kept", "mine"}},
         {"game"}},
        {"left by an earlier version, which moved the user's files after the swap",
         [&](const TempFolder& t) {
             t.write("data/packs/game/pack.zon", "the new pack");
             t.write(earlier + "/pack.zon", pack_zon_of("game"));
             t.write(earlier + "/notes.txt", "mine");
         },
         {{"notes.txt", "mine"}},
         {"game"}},
        {"left by an earlier version's import of another pack",
         [&](const TempFolder& t) {
             t.write(earlier + "/pack.zon", pack_zon_of("other"));
             t.write(earlier + "/notes.txt", "theirs");
         },
         {},
         {"game", ".import-0123456789abcdef"}},
    };
    for (const Case& c : cases) {
        TempFolder t;
        c.left(t);
        ASSERT_EQ(import_game(t), "ok") << c.what;
        std::map<std::string, std::string> expected = members();
        expected.insert(c.user.begin(), c.user.end());
        EXPECT_EQ(tree(t.path / "data/packs/game"), expected) << c.what;
        EXPECT_EQ(listing(t.path / "data/packs"), c.packs) << c.what;
    }
}


// A start puts back an old pack folder an import moved aside and left with no pack folder
// of its name, known by the name a ".import-" folder's pack.zon gives; nothing else moves,
// and a name that is no single folder name moves nothing out of the packs folder. Where the
// pack's name is taken again, the old pack stays aside and the start says where it is.
TEST(ImportPackFolder, AnOldPackLeftAsideIsPutBackByAStart) {
    const std::string working = working_folder_name("game");
    const std::string aside = aside_folder_name("game");
    const std::string kept = "data/packs/game kept as data/packs/" + aside + "\n";
    struct Case {
        const char* what;
        std::map<std::string, std::string> left;  // files below packs/
        std::set<std::string> packs;              // what "packs" holds afterwards
        std::string said = "";
    };
    const Case cases[] = {
        {"the old pack aside, the new one whole beside it",
         {{aside + "/pack.zon", pack_zon_of("game")}, {aside + "/notes.txt", "mine"},
          {working + "/pack.zon", pack_zon_of("game")}},
         {"game", working}},
        {"the old pack aside names another pack; the new one gives the name",
         {{aside + "/pack.zon", pack_zon_of("my own")}, {working + "/pack.zon", pack_zon_of("game")}},
         {"game", working}},
        {"the old pack aside, a half-written working folder beside it",
         {{aside + "/pack.zon", pack_zon_of("game")}, {working + "/params.zon", "half"}},
         {"game", working}},
        {"two packs aside", {{aside + "/pack.zon", pack_zon_of("game")},
                             {aside_folder_name("other") + "/pack.zon", pack_zon_of("other")}},
         {"game", "other"}},
        {"the old pack aside with the pack in its place",
         {{aside + "/pack.zon", pack_zon_of("game")}, {"game/pack.zon", pack_zon_of("game")}},
         {"game", aside},
         kept},
        {"the old pack aside, the new one whole beside it, a pack made anew in its place",
         {{aside + "/pack.zon", pack_zon_of("game")}, {aside + "/notes.txt", "mine"},
          {working + "/pack.zon", pack_zon_of("game")}, {"game/other.txt", "made anew"}},
         {"game", aside, working},
         kept},
        {"the old pack aside with a file in its place",
         {{aside + "/pack.zon", pack_zon_of("game")}, {"game", "a file"}},
         {"game", aside},
         kept},
        {"a new pack whole, no old one", {{working + "/pack.zon", pack_zon_of("game")}}, {working}},
        {"the old pack aside names another pack, nothing beside it",
         {{aside + "/pack.zon", pack_zon_of("my own")}},
         {aside}},
        {"a name that leads out of the packs folder",
         {{aside_folder_name("../out") + "/pack.zon", pack_zon_of("../out")}},
         {aside_folder_name("../out")}},
    };
    for (const Case& c : cases) {
        TempFolder t;
        for (const auto& [path, bytes] : c.left) t.write("data/packs/" + path, bytes);
        Result<fs::Dir> packs = fs::open_dir(fs::cwd(), (t.path / "data/packs").string());
        ASSERT_TRUE(packs) << c.what;
        Problem problem;
        put_back_old_packs(*packs, "data/packs", old_pack_line, problem);
        EXPECT_EQ(problem.warnings, c.said) << c.what;
        EXPECT_EQ(listing(t.path / "data/packs"), c.packs) << c.what;
        EXPECT_EQ(listing(t.path / "data"), std::set<std::string>{"packs"}) << c.what;
    }
    // The old pack aside in place of the pack: its notes come with it.
    TempFolder t;
    t.write("data/packs/" + aside + "/pack.zon", pack_zon_of("game"));
    t.write("data/packs/" + aside + "/notes.txt", "mine");
    Result<fs::Dir> packs = fs::open_dir(fs::cwd(), (t.path / "data/packs").string());
    ASSERT_TRUE(packs);
    Problem problem;
    put_back_old_packs(*packs, "data/packs", old_pack_line, problem);
    EXPECT_EQ(read_whole(t.path / "data/packs/game/notes.txt"), "mine");
}

}
}
