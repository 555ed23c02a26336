#pragma once
// The one problem slot of a pack load. Every check of the load ends through it: the first
// problem's text is kept, the load stops with BadPack, and the shell prints the text.
#include "base/error.hpp"

#include <string>

namespace vorlanth::pack {

struct Problem {
    std::string text;
    bool set = false;
};

// Keeps the first problem of a load and returns BadPack for the caller to pass on:
//     return report(problem, name + ": no levels");
inline std::unexpected<Error> report(Problem& problem, std::string text) {
    if (!problem.set) {
        problem.text = std::move(text);
        problem.set = true;
    }
    return fail(Error::BadPack);
}

}
