// Paths as a shell hands them to the program: a handle it passes (/dev/fd/N, /dev/stdout),
// a process substitution, a folder reached only through /proc, a link whose text ends in
// "/", a path past the system's length, two mounts of one folder. Each goes where the
// shell's own `cat > path` would send it, and where it cannot, the run says the true cause.
#include "app/process.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace vorlanth {
namespace {

using testing::TempFolder;

struct ShellCase {
    const char* what;
    // Run by bash in a fresh folder, with the program as "$V"; what it prints on its
    // standard output, and the program's standard error (sent to the file err), are checked.
    std::string script;
    std::string out;
    std::string err;
    bool needs_root = false;       // mounts in a namespace of its own
    bool obey_permissions = false;  // a folder's mode binds it as it binds any user
};

void run_cases(const std::vector<ShellCase>& cases) {
    for (const ShellCase& c : cases) {
        if (c.needs_root && ::geteuid() != 0) {
            std::printf("skipped, needs root: %s\n", c.what);
            continue;
        }
        TempFolder t;
        testing::RunEnvironment env;
        env.cwd = t.path.string();
        env.vars = {std::string("V=") + VORLANTH_EXE, "PATH=/usr/sbin:/usr/bin:/sbin:/bin"};
        env.obey_permissions = c.obey_permissions;
        env.default_signals = true;
        const testing::ProcessResult r =
            testing::run_program_file("/bin/bash", {"-c", "set -u; exec 2>err; " + c.script}, env);
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(testing::read_whole(t.path / "err"), c.err) << c.what;
    }
}

// What the run says of a handle the shell did not pass, named as each output: --hashes
// through /dev/fd, --shot through /proc/self/fd and --map through /proc/thread-self/fd, for
// each number from 3 to 12 (numbers the run takes for its own folders and files).
std::string not_passed_lines() {
    std::string lines;
    for (int n = 3; n <= 12; ++n) {
        for (const char* folder : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"})
            lines += "vorlanth: cannot write " + std::string(folder) + std::to_string(n) + ": FileNotFound\n";
    }
    return lines;
}

TEST(ShellPaths, AHandleTheShellPassesIsTheFileItStandsFor) {
    // An output name of the test's own (its folder's unique name), which no other program
    // has left in "/": a file of that name there is this run's, and is taken away again.
    const TempFolder own;
    const std::string mine = own.path.filename().string() + ".txt";
    std::string not_there;
    for (const char* n : {"3", "4", "5", "6"})
        not_there += "vorlanth: cannot write /dev/fd/" + std::string(n) + "/" + mine + ": FileNotFound\n";
    run_cases({
        {"a script read through a handle on a removed file",
         "printf r5 > s.txt; exec 3<s.txt; rm s.txt; \"$V\" --data d --script /dev/fd/3 --hashes h.txt; "
         "echo \"status $?\"; wc -l < h.txt",
         "status 0\n5\n", ""},
        {"a script from a process substitution is a pipe, which is no file to read",
         "\"$V\" --data d --script /dev/fd/3 --hashes h.txt 3< <(echo r5); echo \"status $?\"; ls",
         "status 1\nerr\n", "vorlanth: cannot read the script /dev/fd/3: NotRegularFile\n"},
        {"a shot to standard output sent to a removed file goes into that file",
         "exec 9>victim; rm victim; \"$V\" --data d --script r5 --shot /dev/stdout >&9; echo \"status $?\"; "
         "head -c 4 /dev/fd/9 | od -An -c; ls",
         "status 0\n 211   P   N   G\nerr\n", ""},
        {"two outputs to one removed file",
         "exec 9>victim; rm victim; \"$V\" --data d --script r5 --shot /dev/stdout --hashes /dev/fd/9 >&9; "
         "echo \"status $?\"; wc -c < /dev/fd/9",
         "status 1\n0\n", "vorlanth: cannot write /dev/fd/9: SameAsOutput\n"},
        {"a handle the shell did not pass names nothing, whatever the run opened at its number",
         "mkdir d; for n in 3 4 5 6; do \"$V\" --data d --script r5 --hashes /dev/fd/$n/" + mine + "; echo \"$n: $?\"; done; "
         "[ -e /" + mine + " ] && rm -f /" + mine + " && echo \"one in /\"; find . -name " + mine,
         "3: 1\n4: 1\n5: 1\n6: 1\n", not_there},
        {"a handle the shell did not pass is no file, whatever the run opened at its number",
         "mkdir d; for n in {3..12}; do \"$V\" --data d --script r5 --hashes /dev/fd/$n; s=$?; "
         "\"$V\" --data d --script r5 --shot /proc/self/fd/$n; s+=\" $?\"; "
         "\"$V\" --data d --map /proc/thread-self/fd/$n; echo \"$n: $s $?\"; done; ls",
         "3: 1 1 1\n4: 1 1 1\n5: 1 1 1\n6: 1 1 1\n7: 1 1 1\n8: 1 1 1\n9: 1 1 1\n10: 1 1 1\n11: 1 1 1\n12: 1 1 1\nd\nerr\n",
         not_passed_lines()},
        {"a data folder that is standard output's pipe",
         "\"$V\" --data /proc/self/fd/1 --script r1 --hashes h.txt | cat; echo \"status ${PIPESTATUS[0]}\"; ls",
         "status 1\nerr\n", "vorlanth: cannot read /proc/self/fd/1/packs: NotDir\n"},
    });
}

TEST(ShellPaths, AFolderReachedOnlyThroughProcIsWrittenIn) {
    run_cases({
        {"a handle on a folder whose folder may not be searched",
         "mkdir -p locked/sub && exec 3<locked/sub && chmod 000 locked && "
         "\"$V\" --data \"$PWD/d\" --script r5 --hashes /proc/self/fd/3/h.txt; echo \"status $?\"; chmod 755 locked; "
         "wc -l < locked/sub/h.txt",
         "status 0\n5\n", "", false, true},
        {"the current folder, whose folder may not be searched",
         "top=$PWD; mkdir -p locked/sub && cd locked/sub && chmod 000 \"$top/locked\" && "
         "\"$V\" --data \"$top/d\" --script r5 --hashes /proc/self/cwd/h.txt; echo \"status $?\"; "
         "chmod 755 \"$top/locked\"; wc -l < \"$top/locked/sub/h.txt\"",
         "status 0\n5\n", "", false, true},
    });
}

TEST(ShellPaths, ALinksTextEndingInASlashNeedsAFolderAndAPathHasTheSystemsLength) {
    run_cases({
        {"an output through a link to a file written as a folder",
         "mkdir b; echo mine > b/file.png; ln -s b/file.png/ lfile; \"$V\" --data d --script r5 --shot lfile; "
         "echo \"status $?\"; head -c 4 b/file.png; echo",
         "status 1\nmine\n", "vorlanth: cannot write lfile: IsDir\n"},
        {"a script through a link to a file written as a folder",
         "printf r5 > t.txt; ln -s t.txt/ lk; \"$V\" --data d --script lk --hashes h.txt; echo \"status $?\"; ls",
         "status 1\nerr\nlk\nt.txt\n", "vorlanth: cannot read the script lk: NotDir\n"},
        {"an output path of 4,097 bytes",
         "mkdir -p t/b; p=t/b/$(printf './%.0s' {1..2044})x.png; \"$V\" --data d --script r5 --shot \"$p\" 2>long; "
         "echo \"status $?\"; tail -c 14 long; ls t/b",
         "status 1\n: NameTooLong\n", ""},
    });
}

// A small limit on the process's descriptors (ulimit -n 32) takes a path through 70
// folders, across or down, and a check of 2,000 progress files that each hold a folder (the
// file's name is a folder, or a link into a folder of its own).
TEST(ShellPaths, AWalkThroughManyFoldersLivesWithinTheSystemsLimit) {
    run_cases({
        {"a path across 70 folders",
         "mkdir d s{0..69}; p=$(printf 's%d/../' {0..69}); (ulimit -n 32; exec \"$V\" --data d --map \"${p}m.png\"); "
         "echo \"status $?\"; ls m.png",
         "status 0\nm.png\n", ""},
        {"a path down 70 folders",
         "mkdir d; p=$(printf 'x/%.0s' {1..70}); mkdir -p \"$p\"; (ulimit -n 32; exec \"$V\" --data d --map \"${p}m.png\"); "
         "echo \"status $?\"; ls \"$p\"",
         "status 0\nm.png\n", ""},
        {"2,000 progress files that are folders",
         "mkdir -p d/saves/packs/p{0..1999}.zon; "
         "(ulimit -n 32; exec \"$V\" --data d --script n3 --shot s.png --hashes h.txt); echo \"status $?\"; ls",
         "status 0\nd\nerr\nh.txt\ns.png\n", ""},
        {"2,000 progress files that are links, each into a folder of its own",
         "files=(); for i in {0..1999}; do files+=(\"t/f$i/p$i.zon\"); done; mkdir -p d/saves/packs \"${files[@]%/*}\"; "
         "touch \"${files[@]}\"; (cd d/saves/packs && ln -s \"${files[@]/#/../../../}\" .); "
         "(ulimit -n 32; exec \"$V\" --data d --script n3 --shot s.png --hashes h.txt); echo \"status $?\"; ls",
         "status 0\nd\nerr\nh.txt\ns.png\nt\n", ""},
    });
}

TEST(ShellPaths, TwoMountsOfOneFolderAreTwoPlaces) {
    const std::string in_namespace = "unshare -m bash -c 'mount --make-rprivate / && ";
    run_cases({
        {"a file beside each of two mounts of one folder",
         "mkdir -p P1/A P2/B; " + in_namespace +
             "mount --bind P1/A P2/B && \"$V\" --data d --script n1 --shot P1/A/../s.png --hashes P2/B/../h.txt'; "
             "echo \"status $?\"; ls P1 P2",
         "status 0\nP1:\nA\ns.png\n\nP2:\nB\nh.txt\n", "", true},
        {"a read-only mount after the folder it shows",
         "mkdir -p d2/sub ro; printf r5 > d2/sub/s.txt; " + in_namespace +
             "mount --bind d2 ro && mount -o remount,bind,ro ro && "
             "\"$V\" --data d --script d2/sub/s.txt --hashes ro/sub/h.txt'; echo \"status $?\"; ls d2/sub",
         "status 1\ns.txt\n", "vorlanth: cannot write ro/sub/h.txt: ReadOnlyFileSystem\n", true},
        {"a read-only mount before the folder it shows",
         "mkdir -p d2/sub ro; printf r5 > d2/sub/s.txt; " + in_namespace +
             "mount --bind d2 ro && mount -o remount,bind,ro ro && "
             "\"$V\" --data d --script ro/sub/s.txt --hashes d2/sub/h.txt'; echo \"status $?\"; ls d2/sub",
         "status 0\nh.txt\ns.txt\n", "", true},
    });
}

}
}
