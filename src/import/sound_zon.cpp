/*
 * Builds a complete sound bank in memory from the image and a fixed trigger table, and only then
 * turns it into text. sound_bank_from_rom decodes the area tracks, the effects, the envelopes and
 * the named tracks in turn, adds triggers and stop writes, and ends with the sound checks, leaving
 * at the first failure. append_sound touches the file list in its last step only, so an image
 * refused earlier leaves the list as it was.
 */
#include "import/sound_zon.hpp"

#include "import/effects.hpp"
#include "import/music.hpp"
#include "sound/check.hpp"

#include <bit>
#include <string>
#include <utility>

namespace vorlanth::import {

namespace {

using sound::SoundEvent;
using sound::Voice;

// Consecutive selection bytes start here, one for each area track.
constexpr size_t selections_at = 4343;
constexpr size_t area_track_count = 6;
constexpr size_t stop_control_at = 30588;

// Events that play effects of other names; every other event plays its own.
struct TriggerRow {
    SoundEvent event;
    // A list and not a single name, because bridge_piece names two effects.
    std::initializer_list<std::string_view> effects;
};

// Gives one trigger for each row, in row order, with the effect names in the order listed.
std::vector<sound::Trigger> fixed_triggers() {
    const TriggerRow rows[] = {
        {SoundEvent::stroke, {"stomp"}},
        {SoundEvent::fireball_burst, {"bump"}},
        {SoundEvent::shell_wall, {"bump"}},
        {SoundEvent::fireball_defeat, {"kick"}},
        {SoundEvent::shell_defeat, {"kick"}},
        {SoundEvent::invincible_defeat, {"kick"}},
        {SoundEvent::pipe, {"shrink"}},
        {SoundEvent::bullet_in, {"cannon_shot"}},
        {SoundEvent::firework, {"cannon_shot"}},
        {SoundEvent::bridge_piece, {"cannon_shot", "brick_break"}},
    };
    std::vector<sound::Trigger> triggers;
    for (const TriggerRow& row : rows) {
        sound::Trigger t{row.event, {}};
        for (std::string_view name : row.effects) t.effects.emplace_back(name);
        triggers.push_back(std::move(t));
    }
    return triggers;
}

}

Result<sound::SoundBank> sound_bank_from_rom(RomBytes rom) {
    sound::SoundBank bank;
    bank.gain = Fraction{1, 1};
    // Tracks are pushed in the order of the selection bytes, so areas[k] belongs to byte k. A byte
    // of 0x04 has bit 2 set and is decoded with the selector {true, 2}.
    for (size_t k = 0; k < area_track_count; ++k) {
        Result<uint8_t> bit = read_music_selection(rom, k);
        if (!bit) return fail(bit.error());
        Result<sound::Track> track = decode_music_track(rom, MusicSelector{true, *bit});
        if (!track) return fail(track.error());
        bank.tracks.areas.push_back(std::move(*track));
    }
    // Both pulse voices get this one byte in their stop writes below.
    Result<uint8_t> stop_control = read_rom_byte(rom, stop_control_at);
    if (!stop_control) return fail(stop_control.error());
    Result<std::vector<sound::Effect>> effects = decode_sound_effects(rom);
    if (!effects) return fail(effects.error());
    bank.effects = std::move(*effects);
    Result<std::vector<sound::Envelope>> envelopes = read_music_envelopes(rom);
    if (!envelopes) return fail(envelopes.error());
    bank.envelopes = std::move(*envelopes);

    // Pairs a named track of the bank with its selector. The slot is a reference, so the
    // assignment in the loop lands in bank.tracks itself.
    struct Named {
        std::optional<sound::Track>& slot;
        MusicSelector selector;
    };
    sound::Tracks& t = bank.tracks;
    // The number alone does not tell the tracks apart: hurry and invincible both use 6 and differ
    // in the flag, which invincible shares with the area tracks.
    const Named named[] = {
        {t.death, {false, 0}},   {t.game_over, {false, 1}}, {t.level_clear, {false, 5}}, {t.castle_clear, {false, 3}},
        {t.victory, {false, 2}}, {t.hurry, {false, 6}},     {t.invincible, {true, 6}},
    };
    for (const Named& n : named) {
        Result<sound::Track> track = decode_music_track(rom, n.selector);
        if (!track) return fail(track.error());
        n.slot = std::move(*track);
    }
    bank.triggers = fixed_triggers();
    const auto control = [&](Voice v) { return sound::StopWrite{v, {sound::Register::control, *stop_control}}; };
    bank.stop = {sound::StopWrite{Voice::triangle, {sound::Register::control, 0}}, control(Voice::pulse1),
                 control(Voice::pulse2)};

    // The pack loader holds the bank to the sound checks (eight writes a frame, no looping
    // death or level-clear track, no endless runs of empty notes, ...): an image whose bank
    // would not pass them is refused here instead of writing a pack that does not load.
    Problem refused;
    // OutOfMemory is passed on as it is, since it says nothing about the image; any other failure
    // of the checks means the image is refused.
    if (Status checked = sound::check_sound_bank(bank, pack::member_name(pack::Member::sound), refused); !checked)
        return fail(checked.error() == Error::OutOfMemory ? Error::OutOfMemory : Error::CannotImport);
    return bank;
}

Result<uint8_t> read_music_selection(RomBytes rom, size_t k) {
    Result<uint8_t> byte = read_rom_byte(rom, selections_at + k);
    if (!byte) return fail(byte.error());
    // A bit number exists only for exactly one set bit: 0x20 gives 5, while 0 and 0x21 are
    // refused.
    if (std::popcount(*byte) != 1) return fail(Error::CannotImport);
    return static_cast<uint8_t>(std::countr_zero(*byte));
}

Status append_sound(RomBytes rom, MemberFiles& files) {
    Result<sound::SoundBank> bank = sound_bank_from_rom(rom);
    if (!bank) return fail(bank.error());
    Result<std::string> text = write_zon_member(*bank);
    if (!text) return fail(text.error());
    return add_member(files, pack::Member::sound, *text);
}

}
