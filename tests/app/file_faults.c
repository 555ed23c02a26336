// Preloaded into the program, this library puts faults into its renames and opens, as a
// failing disk, a file system that cannot swap two names, a system short of memory, or a
// signal at the worst moment would:
//
// - VORLANTH_FAIL_RENAMEAT2 and VORLANTH_FAIL_RENAMEAT name the calls of renameat2 and of
//   renameat that fail: "<call>=<errno>" pairs separated by commas, the calls of each
//   function counted from 1 on their own ("2=5,3=5": its second and third calls fail with
//   EIO). Every other call is made.
// - VORLANTH_TEST_SIGNAL (a signal's number) is sent to the process right after a rename
//   that succeeded and gave an entry a name ending in VORLANTH_TEST_RENAMED_TO (".bad",
//   say), so that a test can put a signal in the instant after a file is moved and before
//   anything else happens.
// - VORLANTH_TEST_RELINK ("<link>=<target>") re-points the symbolic link <link> to <target>
//   right after the first temporary ("....part") is removed: the instant after an output
//   was checked by making and removing a temporary beside it, and before it is written.
//   With VORLANTH_TEST_RELINK_AT (a number n) it does so instead right before the n-th
//   call that looks a name up (openat, stat, lstat, fstatat, faccessat, mkdirat,
//   readlinkat, linkat, symlinkat, renameat, renameat2, unlinkat), counted from 1: a test
//   tries every instant of a run in turn, until a run makes fewer calls and leaves the link
//   as it was. With two numbers ("n,m", m after n) it turns the link back to the target it
//   had before, right before the m-th call: a link turned away and back. The file
//   VORLANTH_TEST_TURNED names is made when the link is re-pointed, so that a test can tell
//   a run that made fewer calls from one that put the link back.
// - VORLANTH_TEST_RELINK_AT_LOOK ("<link>=<target>") re-points it the same way right after
//   the program's first look at <link> (stat, lstat, fstatat or openat), by that path or by
//   its last name alone (a look in the folder that holds it).
// - VORLANTH_TEST_MOVE ("<from>=<to>") renames <from> over <to> at the same instant as
//   VORLANTH_TEST_RELINK, once: a file put in the place of another (a second named pipe in
//   the place of the first).
// - VORLANTH_FAIL_OPEN ("<name>=<errno>") fails every openat of a file whose name (the
//   last component of the path) is <name> with that error ("tiles.png=12": ENOMEM).
// - VORLANTH_HIDE_PROC (set) fails every openat of a path under /proc with ENOENT, as where
//   no /proc is mounted (a container, a tmpfs over it).
// - VORLANTH_DEV_NULL (a path) stands in for /dev/null: an openat of "/dev/null" opens that
//   path instead, as where a container puts something else there.
// - VORLANTH_FAIL_NEW (a number n) fails the n-th allocation of operator new counted from
//   the first call of renameat2 (a run's first rename: the swap that puts an output or a
//   pack folder in place) to the process's exit, in any thread, with std::bad_alloc. The
//   file VORLANTH_NEW_FAILED names is made when it does, so that a test can tell a run cut
//   short there from one that made fewer allocations. With VORLANTH_FAIL_NEW_ON set, every
//   allocation from the n-th on fails, to the exit, as where memory is gone for good.
// - VORLANTH_NO_FLUSH (set) makes fsync and sync_file_range return at once without
//   flushing, so that a sweep of many imports does not wait for the disk each time: what a
//   flush keeps through a power cut is not what such a test looks at.
// - VORLANTH_COUNT_FROM (a name's beginning) starts the count of allocations instead at the
//   first openat or fstatat of a path whose last name begins so (".import-": the first look
//   into a folder an import left), or, with "start", at the process's first allocation.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// The allocations of operator new counted from the first renameat2 call on (0: not yet),
// and the one that fails (0: none).
static int counting;
static unsigned long allocations;
static unsigned long failing_allocation;
static int failing_to_the_exit;
static const char* failed_mark;
static const char* count_from;  // null: from the first renameat2

