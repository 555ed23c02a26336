/*
 * Tests single parameter values against their limits and builds the dotted path that a failure
 * message names. A check passes without a trace, or formats the path and the value as text and
 * hands the pieces to refuse, which reports the message and gives BadParams. The path is one fixed
 * buffer: the walk in check_record lengthens it before a value and cuts it back afterwards to the
 * length the append returned. check_params starts that walk, which comes back here for counts,
 * distances and fractions.
 */
#include "params/check.hpp"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <cstring>

namespace vorlanth::params {

Status refuse(Problem& problem, std::initializer_list<std::string_view> pieces) {
    std::string text;
    // The pieces are joined into an owned string, so views into the callers' local number buffers
    // need to live only until this call returns.
    for (std::string_view piece : pieces) text += piece;
    report(problem, std::move(text));
    return fail(Error::BadParams);
}

namespace {

// Writes what fits of the segment into the free end of the text; the length grows only
// when the whole segment fitted.
uint64_t append_segment(ParamsPath& path, std::string_view head, std::string_view body,
                        std::string_view tail) {
    const uint64_t before = path.length;
    uint64_t at = before;
    for (std::string_view part : {head, body, tail}) {
        // Relies on length being at most path_capacity; a larger one would wrap round to a huge
        // room and memcpy would leave the buffer.
        const uint64_t room = path_capacity - at;
        const uint64_t n = std::min<uint64_t>(room, part.size());
        std::memcpy(path.text.data() + at, part.data(), n);
        at += n;
        // With length 250 and an 8-letter field name, the dot and 5 letters are copied and length
        // stays 250, so the cut bytes are not printed and the next append overwrites them.
        if (n < part.size()) return before;
    }
    path.length = at;
    return before;
}

// A number in decimal, formatted into a buffer of the caller's.
template <class T>
std::string_view decimal(T value, std::array<char, 24>& buffer) {
    // The longest 64-bit number takes 20 characters, sign included, so 24 suffice and the error
    // code needs no test. The view points into the buffer, which is why check_fraction has one for
    // each number.
    const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return {buffer.data(), static_cast<size_t>(r.ptr - buffer.data())};
}

}

uint64_t append_path_field(ParamsPath& path, std::string_view name) {
    return append_segment(path, ".", name, "");
}

uint64_t append_path_index(ParamsPath& path, uint64_t index) {
    std::array<char, 24> buffer;
    return append_segment(path, "[", decimal(index, buffer), "]");
}

void truncate_path(ParamsPath& path, uint64_t length) { path.length = std::min(length, path_capacity); }

std::string_view print_path(const ParamsPath& path) {
    std::string_view text(path.text.data(), path.length);
    if (!text.empty() && text.front() == '.') text.remove_prefix(1);
    return text;
}

Status check_count(uint32_t value, const ParamsPath& path, Problem& problem) {
    if (value <= count_bound) return {};
    std::array<char, 24> number;
    return refuse(problem, {print_path(path), ": ", decimal(value, number), " is out of bounds"});
}

Status check_distance(int64_t value, const ParamsPath& path, Problem& problem) {
    // The magnitude as an unsigned number, so that INT64_MIN is 2^63 and fails.
    const uint64_t magnitude = value < 0 ? uint64_t{0} - static_cast<uint64_t>(value)
                                         : static_cast<uint64_t>(value);
    if (magnitude <= distance_bound) return {};
    std::array<char, 24> number;
    return refuse(problem, {print_path(path), ": ", decimal(value, number), " is out of bounds"});
}

Status check_fraction(int64_t n, int64_t d, const ParamsPath& path, Problem& problem) {
    std::array<char, 24> nn;
    std::array<char, 24> dd;
    // Exactness first: d at least 1, n within +-2^47 so that n * 65536 fits, and n * 65536 a
    // whole multiple of d.
    const bool exact = d >= 1 && n >= fraction_n_min && n <= fraction_n_max && (n * 65536) % d == 0;
    // The && chain stops early, so a zero d never reaches the remainder. 3/8 gives 196608, a
    // multiple of 8, and passes; 7/3 gives 458752, which leaves 1, and is refused.
    if (!exact)
        return refuse(problem, {print_path(path), ": ", decimal(n, nn), "/", decimal(d, dd),
                            " cannot be held exactly"});
    // An n of -2^47 over 1 gives exactly INT64_MIN, hence the unsigned magnitude below. 1048576/1
    // gives 2^36 and still passes; 1048577/1 is too large.
    const int64_t q = n * 65536 / d;
    const uint64_t magnitude = q < 0 ? uint64_t{0} - static_cast<uint64_t>(q) : static_cast<uint64_t>(q);
    if (magnitude > fixed_bound)
        return refuse(problem, {print_path(path), ": ", decimal(n, nn), "/", decimal(d, dd), " is too large"});
    return {};
}

Status check_params(const Params& params, ParamsPath& path, Problem& problem) {
    return check_record(params, path, problem);
}

}
