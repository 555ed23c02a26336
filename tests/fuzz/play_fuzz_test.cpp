// Random play: button scripts drawn at random run the whole update (the play step with
// its menus, the engine step, the sound words and their samples, the drawing, blended
// and not) for thousands of steps, on the built-in pack and on packs whose rules of play
// are drawn at random within what the loader accepts. Run under the sanitizer build, any
// read outside a table, division by zero or other undefined behaviour stops the test.
#include "builtin/members.hpp"
#include "builtin_pack.hpp"
#include "draw/blend.hpp"
#include "draw/frame.hpp"
#include "play/play_step.hpp"
#include "draw/target.hpp"
#include "fuzz_knobs.hpp"
#include "game/game.hpp"
#include "game/level.hpp"
#include "play/menu.hpp"
#include "play/play.hpp"
#include "import/params_zon.hpp"
#include "pack/load.hpp"
#include "pack/synth.hpp"
#include "params/check.hpp"
#include "sound/synth.hpp"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vorlanth {
namespace {

using testing::FuzzRandom;
using testing::fuzz_scale;
using testing::seed_note;

struct Loaded {
    std::string member_text;  // the changed member's bytes, kept for the files that point into them
    std::vector<pack::PackFile> files;
    pack::Pack pack;
};

std::vector<pack::PackFile> builtin_files() { return pack::pack_files_of(builtin::members()); }

using testing::builtin_pack;

// --- rules of play drawn at random ---------------------------------------------------------

// Changes values of a record at random, each with the chance 1 in `one_in`: counts,
// distances and fractions within the range check's bounds (often at its edges), bytes,
// flags, step cycles, and now and then the length of a list.
struct Shaker {
    FuzzRandom& r;
    size_t one_in;

    template <class T>
    void field(std::string_view, T& value, zon::IntWidth = {}) { shake(value); }
    template <class T>
    void required(std::string_view, T& value, zon::IntWidth = {}) { shake(value); }

    bool now() { return r.below(one_in) == 0; }

    // A magnitude up to `bound`: 0, 1, 2, the bound, a small one or any.
    uint64_t magnitude(uint64_t bound) {
        switch (r.below(6)) {
            case 0: return 0;
            case 1: return 1;
            case 2: return 2;
            case 3: return bound;
            case 4: return r.below(17);
            default: return r.next() % (bound + 1);
        }
    }

