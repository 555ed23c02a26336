#pragma once
// Memory that runs out is caught once, where a whole operation begins: the run itself with
// its tools (app/run.cpp), the window game, a pack load, an import. Below that, code lets
// std::bad_alloc pass: it holds what it makes in owning records (a vector, a file handle,
// a temporary that removes itself), so the throw drops the operation's partial products,
// and the operation gives Error::OutOfMemory like any other failure.
//
// A catch of its own stays only where the recovery differs, with a comment saying how: a
// user's file that cannot be read or written is a warning and the run goes on, an output
// names the file it could not write, and no exception may cross a C library's frames
// (libpng's callbacks and longjmp, SDL's threads).
#include "base/error.hpp"

#include <new>
#include <utility>

namespace vorlanth {

// Runs the operation and gives its result (a Result<T> or a Status), or OutOfMemory when
// memory ran out anywhere inside it.
template <class Operation>
auto catching_out_of_memory(Operation&& operation) -> decltype(std::forward<Operation>(operation)()) {
    try {
        return std::forward<Operation>(operation)();
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
}

}
