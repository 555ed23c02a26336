#pragma once
// Building problem texts of the area and texts checks: pieces of text and numbers joined,
// numbers in decimal without separators, negative ones with a leading minus sign.
#include <concepts>
#include <string>
#include <string_view>

namespace vorlanth::pack {

namespace detail {
inline void append_piece(std::string& out, std::string_view s) { out += s; }
inline void append_piece(std::string& out, char c) { out += c; }
template <std::integral N>
    requires(!std::same_as<N, char> && !std::same_as<N, bool>)
void append_piece(std::string& out, N n) {
    out += std::to_string(n);
}
}

template <class... Pieces>
std::string join_text(const Pieces&... pieces) {
    std::string out;
    (detail::append_piece(out, pieces), ...);
    return out;
}

}