    template <class T>
    void shake(T& value) {
        if constexpr (std::is_same_v<T, uint32_t>) {
            if (now()) value = static_cast<uint32_t>(magnitude(params::count_bound));
        } else if constexpr (std::is_same_v<T, int64_t>) {
            if (now()) {
                value = static_cast<int64_t>(magnitude(params::distance_bound));
                if (r.below(2)) value = -value;
            }
        } else if constexpr (std::is_same_v<T, Fraction>) {
            if (now()) {
                // A 16.16 value within the bound, as n / 65536 or, when whole, n / 1.
                int64_t q = static_cast<int64_t>(r.below(3) ? magnitude(4 << 16) : magnitude(params::fixed_bound));
                if (r.below(2)) q = -q;
                value = q % 65536 == 0 ? Fraction{q / 65536, 1} : Fraction{q, 65536};
            }
        } else if constexpr (std::is_same_v<T, uint8_t>) {
            if (now()) value = static_cast<uint8_t>(r.below(3) ? r.below(4) : r.next());
        } else if constexpr (std::is_same_v<T, bool>) {
            if (now()) value = !value;
        } else if constexpr (std::is_enum_v<T> || zon::is_optional<T>::value) {
            // kinds and despawn sides stay
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (now()) {
                value.resize(1 + r.below(6));
                for (char& c : value) c = static_cast<char>(r.below(3) ? r.below(4) : r.next());
            }
        } else if constexpr (zon::is_vector<T>::value) {
            if (!value.empty() && r.below(one_in * 4) == 0) {
                if (r.below(2)) value.pop_back();
                else value.push_back(value[r.below(value.size())]);
            }
            for (auto& item : value) shake(item);
        } else if constexpr (zon::is_array<T>::value) {
            for (auto& item : value) shake(item);
        } else {
            zon_fields(*this, value);
        }
    }
};

// The built-in pack with one member's bytes replaced, as the loader takes it; none, with
// the loader's problem text, when it refuses them.
std::unique_ptr<Loaded> builtin_with(std::string_view member, std::string text, std::string& refusal) {
    auto loaded = std::make_unique<Loaded>();
    loaded->member_text = std::move(text);
    loaded->files = builtin_files();
    for (pack::PackFile& f : loaded->files)
        if (f.name == member)
            f.data = std::span(reinterpret_cast<const uint8_t*>(loaded->member_text.data()), loaded->member_text.size());
    Problem problem;
    Result<pack::Pack> pack = pack::load_pack(pack::source_of_table(loaded->files, problem));
    if (!pack) {
        refusal = problem.text;
        return nullptr;
    }
    loaded->pack = std::move(*pack);
    return loaded;
}

// The built-in pack with its params.zon drawn at random.
std::unique_ptr<Loaded> random_rules_pack(FuzzRandom& r, std::string& refusal) {
    params::Params p = builtin_pack().params;
    Shaker{r, 20 + r.below(400)}.shake(p);
    zon::Writer w;
    if (!import::write_params_zon(w, p)) return nullptr;
    return builtin_with("params.zon", std::move(w.out), refusal);
}

// The built-in pack with one area file changed at random: mostly digits of its tile rows,
// placements, start and colours replaced by other digits, sometimes any edit.
std::unique_ptr<Loaded> random_area_pack(FuzzRandom& r, std::string& refusal) {
    const std::vector<pack::PackFile> files = builtin_files();
    std::vector<std::string_view> areas;
    for (const pack::PackFile& f : files)
        if (f.name.starts_with("area-")) areas.push_back(f.name);
    const std::string_view member = areas[r.below(areas.size())];
    std::string text;
    for (const pack::PackFile& f : files)
        if (f.name == member) text.assign(reinterpret_cast<const char*>(f.data.data()), f.data.size());
    static const char digits[] = "0123456789ABCDEF";
    for (size_t k = 1 + r.below(12); k > 0; --k) {
        const size_t at = r.below(text.size());
        const char c = text[at];
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) text[at] = digits[r.below(c <= '9' && r.below(2) ? 10 : 16)];
    }
    if (r.below(4) == 0) testing::edit_text(text, r);
    return builtin_with(member, std::move(text), refusal);
}

// --- play ------------------------------------------------------------------------------------

// Buttons held for a while: mostly to the right with jumps and runs, so that the players
// get through the levels, and sometimes anything at all but start (see play_randomly).
Buttons random_buttons(FuzzRandom& r) {
    if (r.below(5) == 0) return static_cast<Buttons>(r.below(128) & ~button_start);
    Buttons b = button_right;
    if (r.below(2)) b |= button_run;
    if (r.below(2)) b |= button_jump;
    if (r.below(8) == 0) b |= button_down;
    if (r.below(8) == 0) b |= button_up;
    if (r.below(10) == 0) b = static_cast<Buttons>(b ^ (button_left | button_right));
    return b;
}

struct Held {
    Buttons buttons = 0;
    uint64_t left = 0;
};

Buttons next_buttons(Held& held, FuzzRandom& r) {
    if (held.left == 0) {
        held.buttons = random_buttons(r);
        held.left = 1 + r.below(r.below(4) ? 24 : 120);
    }
    --held.left;
    return held.buttons;
}

