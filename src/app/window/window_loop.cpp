#include "app/window/window_loop.hpp"

#include "app/window/window_import.hpp"

#include "app/window/window_events.hpp"
#include "app/window/pacing.hpp"
#include "app/window/platform.hpp"
#include "app/user_files/progress_file.hpp"
#include "app/user_files/settings_file.hpp"
#include "app/messages.hpp"
#include "base/message.hpp"
#include "base/out_of_memory.hpp"
#include "draw/blend.hpp"
#include "draw/frame.hpp"
#include "play/menu.hpp"
#include "play/play_step.hpp"
#include "game/buttons.hpp"
#include "game/game.hpp"
#include "import/import.hpp"
#include "pack/load.hpp"
#include "pack/synth.hpp"
#include "pack/members.hpp"
#include "pack/pack.hpp"
#include "sound/synth.hpp"

#include <SDL3/SDL.h>

#include <algorithm>
#include <array>
#include <memory>

namespace vorlanth {

namespace {

// What the loop runs on: the window game's records with its Play.
struct WindowRun {
    pack::Pack& pack;
    Saves& saves;
    Progress& progress;
    play::Play& play;
    draw::FrameBuffer& frame;
    Problem& problem;
    DataFolder* data;
    bool blend = true;
};

// The loop's own state beside the WindowRun.
struct Loop {
    WindowRun& run;
    Platform& platform;
    Pacer pacer{};
    std::unique_ptr<draw::Snapshot> snapshot{};
    sound::Synth synth;
    std::array<float, sound::max_render_samples + audio_max_correction> audio{};
    Unwritten unwritten{};  // the writes that failed: tried again at the end
};

game::Game& game_of(Loop& loop) { return *loop.run.play.game; }

// Prints the warnings the run has kept so far.
void show_warnings(Problem& problem) {
    if (!problem.warnings.empty()) print_message(take_warnings(problem));
}

ContinuePoint continue_point_of(const play::Play& play) {
    return play.continue_recorded ? ContinuePoint::recorded : ContinuePoint::as_read;
}

// Writes what the last step changed; a write that failed is remembered.
void save_changes(Loop& loop) {
    WindowRun& run = loop.run;
    if (run.saves.use == FolderUse::none) return;
    const Unwritten failed = write_saves(run.saves, run.play.saved_settings, run.play.settings_changed, run.progress,
                                         run.play.progress_changed, continue_point_of(run.play), run.problem);
    loop.unwritten.settings = loop.unwritten.settings || failed.settings;
    loop.unwritten.progress = loop.unwritten.progress || failed.progress;
}

// The end of every window run, as soon as it is asked to end: the continue point, the
// progress and settings.zon (each written when it holds something the file lacks), before
// another frame is drawn or SDL goes, so that nothing in the graphics or sound drivers can
// lose them. A run that would end well but could not write them at the end fails: their
// lines were given.
Status shut_down(Loop& loop, Status result) {
    WindowRun& run = loop.run;
    bool saved = true;
    if (run.saves.use != FolderUse::none) {
        play::Play& play = run.play;
        play::record_continue_point(play);
        saved = write_saves_at_end(run.saves, play.saved_settings, play.settings_changed, run.progress,
                                   play.progress_changed, continue_point_of(play), loop.unwritten, run.problem);
        loop.unwritten = {};
    }
    loop.snapshot.reset();
    stop_platform(loop.platform);
    if (result && !saved) return stop_reported(run.problem, Error::CannotWrite);
    return result;
}

// The window's importer: import::import_rom with the shell's lines of a write that failed
// and of an old pack folder that could not be put back.
Result<import::Imported> import_rom_worded(const DataFolder& data, std::string_view rom_path, Problem* problem) {
    const std::string head = import_failure_head(rom_path);
    return import::import_rom(data, rom_path, problem, {.head = head, .kept_aside_line = old_pack_kept_line_into});
}

// A path from the mailbox: the progress is saved, then the ROM is imported; on success the
// Play, the snapshot and the synthesiser start afresh on the new pack.
void import_and_restart(Loop& loop, std::string_view path) {
    WindowRun& run = loop.run;
    play::record_continue_point(run.play);
    save_changes(loop);
    // Opening it is an operation of its own: memory that runs out in it is a failure like
    // any other, whose reason shows while the old pack plays on.
    Status opened = catching_out_of_memory([&] {
        return import_and_open_pack(run.data, path, run.pack, run.saves, run.progress, import_rom_worded,
                                    run.problem);
    });
    if (!opened) {
        // A run that may not write into the data folder says why it imported nothing.
        run.play.message = run.saves.use == FolderUse::reads_only
                               ? withheld_notice(run.saves, Withheld::imported)
                               : std::string(import::describe_import_error(opened.error()));
        return;
    }
    // The old Play's continue point is saved, and its level is none of the new pack's:
    // should memory run out before the new Play stands, the run's end records nothing of it.
    run.play.keep_continue = false;
    run.play = rebuild_play(run.play, run.pack, run.progress, withheld_notice(run.saves, Withheld::saved));
    *loop.snapshot = draw::snapshot_game(game_of(loop), run.pack);
    loop.synth = pack::synth_for_pack(run.pack);
}

// import_and_restart. The new pack's progress file is read, and may be kept aside: until
// what became of it is shown, a quit signal only asks, as at the start of the run.
void open_imported(Loop& loop, std::string_view path) {
    every_quit_signal_asks();
    import_and_restart(loop, path);
    show_warnings(loop.run.problem);
    let_second_quit_signal_end();
}

Status apply_option(Loop& loop, play::OptionKind kind) {
    play::Play& play = loop.run.play;
    Platform& platform = loop.platform;
    switch (kind) {
    case play::OptionKind::view:
    case play::OptionKind::view_two:
    case play::OptionKind::wide:
    case play::OptionKind::scale: return apply_view(platform, play, loop.run.problem);
    case play::OptionKind::fullscreen:
        if (!SDL_SetWindowFullscreen(platform.window, play.settings.fullscreen)) return sdl_failure(loop.run.problem);
        return {};
    case play::OptionKind::status:
    case play::OptionKind::classic_lives:
    case play::OptionKind::speed: return {};  // the rate follows at the end of the pass
    case play::OptionKind::volume: return set_volume(platform.audio, play.settings.volume, loop.run.problem);
    case play::OptionKind::bindings:
    case play::OptionKind::bindings_two: platform.bindings = play.bindings; return {};
    }
    return {};
}

// Renders one update's samples and queues them, held within the queue's band.
Status queue_audio(Loop& loop) {
    const size_t block = samples_per_step(loop.run.play.settings.speed);
    std::span<float> out = std::span(loop.audio).first(block);
    sound::render_synth(loop.synth, out);
    const int queued_bytes = SDL_GetAudioStreamQueued(loop.platform.audio);
    const size_t queued = queued_bytes > 0 ? static_cast<size_t>(queued_bytes) / sizeof(float) : 0;
    const int32_t correction = audio_correction(queued, block);
    size_t count = block;
    if (correction > 0) {
        // Repeat the last value: no step in the wave.
        std::fill_n(loop.audio.begin() + static_cast<ptrdiff_t>(block), correction, out.back());
        count += static_cast<size_t>(correction);
    } else {
        count -= static_cast<size_t>(-correction);
    }
    if (!SDL_PutAudioStreamData(loop.platform.audio, loop.audio.data(), static_cast<int>(count * sizeof(float))))
        return sdl_failure(loop.run.problem);
    return {};
}

enum class StepEnd : uint8_t { go_on, quit };

// One update: snapshot, buttons, the play step, saving, what the result asks, the sound.
Result<StepEnd> run_step(Loop& loop, bool first_of_pass) {
    WindowRun& run = loop.run;
    play::Play& play = run.play;
    Platform& platform = loop.platform;
    game::Game& game = game_of(loop);

    *loop.snapshot = draw::snapshot_game(game, run.pack);
    const unsigned players = std::max<unsigned>(game.player_count, play.players);
    const uint16_t buttons = read_buttons(platform, players);
    play::PlayInput input{.one = buttons_of(buttons, 0), .two = buttons_of(buttons, 1)};
    if (first_of_pass) {
        input.escape = platform.escape;
        input.captured = platform.captured.present;
        input.capture_pad = platform.captured.pad;
        input.capture_code = platform.captured.code;
    }
    const play::PlayResult result = play::step_play(play, input);
    keep_warnings(game.warnings, run.problem);
    save_changes(loop);
    show_warnings(run.problem);
    if (result.quit) return StepEnd::quit;

    if (result.open_dialog) {
        static constexpr SDL_DialogFileFilter filters[] = {{"NES ROM", "nes"}};
        const char* const no_default_location = nullptr;
        const bool allow_many = false;
        SDL_ShowOpenFileDialog(store_dialog_choice, &platform.mailbox, platform.window, filters, 1, no_default_location,
                               allow_many);
    }
    if (result.option_changed) {
        if (Status s = apply_option(loop, result.option); !s) return fail(s.error());
    }
    if (result.players_changed) {
        if (Status s = apply_view(platform, play, run.problem); !s) return fail(s.error());
    }
    if (result.reset_synth) loop.synth = pack::synth_for_pack(run.pack);
    if (result.game_stepped) {
        const sound::SoundQueue& queue = game.sound_queue;
        sound::apply_sound_commands(loop.synth, std::span(queue.words).first(std::min<size_t>(queue.count, queue.words.size())));
    }
    if (Status s = queue_audio(loop); !s) return fail(s.error());
    return StepEnd::go_on;
}

// One pass: events, the mailbox, the full-screen read-back, the due updates, one frame.
Result<StepEnd> run_pass(Loop& loop) {
    WindowRun& run = loop.run;
    play::Play& play = run.play;
    Platform& platform = loop.platform;

    // A quit asked by a signal ends the loop before SDL is called again.
    if (quit_signal_came()) return StepEnd::quit;
    Result<Pump> pumped = pump_events(platform, run.problem);
    if (!pumped) return fail(pumped.error());
    if (*pumped == Pump::quit) return StepEnd::quit;

    const MailboxItem item = take_mailbox(platform.mailbox);
    if (item.kind == MailboxKind::failed) play.message = drop_the_file_notice();
    else if (item.kind == MailboxKind::path) open_imported(loop, item.path_text());

    const bool fullscreen = (SDL_GetWindowFlags(platform.window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (fullscreen != play.settings.fullscreen) {
        play.settings.fullscreen = fullscreen;
        play.saved_settings.fullscreen = fullscreen;
        play.settings_changed = true;
    }

    const uint32_t due = count_due_steps(loop.pacer, SDL_GetTicksNS());
    for (uint32_t i = 0; i < due; ++i) {
        Result<StepEnd> step = run_step(loop, i == 0);
        if (!step || *step == StepEnd::quit) return step;
        if (quit_signal_came()) return StepEnd::quit;
    }
    if (due > 0) {
        loop.pacer.rate = rate_for_speed(play.settings.speed);
        platform.escape = false;
        platform.captured = Captured{};
    }

    const draw::Blend blend = run.blend ? draw::Blend{.snapshot = loop.snapshot.get(),
                                                      .fraction = get_blend_fraction(loop.pacer.leftover),
                                                      .on = true}
                                        : draw::no_blend;
    draw::draw_frame(play, run.frame, blend);
    if (Status s = present_frame(platform, run.frame, run.problem); !s) return fail(s.error());
    return StepEnd::go_on;
}

// The game from its first update until the player quits (success) or an error ends it.
Status play_until_quit(Loop& loop) {
    WindowRun& run = loop.run;
    loop.pacer = Pacer{SDL_GetTicksNS(), 0, rate_for_speed(run.play.settings.speed)};
    loop.snapshot = std::make_unique<draw::Snapshot>(draw::snapshot_game(game_of(loop), run.pack));
    // A little silence first, so the sound does not run dry before the queue has filled.
    loop.audio.fill(0.0f);
    if (!SDL_PutAudioStreamData(loop.platform.audio, loop.audio.data(), static_cast<int>(audio_queue_low * sizeof(float))))
        return sdl_failure(run.problem);
    for (;;) {
        Result<StepEnd> pass = run_pass(loop);
        if (!pass) return fail(pass.error());
        if (*pass == StepEnd::quit) return {};
    }
}

// A quit asked before the window opened: the run ends as a quit does, with nothing begun
// (no level started, no window): settings.zon is written when it is missing.
Status quit_before_the_window(WindowGame& game) {
    if (game.saves.use == FolderUse::none) return {};
    const Settings& saved = game.start.saved ? *game.start.saved : game.start.settings;
    bool settings_changed = false, progress_changed = false;
    if (!write_saves_at_end(game.saves, saved, settings_changed, game.progress, progress_changed,
                            ContinuePoint::as_read, {}, game.problem))
        return stop_reported(game.problem, Error::CannotWrite);
    return {};
}

}

Status run_window_loop(WindowGame& game) {
    // What the run kept before the window opens goes out now, not after the first update;
    // from then on a second quit signal ends the process at once.
    show_warnings(game.problem);
    let_second_quit_signal_end();
    if (quit_signal_came()) return quit_before_the_window(game);

    // The open-file dialog reports on a thread of SDL's own, possibly after the loop has
    // ended: its mailbox lives as long as the process. A run has one window loop.
    static Platform platform_of_the_run;
    Platform* platform = &platform_of_the_run;
    play::PlayStart& start = game.start;
    const WindowStart window{.view_width = play::view_width(start.settings, start.players),
                             .scale = start.settings.scale,
                             .fullscreen = start.settings.fullscreen};
    if (Status s = start_platform(*platform, window, game.problem); !s) return s;
    platform->bindings = start.bindings;
    start.max_scale = find_max_scale(platform->window, platform->view_width);
    // The window opened at no more than the display holds; the saved scale stays the
    // player's choice.
    start.settings.scale = std::clamp<uint8_t>(start.settings.scale, 1, start.max_scale);
    const auto play = std::make_unique<play::Play>(play::init_play(game.pack, game.game, game.progress, std::move(start)));
    take_start(*play, game.start_point);

    WindowRun run{game.pack, game.saves, game.progress, *play, game.frame, game.problem, game.data, game.blend};
    Loop loop{.run = run, .platform = *platform, .synth = pack::synth_for_pack(run.pack)};
    if (Status s = set_volume(platform->audio, play->settings.volume, run.problem); !s) {
        stop_platform(*platform);
        return s;
    }
    // The window game's own catch: memory that runs out in it ends it as any failure does,
    // with the user's files written and SDL stopped.
    return shut_down(loop, catching_out_of_memory([&] { return play_until_quit(loop); }));
}

}
