#pragma once
// The state hash of a scripted run: one 64-bit Wyhash (seed 0) of the frame just drawn and
// of the whole Game after an update, so that two runs whose hash lines agree went through
// the same states.
//
// Every value goes into one byte stream, walked through the Game's field descriptions
// (game/visit.hpp), so a field added to a record is hashed without a list here. The sound
// queue alone is encoded by hand (state_hash.cpp), where the build counts its members: one
// added to it does not build until it is encoded there.
//   integer or enum     16 bytes, widened to 128 bits (signed: sign-extended), little-endian
//   bool                1 byte, 0 or 1
//   optional            1 byte 1 and the value, or 1 byte 0
//   tagged union        its kind as an integer, then the fields of that kind
//   record              its fields in order
//   live table, array   the live elements (the count itself is not hashed)
//   set of numbers      each member, ascending, as an integer
//   sound queue         per word: the opcode bit; the level, or the voice, the register
//                       and (for registers 0 to 3) the value, each as an integer
// The frame goes first, raw: its width x 240 pixels as 4 bytes each, least significant
// first, then the width as 8 bytes little-endian.
#include "app/tools/wyhash.hpp"
#include "game/visit.hpp"
#include "sound/sequencer.hpp"

#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace vorlanth {

namespace pack {
struct Pack;
}

// The pixels of a drawn frame: rows `width` apart, 240 of them.
struct FrameView {
    std::span<const uint32_t> pixels;
    uint64_t width = 0;
};

inline constexpr uint64_t hashed_frame_rows = 240;

// Feeds values into a running Wyhash in the encodings above.
class StateHashFeed : public game::StateVisitor<StateHashFeed> {
public:
    explicit StateHashFeed(Wyhash& hash) : hash_(hash) {}

    template <class T>
    void leaf(std::string_view, T value) {
        if constexpr (std::is_same_v<T, bool>) {
            byte(value ? 1 : 0);
        } else if constexpr (std::is_enum_v<T>) {
            integer(static_cast<std::underlying_type_t<T>>(value));
        } else {
            integer(value);
        }
    }
    void begin_optional(std::string_view, bool present) { byte(present ? 1 : 0); }
    void begin_union(std::string_view, size_t kind) { integer(kind); }

    using game::StateVisitor<StateHashFeed>::field;
    void field(std::string_view name, const sound::SoundQueue& queue);

    template <class T>
    void integer(T value) {
        static_assert(std::is_integral_v<T>);
        unsigned char bytes[16];
        const uint64_t low = static_cast<uint64_t>(value);
        uint64_t high = 0;
        if constexpr (std::is_signed_v<T>) high = value < 0 ? ~uint64_t{0} : 0;
        for (int i = 0; i < 8; ++i) {
            bytes[i] = static_cast<unsigned char>(low >> (8 * i));
            bytes[8 + i] = static_cast<unsigned char>(high >> (8 * i));
        }
        update_wyhash(hash_, bytes);
    }
    void byte(unsigned char b) { update_wyhash(hash_, {&b, 1}); }

private:
    Wyhash& hash_;
};

// The hash of the frame (when given) and the Game. The pack gives the current area's
// placement count, the number of placement fates that are hashed.
uint64_t hash_state(const game::Game& game, const pack::Pack& pack, std::optional<FrameView> frame);

// The line of a hash: 16 lower-case hexadecimal digits, zero-padded, and a line feed.
std::string hash_line(uint64_t hash);

}
