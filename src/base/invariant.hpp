#pragma once
// Facts that the loader guarantees (an index within its table, a known kind), checked where
// the code relies on them. In a build without NDEBUG (the sanitizer build, where the suite
// and the random tests run too) a broken one stops the program at once with its condition
// and place, so a pack that the loader should have refused, or a state the engine should
// never reach, shows up instead of being passed over. The normal build leaves the check out.
//
//     VORLANTH_ASSERT(turn < bars.spin_positions.size());   // the params' rules: one list per step

#include <cstddef>

namespace vorlanth {

// Prints "vorlanth: broken invariant: <condition> at <file>:<line>" and aborts.
[[noreturn]] void invariant_broken(const char* condition, const char* file, int line);

}

#ifdef NDEBUG
#define VORLANTH_ASSERT(condition) static_cast<void>(sizeof((condition) ? 1 : 0))
#else
#define VORLANTH_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : ::vorlanth::invariant_broken(#condition, __FILE__, __LINE__))
#endif

namespace vorlanth {

// The entry of a list at an index its rules keep below its length: a list the loader refuses
// empty, read at a draw below its length or at a step kept within it.
template <class List>
auto entry_at(const List& list, size_t index) {
    VORLANTH_ASSERT(index < list.size());
    return list[index];
}

}
