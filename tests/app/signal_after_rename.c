// Preloaded into the program, this library sends the process a signal right after a
// rename that gives a file a name ending in VORLANTH_TEST_RENAMED_TO (".bad", say): the
// signal VORLANTH_TEST_SIGNAL by its number. So a test can put a signal in the instant
// after a file is kept aside and before anything else happens.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void signal_if_named(const char* new_name) {
    const char* suffix = getenv("VORLANTH_TEST_RENAMED_TO");
    const char* sig = getenv("VORLANTH_TEST_SIGNAL");
    if (suffix == NULL || sig == NULL || new_name == NULL) return;
    const size_t n = strlen(new_name), s = strlen(suffix);
    if (n >= s && strcmp(new_name + n - s, suffix) == 0) raise(atoi(sig));
}

int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, unsigned int flags) {
    static int (*real)(int, const char*, int, const char*, unsigned int);
    if (real == NULL) real = (int (*)(int, const char*, int, const char*, unsigned int))dlsym(RTLD_NEXT, "renameat2");
    const int done = real(olddirfd, oldpath, newdirfd, newpath, flags);
    if (done == 0) signal_if_named(newpath);
    return done;
}

int renameat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath) {
    static int (*real)(int, const char*, int, const char*);
    if (real == NULL) real = (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, "renameat");
    const int done = real(olddirfd, oldpath, newdirfd, newpath);
    if (done == 0) signal_if_named(newpath);
    return done;
}