__attribute__((constructor)) static void read_allocation_rule(void) {
    const char* n = getenv("VORLANTH_FAIL_NEW");
    if (n != NULL) failing_allocation = strtoul(n, NULL, 10);
    failing_to_the_exit = getenv("VORLANTH_FAIL_NEW_ON") != NULL;
    failed_mark = getenv("VORLANTH_NEW_FAILED");
    count_from = getenv("VORLANTH_COUNT_FROM");
    if (count_from != NULL && strcmp(count_from, "start") == 0) __atomic_store_n(&counting, 1, __ATOMIC_SEQ_CST);
}

// Starts the count at a look at `path` whose last name begins with VORLANTH_COUNT_FROM.
static void count_from_a_look(const char* path) {
    if (count_from == NULL || path == NULL || strcmp(count_from, "start") == 0) return;
    const char* slash = strrchr(path, '/');
    const char* name = slash == NULL ? path : slash + 1;
    if (strncmp(name, count_from, strlen(count_from)) == 0) __atomic_store_n(&counting, 1, __ATOMIC_SEQ_CST);
}

// The error that call `n` fails with under the rule in the variable `rule`, or 0.
static int error_for(const char* rule, unsigned long n) {
    const char* p = getenv(rule);
    while (p != NULL && *p != '\0') {
        char* end = NULL;
        const unsigned long call = strtoul(p, &end, 10);
        if (*end != '=') return 0;
        const long err = strtol(end + 1, &end, 10);
        if (call == n) return (int)err;
        if (*end != ',') return 0;
        p = end + 1;
    }
    return 0;
}

static void signal_if_named(const char* new_name) {
    const char* suffix = getenv("VORLANTH_TEST_RENAMED_TO");
    const char* sig = getenv("VORLANTH_TEST_SIGNAL");
    if (suffix == NULL || sig == NULL || new_name == NULL) return;
    const size_t n = strlen(new_name), s = strlen(suffix);
    if (n >= s && strcmp(new_name + n - s, suffix) == 0) raise(atoi(sig));
}

// The link VORLANTH_TEST_RELINK names and the target it had before it was re-pointed ("":
// none yet), for the turn back.
static char turned_link[4096];
static char first_target[4096];

// Re-points the link that the variable `rule_name` names, once (`done` says whether it has).
static void relink_once(const char* rule_name, int* done) {
    const char* rule = getenv(rule_name);
    if (*done || rule == NULL) return;
    *done = 1;
    char link[4096];
    const char* target = strchr(rule, '=');
    if (target == NULL || (size_t)(target - rule) >= sizeof link) return;
    memcpy(link, rule, (size_t)(target - rule));
    link[target - rule] = '\0';
    const ssize_t n = readlink(link, first_target, sizeof first_target - 1);
    if (n > 0) {
        first_target[n] = '\0';
        memcpy(turned_link, link, sizeof link);
    }
    unlink(link);
    if (symlink(target + 1, link) != 0) abort();
    const char* mark = getenv("VORLANTH_TEST_TURNED");
    if (mark != NULL) {
        const int fd = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) close(fd);
    }
}

// Turns the link re-pointed by relink_once back to the target it had before, once.
static void turn_back_once(void) {
    static int done;
    if (done || first_target[0] == '\0') return;
    done = 1;
    unlink(turned_link);
    if (symlink(first_target, turned_link) != 0) abort();
}

// Renames the file VORLANTH_TEST_MOVE names over the other, once. (rename, like unlink and
// symlink, reaches the system by a path of its own, not through the functions below.)
static void move_once(void) {
    static int done;
    const char* rule = getenv("VORLANTH_TEST_MOVE");
    const char* to = rule == NULL ? NULL : strchr(rule, '=');
    if (done || to == NULL) return;
    done = 1;
    char from[4096];
    if ((size_t)(to - rule) >= sizeof from) return;
    memcpy(from, rule, (size_t)(to - rule));
    from[to - rule] = '\0';
    if (rename(from, to + 1) != 0) abort();
}

// What a test puts at its instant: the link re-pointed and the file moved, each once.
static void at_the_instant(void) {
    static int relinked;
    relink_once("VORLANTH_TEST_RELINK", &relinked);
    move_once();
}