// Plays the pack from a random level with random settings for `steps` updates.
void play_randomly(const pack::Pack& pack, FuzzRandom& r, uint64_t steps, const std::string& what) {
    ASSERT_FALSE(pack.levels.empty()) << what;
    auto game = std::make_unique<game::Game>();
    Progress progress;
    progress.levels.resize(pack.levels.size());
    progress.expert_levels.resize(pack.levels.size());
    Settings settings;
    settings.view = r.below(2) ? View::wide : View::classic;
    settings.view_two = r.below(2) ? View::wide : View::classic;
    settings.wide = static_cast<uint16_t>(256 + r.below(305));
    settings.classic_lives = r.below(2);
    settings.status = r.below(2) ? StatusStyle::modern : StatusStyle::classic;
    play::Play play = play::init_play(pack, *game, progress, {.settings = settings, .players = static_cast<uint8_t>(1 + r.below(2))});
    const bool expert = pack.expert && r.below(3) == 0;
    auto start = [&] {
        play::start_level(play, {.level = static_cast<uint16_t>(r.below(pack.levels.size())), .expert = expert});
    };
    start();

    auto frame = std::make_unique<draw::FrameBuffer>();
    auto snapshot = std::make_unique<draw::Snapshot>();
    sound::Synth synth = pack::synth_for_pack(pack);
    std::array<float, 800> samples{};
    Held one, two;
    uint64_t in_menu = 0;
    for (uint64_t step = 0; step < steps; ++step) {
        if (r.below(500) == 0) {
            game::Player& p = game->players[r.below(game->player_count ? game->player_count : 1)];
            p.power = r.below(2) ? game::Power::fire : game::Power::big;
        }
        const bool draws = r.below(4) == 0;
        if (draws) *snapshot = draw::snapshot_game(*game, pack);
        // Now and then a start press or Escape: a pause in play, and in a menu mostly a
        // way back to the game.
        play::PlayInput input{.one = next_buttons(one, r), .two = next_buttons(two, r),
                              .escape = r.below(play.menu.open ? 60 : 1500) == 0};
        if (r.below(play.menu.open ? 20 : 800) == 0) input.one |= button_start;
        if (r.below(1500) == 0) input.two |= button_start;
        const play::PlayResult result = play::step_play(play, input);
        if (result.game_stepped) {
            sound::apply_sound_commands(synth, std::span(game->sound_queue.words).first(game->sound_queue.count));
            sound::render_synth(synth, samples);
        }
        if (draws) {
            const draw::Blend blend{.snapshot = snapshot.get(), .fraction = static_cast<uint32_t>(r.below(65537)),
                                    .on = r.below(2) == 0};
            draw::draw_frame(play, *frame, blend);
            // The shell sizes the window's texture by the play's settings and player
            // count alone: every frame is drawn at that width.
            ASSERT_EQ(frame->width, play::view_width(play.settings, play.players)) << what;
        }
        // A menu that stays open (the title after the last level, a settings screen the
        // random buttons wander into) or a quit starts a level again.
        in_menu = play.menu.open ? in_menu + 1 : 0;
        if (result.quit || in_menu > 300) {
            start();
            in_menu = 0;
        }
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(RandomPlay, BuiltinPack) {
    const pack::Pack& pack = builtin_pack();
    FuzzRandom r(0xB0117);
    for (uint64_t run = 0; run < 4 * fuzz_scale(); ++run)
        play_randomly(pack, r, 3000, "run " + std::to_string(run) + ", " + seed_note());
}

// Plays 4 x the scale's packs, each drawn by `draw_pack` (which the loader may refuse), in
// at most `most_draws` x the scale's draws.
template <class DrawPack>
void play_drawn_packs(FuzzRandom& r, DrawPack draw_pack, uint64_t most_draws) {
    uint64_t played = 0;
    std::string refusals;
    for (uint64_t draw = 0; played < 4 * fuzz_scale() && draw < most_draws * fuzz_scale(); ++draw) {
        std::string refusal;
        std::unique_ptr<Loaded> loaded = draw_pack(r, refusal);
        if (!loaded) {
            if (refusals.size() < 4000) refusals += refusal + "\n";
            continue;
        }
        play_randomly(loaded->pack, r, 2000, "draw " + std::to_string(draw) + ", " + seed_note());
        ++played;
    }
    EXPECT_GE(played, 4 * fuzz_scale()) << "the loader refused most draws:\n" << refusals;
}

TEST(RandomPlay, PacksWithRandomRulesOfPlay) {
    FuzzRandom r(0x7A11E5);
    play_drawn_packs(r, random_rules_pack, 100);
}

TEST(RandomPlay, PacksWithRandomAreas) {
    FuzzRandom r(0xA2EA5);
    play_drawn_packs(r, random_area_pack, 200);
}

}
}
