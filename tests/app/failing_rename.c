// Preloaded into the program, this library makes chosen calls of renameat2 fail, as a disk
// that fails or a file system that cannot swap two names does. VORLANTH_FAIL_RENAMEAT2
// names them: "<call>=<errno>" pairs separated by commas, calls counted from 1 ("2=5,3=5":
// the second and the third call fail with EIO). Every other call is made.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

static unsigned long calls;

// The error that the call `n` fails with, or 0.
static int error_for(unsigned long n) {
    const char* p = getenv("VORLANTH_FAIL_RENAMEAT2");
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

int renameat2(int old_dir, const char* old_name, int new_dir, const char* new_name, unsigned int flags) {
    static int (*real)(int, const char*, int, const char*, unsigned int);
    if (real == NULL) real = (int (*)(int, const char*, int, const char*, unsigned int))dlsym(RTLD_NEXT, "renameat2");
    const int err = error_for(++calls);
    if (err != 0) {
        errno = err;
        return -1;
    }
    return real(old_dir, old_name, new_dir, new_name, flags);
}
