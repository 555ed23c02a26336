/*
 * Puts a renameat2 before the system's that counts calls while armed and refuses them from a
 * chosen one on.
 */
#include "app/failing_renames.hpp"

#include <cerrno>
#include <dlfcn.h>
#include <stdio.h>

namespace vorlanth::testing {

FailingRenames failing_renames;

}

// Stands in for the C library's: the program's files call this one.
extern "C" int renameat2(int old_dir, const char* old_name, int new_dir, const char* new_name, unsigned int flags) {
    using Real = int (*)(int, const char*, int, const char*, unsigned int);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "renameat2"));
    auto& f = vorlanth::testing::failing_renames;
    // Unarmed calls are not counted: with first_failing at 2, the first armed call passes and
    // later ones fail.
    if (f.armed && ++f.calls >= f.first_failing) {
        errno = EIO;
        return -1;
    }
    return real(old_dir, old_name, new_dir, new_name, flags);
}
