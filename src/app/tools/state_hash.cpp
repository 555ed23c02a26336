#include "app/tools/state_hash.hpp"

#include "base/member_count.hpp"
#include "pack/pack.hpp"

#include <algorithm>

namespace vorlanth {

// The queue's words enter by their parts (state_hash.hpp), the form the recorded hash lines
// were made with, so the queue is encoded here and not through its walk. The encoding takes
// both of the queue's members, the words and their count: a member added to the queue fails
// the build here until it is encoded below, in this build and in the game-only one alike.
static_assert(member_count<sound::SoundQueue>() == 2,
              "StateHashFeed encodes a SoundQueue by hand: encode the new member there, then count it here");
static_assert(game::check_walk<sound::SoundQueue>());

void StateHashFeed::field(std::string_view, const sound::SoundQueue& queue) {
    const size_t count = std::min<size_t>(queue.count, sound::max_sound_commands);
    for (size_t i = 0; i < count; ++i) {
        const sound::SoundCommand word = queue.words[i];
        const uint8_t opcode = word & 1;
        integer(opcode);
        if (opcode == sound::command_level) {
            integer(static_cast<uint8_t>((word >> 8) & 0x7F));
            continue;
        }
        const uint8_t reg = (word >> 16) & 0x7;
        integer(static_cast<uint8_t>((word >> 8) & 0x7));
        integer(reg);
        if (reg <= 3) integer(static_cast<uint8_t>(word >> 24));
    }
}

uint64_t hash_state(const game::Game& game, const pack::Pack& pack, std::optional<FrameView> frame) {
    static_assert(std::endian::native == std::endian::little, "pixels are hashed as little-endian words");
    Wyhash hash = start_wyhash(0);
    if (frame) {
        const size_t count = std::min<uint64_t>(frame->width * hashed_frame_rows, frame->pixels.size());
        update_wyhash(hash, {reinterpret_cast<const unsigned char*>(frame->pixels.data()), count * 4});
        unsigned char width[8];
        for (int i = 0; i < 8; ++i) width[i] = static_cast<unsigned char>(frame->width >> (8 * i));
        update_wyhash(hash, width);
    }
    const size_t placements = game.area < pack.areas.size() ? pack.areas[game.area].placements.size() : 0;
    StateHashFeed feed(hash);
    state_fields(feed, game, placements);
    return final_wyhash(hash);
}

std::string hash_line(uint64_t hash) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string line(17, '\n');
    for (int i = 15; i >= 0; --i) {
        line[static_cast<size_t>(i)] = digits[hash & 0xF];
        hash >>= 4;
    }
    return line;
}

}
