// Preloaded into the program, this library makes the dynamic loader refuse SDL as it does
// under a memory limit ("failed to map segment"), and answers dlerror with that reason.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <string.h>

static int refused;

void* dlopen(const char* file, int flags) {
    static void* (*real)(const char*, int);
    if (real == NULL) real = (void* (*)(const char*, int))dlsym(RTLD_NEXT, "dlopen");
    if (file != NULL && strstr(file, "libSDL3") != NULL) {
        refused = 1;
        return NULL;
    }
    return real(file, flags);
}

char* dlerror(void) {
    static char* (*real)(void);
    if (real == NULL) real = (char* (*)(void))dlsym(RTLD_NEXT, "dlerror");
    if (refused) {
        refused = 0;
        return (char*)"libSDL3.so.0: failed to map segment from shared object";
    }
    return real();
}
