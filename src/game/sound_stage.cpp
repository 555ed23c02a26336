#include "game/sound_stage.hpp"

#include "game/game.hpp"
#include "pack/pack.hpp"
#include "sound/sequencer.hpp"

#include <algorithm>
#include <array>

namespace vorlanth::game {

namespace {

using sound::SoundEvent;
using sound::TrackKind;

// What an event bit asks of the sequencer.
enum class BitSound : uint8_t { effect, track, stop, nothing };
struct BitRule {
    BitSound does = BitSound::nothing;
    SoundEvent event = SoundEvent::jump_small;  // for effect
    TrackKind track = TrackKind::death;         // for track
};

constexpr BitRule effect(SoundEvent e) { return {BitSound::effect, e, TrackKind::death}; }
constexpr BitRule track(TrackKind k) { return {BitSound::track, SoundEvent::jump_small, k}; }
constexpr BitRule stop{BitSound::stop};
constexpr BitRule nothing{BitSound::nothing};

// By event bit, in Event order.
constexpr std::array<BitRule, event_count> bit_rules{
    effect(SoundEvent::jump_small),
    effect(SoundEvent::jump_big),
    effect(SoundEvent::stroke),
    effect(SoundEvent::stomp),
    effect(SoundEvent::bump),
    effect(SoundEvent::brick_break),
    effect(SoundEvent::fireball_burst),
    effect(SoundEvent::fireball),
    effect(SoundEvent::kick),
    effect(SoundEvent::shell_wall),
    effect(SoundEvent::fireball_defeat),
    effect(SoundEvent::shell_defeat),
    effect(SoundEvent::invincible_defeat),
    effect(SoundEvent::coin),
    effect(SoundEvent::item_appears),
    effect(SoundEvent::vine_grows),
    effect(SoundEvent::power_up),
    effect(SoundEvent::extra_life),
    effect(SoundEvent::shrink),
    track(TrackKind::death),
    track(TrackKind::game_over),
    effect(SoundEvent::pipe),
    stop,
    effect(SoundEvent::goal_pole),  // the music stops after all bits
    track(TrackKind::level_clear),
    effect(SoundEvent::time_tick),
    effect(SoundEvent::firework),
    effect(SoundEvent::cannon_shot),
    effect(SoundEvent::bullet_in),
    track(TrackKind::hurry),
    effect(SoundEvent::flame),
    effect(SoundEvent::bridge_piece),
    effect(SoundEvent::boss_falls),
    track(TrackKind::castle_clear),
    track(TrackKind::victory),
    nothing,  // the pause: its step ends before the sound stage
};

// The current area's music, or silence for an area without a track.
void start_area_music(Game& game, const pack::Pack& pack) {
    const std::optional<uint16_t> track = game.area < pack.areas.size() ? pack.areas[game.area].track : std::nullopt;
    if (track) sound::start_track(game.sequencer, *pack.sound, {*track, TrackKind::area});
    else sound::stop_track(game.sequencer);
}

// The step's event bits, from the lowest up.
void play_event_bits(Game& game, const sound::SoundBank& bank) {
    for (size_t bit = 0; bit < event_count; ++bit) {
        if (!game.events.test(bit)) continue;
        const BitRule& rule = bit_rules[bit];
        switch (rule.does) {
        case BitSound::effect: sound::play_sound_event(game.sequencer, bank, rule.event); break;
        case BitSound::track: sound::start_track(game.sequencer, bank, {0, rule.track}); break;
        case BitSound::stop: sound::stop_track(game.sequencer); break;
        case BitSound::nothing: break;
        }
    }
}

}

void run_sound_stage(Game& game, const pack::Pack& pack) {
    if (!pack.sound) return;
    const sound::SoundBank& bank = *pack.sound;
    sound::Sequencer& seq = game.sequencer;

    // The area's first step: no effect of the area left behind, and the area's music.
    if (game.frames_in_area == 0) {
        seq.effect_slots.fill({});
        seq.pending.fill(std::nullopt);
        start_area_music(game, pack);
    }

    play_event_bits(game, bank);
    if (has_event(game.events, Event::goal_pole)) sound::stop_track(seq);

    // Invincibility music starts with the invincibility; the area's music comes back when
    // the longest invincibility left comes down to sound.invincible_music_left. Only while
    // someone is invincible: with that value at 0, nobody invincible would otherwise start
    // the area's music again at every step.
    uint32_t longest = 0;
    for (size_t i = 0; i < game.player_count && i < max_players; ++i) {
        const Player& p = game.players[i];
        if (mode_of(p) != PlayerMode::play || p.invincible_left == 0) continue;
        if (p.invincible_left == pack.params.power.invincible_frames)
            sound::start_track(seq, bank, {0, TrackKind::invincible});
        longest = std::max(longest, p.invincible_left);
    }
    if (longest > 0 && longest == pack.params.sound.invincible_music_left) start_area_music(game, pack);

    sound::step_sequencer(seq, bank, game.sound_queue);
}

void transition_sound(Game& game, const pack::Pack& pack) {
    // The game over screen plays its track; every other transition step silences the sound.
    if (pack.sound && game.screen == GameScreen::game_over) {
        if (has_event(game.events, Event::game_over))
            sound::start_track(game.sequencer, *pack.sound, {0, TrackKind::game_over});
        sound::step_sequencer(game.sequencer, *pack.sound, game.sound_queue);
        return;
    }
    sound::push_command(game.sound_queue, sound::register_command(sound::Voice::pulse1, sound::Register::silence_all, 0));
}

void pause_sound(Game& game, const pack::Pack& pack) {
    if (pack.sound) sound::pause_sequencer(game.sequencer, *pack.sound, game.paused);
}

void step_paused_sound(Game& game, const pack::Pack& pack) {
    if (pack.sound) sound::step_sequencer(game.sequencer, *pack.sound, game.sound_queue);
}

}