// Called first by every function below that looks a name up: counts the call, and before
// the one VORLANTH_TEST_RELINK_AT names, re-points the link VORLANTH_TEST_RELINK names.
static void name_call(void) {
    static unsigned long calls;
    const char* at = getenv("VORLANTH_TEST_RELINK_AT");
    if (at == NULL) return;
    ++calls;
    char* end = NULL;
    if (strtoul(at, &end, 10) == calls) at_the_instant();
    if (*end == ',' && strtoul(end + 1, NULL, 10) == calls) turn_back_once();
}

// Whether the link is re-pointed at a counted call rather than after the first temporary.
static int relink_at_a_call(void) { return getenv("VORLANTH_TEST_RELINK_AT") != NULL; }

// Declares `real`, the next definition of the function `name`: the system's.
#define REAL(name) \
    static __typeof__(&name) real; \
    if (real == NULL) real = (__typeof__(&name))dlsym(RTLD_NEXT, #name)

int renameat2(int old_dir, const char* old_name, int new_dir, const char* new_name, unsigned int flags) {
    REAL(renameat2);
    static unsigned long calls;
    name_call();
    if (count_from == NULL) __atomic_store_n(&counting, 1, __ATOMIC_SEQ_CST);
    const int err = error_for("VORLANTH_FAIL_RENAMEAT2", ++calls);
    if (err != 0) {
        errno = err;
        return -1;
    }
    const int done = real(old_dir, old_name, new_dir, new_name, flags);
    if (done == 0) signal_if_named(new_name);
    return done;
}

int renameat(int old_dir, const char* old_name, int new_dir, const char* new_name) {
    REAL(renameat);
    static unsigned long calls;
    name_call();
    const int err = error_for("VORLANTH_FAIL_RENAMEAT", ++calls);
    if (err != 0) {
        errno = err;
        return -1;
    }
    const int done = real(old_dir, old_name, new_dir, new_name);
    if (done == 0) signal_if_named(new_name);
    return done;
}

int unlinkat(int dir, const char* name, int flags) {
    REAL(unlinkat);
    name_call();
    const int done = real(dir, name, flags);
    const size_t n = strlen(name);
    if (done == 0 && n > 5 && strcmp(name + n - 5, ".part") == 0 && !relink_at_a_call()) at_the_instant();
    return done;
}

// After a look at `path` that gave `done`: re-points the link VORLANTH_TEST_RELINK_AT_LOOK
// names when `path` is that link's. Gives `done`, with the look's errno.
static int relink_after_look(const char* path, int done) {
    static int relinked;
    const char* rule = getenv("VORLANTH_TEST_RELINK_AT_LOOK");
    const char* target = rule == NULL ? NULL : strchr(rule, '=');
    if (target == NULL || path == NULL) return done;
    const int err = errno;
    const size_t n = (size_t)(target - rule);
    const char* last = rule;
    for (const char* c = rule; c < target; ++c)
        if (*c == '/') last = c + 1;
    const size_t last_n = (size_t)(target - last);
    if ((strlen(path) == n && strncmp(path, rule, n) == 0) ||
        (strchr(path, '/') == NULL && strlen(path) == last_n && strncmp(path, last, last_n) == 0))
        relink_once("VORLANTH_TEST_RELINK_AT_LOOK", &relinked);
    errno = err;
    return done;
}

int stat(const char* path, struct stat* st) {
    REAL(stat);
    name_call();
    return relink_after_look(path, real(path, st));
}

int lstat(const char* path, struct stat* st) {
    REAL(lstat);
    name_call();
    return relink_after_look(path, real(path, st));
}

int fstatat(int dir, const char* path, struct stat* st, int flags) {
    REAL(fstatat);
    // An empty path with AT_EMPTY_PATH asks after an open handle, and looks no name up.
    if (*path != '\0') name_call();
    count_from_a_look(path);
    return relink_after_look(path, real(dir, path, st, flags));
}

// The error an open of `path` fails with under VORLANTH_FAIL_OPEN, or 0.
static int open_error_for(const char* path) {
    const char* rule = getenv("VORLANTH_FAIL_OPEN");
    const char* at = rule == NULL ? NULL : strrchr(rule, '=');
    if (at == NULL || path == NULL) return 0;
    const char* slash = strrchr(path, '/');
    const char* name = slash == NULL ? path : slash + 1;
    if (strlen(name) != (size_t)(at - rule) || strncmp(name, rule, (size_t)(at - rule)) != 0) return 0;
    return atoi(at + 1);
}

// Whether `path` is under /proc while VORLANTH_HIDE_PROC hides it.
static int hidden_proc(const char* path) {
    return getenv("VORLANTH_HIDE_PROC") != NULL && path != NULL && strncmp(path, "/proc", 5) == 0 &&
           (path[5] == '\0' || path[5] == '/');
}

int openat(int dir, const char* path, int flags, ...) {
    REAL(openat);
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    name_call();
    count_from_a_look(path);
    const char* null_stand_in = getenv("VORLANTH_DEV_NULL");
    if (null_stand_in != NULL && strcmp(path, "/dev/null") == 0) path = null_stand_in;
    const int err = hidden_proc(path) ? ENOENT : open_error_for(path);
    if (err != 0) {
        errno = err;
        return -1;
    }
    return relink_after_look(path, real(dir, path, flags, mode));
}

int faccessat(int dir, const char* path, int mode, int flags) {
    REAL(faccessat);
    name_call();
    return real(dir, path, mode, flags);
}

int mkdirat(int dir, const char* path, mode_t mode) {
    REAL(mkdirat);
    name_call();
    return real(dir, path, mode);
}

ssize_t readlinkat(int dir, const char* path, char* buffer, size_t size) {
    REAL(readlinkat);
    name_call();
    return real(dir, path, buffer, size);
}

int linkat(int old_dir, const char* old_path, int new_dir, const char* new_path, int flags) {
    REAL(linkat);
    name_call();
    return real(old_dir, old_path, new_dir, new_path, flags);
}

int symlinkat(const char* target, int dir, const char* path) {
    REAL(symlinkat);
    name_call();
    return real(target, dir, path);
}

// Whether this allocation is the one to fail; the mark is made when it is.
static int allocation_fails(void) {
    if (failing_allocation == 0 || !__atomic_load_n(&counting, __ATOMIC_SEQ_CST)) return 0;
    const unsigned long n = __atomic_add_fetch(&allocations, 1, __ATOMIC_SEQ_CST);
    if (n < failing_allocation || (n > failing_allocation && !failing_to_the_exit)) return 0;
    if (failed_mark != NULL && n == failing_allocation) {
        const int fd = open(failed_mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) close(fd);
    }
    return 1;
}

// std::__throw_bad_alloc, which throws std::bad_alloc as a failing operator new does (this
// file is built with -fexceptions, so that the exception passes through its frames).
static void throw_bad_alloc(void) {
    static void (*thrower)(void);
    if (thrower == NULL) thrower = (void (*)(void))dlsym(RTLD_NEXT, "_ZSt17__throw_bad_allocv");
    if (thrower == NULL) abort();
    thrower();
    abort();
}

// operator new(size_t), new[](size_t) and their aligned forms, by their mangled names; each
// calls the one it stands in for unless it is to fail.
#define STAND_IN_NEW(name, params, args)                                              \
    void* name params {                                                               \
        static void* (*real) params;                                                  \
        if (real == NULL) real = (void* (*) params)dlsym(RTLD_NEXT, #name);            \
        if (allocation_fails()) throw_bad_alloc();                                    \
        return real args;                                                             \
    }
STAND_IN_NEW(_Znwm, (size_t size), (size))
STAND_IN_NEW(_Znam, (size_t size), (size))
STAND_IN_NEW(_ZnwmSt11align_val_t, (size_t size, size_t align), (size, align))
STAND_IN_NEW(_ZnamSt11align_val_t, (size_t size, size_t align), (size, align))

int fsync(int fd) {
    REAL(fsync);
    if (getenv("VORLANTH_NO_FLUSH") != NULL) return 0;
    return real(fd);
}

int sync_file_range(int fd, off_t offset, off_t bytes, unsigned int flags) {
    REAL(sync_file_range);
    if (getenv("VORLANTH_NO_FLUSH") != NULL) return 0;
    return real(fd, offset, bytes, flags);
}
