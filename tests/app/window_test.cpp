// The window shell in process: events, the dialog's callback, window scales, importing a
// pack from the window and rebuilding play on it, and, on a (virtual) display, the view
// and a virtual gamepad driving player one.
#include "app/window_events.hpp"
#include "app/platform.hpp"
#include "app/window_loop.hpp"
#include "app/one_area_pack.hpp"
#include "base/failing_new.hpp"
#include "game/game.hpp"
#include "pack/load.hpp"
#include "import/import.hpp"
#include "pack/pack.hpp"
#include "builtin_pack.hpp"
#include "temp_folder.hpp"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

namespace vorlanth {
namespace {

using testing::TempFolder;

SDL_Event key_event(SDL_Scancode scancode, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_EVENT_KEY_DOWN;
    e.key.scancode = scancode;
    e.key.repeat = repeat;
    return e;
}

SDL_Event pad_event(SDL_EventType type, SDL_JoystickID id, uint8_t button = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_EVENT_GAMEPAD_ADDED || type == SDL_EVENT_GAMEPAD_REMOVED) e.gdevice.which = id;
    else {
        e.gbutton.which = id;
        e.gbutton.button = button;
    }
    return e;
}

TEST(Events, KeysEscapeAndCapture) {
    struct Case {
        const char* what;
        SDL_Event event;
        bool escape;
        bool captured;
        uint8_t code;
    };
    const Case cases[] = {
        {"Escape sets its flag and is never captured", key_event(SDL_SCANCODE_ESCAPE), true, false, 0},
        {"a key of the table is captured by its index", key_event(SDL_SCANCODE_A), false, true, 0},
        {"Return", key_event(SDL_SCANCODE_RETURN), false, true, 36},
        {"Right Alt", key_event(SDL_SCANCODE_RALT), false, true, 118},
        {"a repeat counts for nothing", key_event(SDL_SCANCODE_A, true), false, false, 0},
        {"a held Escape's repeats too", key_event(SDL_SCANCODE_ESCAPE, true), false, false, 0},
        {"a key outside the table", key_event(SDL_SCANCODE_NONUSHASH), false, false, 0},
    };
    for (const Case& c : cases) {
        auto platform = std::make_unique<Platform>();
        Problem problem;
        Result<Pump> r = handle_event(*platform, c.event, problem);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(*r, Pump::keep_running) << c.what;
        EXPECT_EQ(platform->escape, c.escape) << c.what;
        EXPECT_EQ(platform->captured.present, c.captured) << c.what;
        if (c.captured) {
            EXPECT_FALSE(platform->captured.pad) << c.what;
            EXPECT_EQ(platform->captured.code, c.code) << c.what;
        }
    }
}

TEST(Events, QuitGamepadsAndDrops) {
    auto platform = std::make_unique<Platform>();
    Problem problem;
    SDL_Event quit{};
    quit.type = SDL_EVENT_QUIT;
    EXPECT_EQ(*handle_event(*platform, quit, problem), Pump::quit);

    // A pad is listed by its added event; its buttons and stick follow its events.
    ASSERT_TRUE(handle_event(*platform, pad_event(SDL_EVENT_GAMEPAD_ADDED, 7), problem));
    ASSERT_TRUE(handle_event(*platform, pad_event(SDL_EVENT_GAMEPAD_ADDED, 7), problem));  // listed once
    ASSERT_EQ(platform->pads.count, 1u);
    ASSERT_TRUE(handle_event(*platform, pad_event(SDL_EVENT_GAMEPAD_BUTTON_DOWN, 7, 6), problem));
    EXPECT_EQ(platform->pads.pads[0].held, 1u << 6);
    EXPECT_TRUE(platform->captured.present && platform->captured.pad && platform->captured.code == 6);
    platform->captured = {};
    ASSERT_TRUE(handle_event(*platform, pad_event(SDL_EVENT_GAMEPAD_BUTTON_DOWN, 7, 21), problem));  // no such button
    EXPECT_FALSE(platform->captured.present);
    EXPECT_EQ(platform->pads.pads[0].held, 1u << 6);
    // An unlisted pad's press is captured but changes no pad.
    ASSERT_TRUE(handle_event(*platform, pad_event(SDL_EVENT_GAMEPAD_BUTTON_DOWN, 9, 0), problem));
    EXPECT_TRUE(platform->captured.present);
    EXPECT_EQ(platform->pads.pads[0].held, 1u << 6);
    ASSERT_TRUE(handle_event(*platform, pad_event(SDL_EVENT_GAMEPAD_BUTTON_UP, 7, 6), problem));
    EXPECT_EQ(platform->pads.pads[0].held, 0u);
    SDL_Event axis{};
    axis.type = SDL_EVENT_GAMEPAD_AXIS_MOTION;
    axis.gaxis.which = 7;
    axis.gaxis.axis = SDL_GAMEPAD_AXIS_LEFTY;
    axis.gaxis.value = -20000;
    ASSERT_TRUE(handle_event(*platform, axis, problem));
    EXPECT_EQ(platform->pads.pads[0].stick_y, -20000);
    ASSERT_TRUE(handle_event(*platform, pad_event(SDL_EVENT_GAMEPAD_REMOVED, 7), problem));
    EXPECT_EQ(platform->pads.count, 0u);

    // Two files dropped in one pass: the first waits in the mailbox, the second is ignored.
    char first[] = "/roms/first.nes", second[] = "/roms/second.nes";
    SDL_Event drop{};
    drop.type = SDL_EVENT_DROP_FILE;
    drop.drop.data = first;
    ASSERT_TRUE(handle_event(*platform, drop, problem));
    drop.drop.data = second;
    ASSERT_TRUE(handle_event(*platform, drop, problem));
    EXPECT_EQ(take_mailbox(platform->mailbox).path_text(), "/roms/first.nes");
}

TEST(Events, TheDialogsChoiceGoesToTheMailbox) {
    FileMailbox box;
    const char* cancelled[] = {nullptr};
    store_dialog_choice(&box, cancelled, 0);
    EXPECT_EQ(take_mailbox(box).kind, MailboxKind::nothing);
    store_dialog_choice(&box, nullptr, 0);
    EXPECT_EQ(take_mailbox(box).kind, MailboxKind::failed);
    const std::string too_long(4097, 'x');
    const char* long_list[] = {too_long.c_str(), nullptr};
    store_dialog_choice(&box, long_list, 0);
    EXPECT_EQ(take_mailbox(box).kind, MailboxKind::nothing);
    const char* chosen[] = {"/roms/game.nes", "/roms/other.nes", nullptr};
    store_dialog_choice(&box, chosen, 0);
    EXPECT_EQ(take_mailbox(box).path_text(), "/roms/game.nes");
}

TEST(Window, LargestScaleThatFitsTheDisplay) {
    struct Case {
        int64_t width, height;
        uint64_t view;
        uint8_t scale;
    };
    const Case cases[] = {
        {1920, 1040, 256, 4}, {1920, 1040, 560, 3}, {200, 200, 256, 1}, {0, 0, 256, 1},
        {10000, 10000, 256, 16}, {511, 10000, 256, 1}, {512, 480, 256, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scale_for_bounds(c.width, c.height, c.view), c.scale) << c.width << "x" << c.height << " " << c.view;
}

// The window opens at the saved scale only when the display holds it: saved with scale 3
// and width 512 it opened 1536 x 720 on a display of 1280 x 1024, off the screen.
TEST(Window, TheScaleAWindowOpensAt) {
    struct Case {
        uint8_t saved;
        int64_t width, height;
        uint64_t view;
        uint8_t scale;
    };
    const Case cases[] = {
        {3, 1280, 1024, 512, 2}, {3, 1920, 1040, 256, 3}, {8, 1920, 1040, 256, 4}, {2, 200, 200, 256, 1},
        {0, 1920, 1040, 256, 1}, {3, 0, 0, 512, 3},   // no bounds to go by: as saved
    };
    for (const Case& c : cases)
        EXPECT_EQ(start_scale(c.saved, c.width, c.height, c.view), c.scale)
            << int(c.saved) << " on " << c.width << "x" << c.height << " " << c.view;
}

TEST(Window, AGrownWindowStandsCentredInTheUsableBounds) {
    struct Case {
        Box usable;
        int64_t w, h;
        Point at;
    };
    const Case cases[] = {
        {{0, 0, 1280, 1024}, 1024, 480, {128, 272}},
        {{1920, 30, 1280, 994}, 768, 720, {2176, 167}},   // a second display, a panel on top
        {{0, 0, 1280, 1024}, 1536, 720, {0, 152}},        // wider than the display: its left edge
        {{0, 0, 1280, 1024}, 1280, 1024, {0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(centred_window(c.usable, c.w, c.h), c.at) << c.w << "x" << c.h;
}

using testing::builtin_pack;

// Importers standing in for the ROM importer.
Result<import::Imported> import_copy_of_builtin(std::string_view data, std::string_view, Problem*) {
    const std::filesystem::path folder = std::filesystem::path(data) / "packs" / "copy";
    std::filesystem::create_directories(folder);
    for (const builtin::Member& m : builtin::members())
        std::ofstream(folder / std::string(m.name), std::ios::binary)
            .write(reinterpret_cast<const char*>(m.bytes.data()), static_cast<std::streamsize>(m.bytes.size()));
    return import::Imported{folder.string(), std::nullopt};
}
// As import_copy_of_builtin, with the old folder of the pack left beside it.
Result<import::Imported> import_leaving_the_old_folder(std::string_view data, std::string_view rom, Problem* problem) {
    Result<import::Imported> imported = import_copy_of_builtin(data, rom, problem);
    imported->old_pack_left = import::OldPackLeft{"packs/.import-0123456789abcdef", Error::AccessDenied};
    return imported;
}
Result<import::Imported> import_broken(std::string_view data, std::string_view, Problem*) {
    const std::filesystem::path folder = std::filesystem::path(data) / "packs" / "broken";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "pack.zon") << ".{ .name = ";
    return import::Imported{folder.string(), std::nullopt};
}
Result<import::Imported> import_missing(std::string_view data, std::string_view, Problem*) {
    return import::Imported{(std::filesystem::path(data) / "packs" / "gone").string(), std::nullopt};
}
Result<import::Imported> import_refused(std::string_view, std::string_view, Problem*) {
    return fail(Error::NotSupported);
}
// A write that failed, and the old pack folder that could not be put back.
constexpr std::string_view kept_aside_line =
    "vorlanth: packs/game could not be put back; its old pack is kept as packs/.import-0123456789abcdef\n";
Result<import::Imported> import_keeping_the_old_pack_aside(std::string_view, std::string_view, Problem* problem) {
    problem->text = "InputOutput";
    problem->set = true;
    warn(*problem, kept_aside_line);
    return fail(Error::CannotWrite);
}

// A pack that does not load leaves its failure line for standard error, since the screen
// has no room for the loader's reason.
TEST(ImportFromTheWindow, AllOrNothing) {
    struct Case {
        const char* what;
        ImportRom importer;
        bool data_folder;
        Error error;
        std::string warning_start;
    };
    const Case cases[] = {
        {"no data folder", import_copy_of_builtin, false, Error::NoData, ""},
        {"the importer's own error", import_refused, true, Error::NotSupported, ""},
        {"a folder that cannot be opened", import_missing, true, Error::CannotWrite, ""},
        {"a pack that does not load", import_broken, true, Error::BrokenPack,
         "vorlanth: cannot import game.nes: the imported pack is broken: pack.zon: 1:"},
        // Where the old pack is follows the failure.
        {"an old pack that could not be put back", import_keeping_the_old_pack_aside, true, Error::CannotWrite,
         "vorlanth: cannot import game.nes: cannot write the pack: InputOutput\n" + std::string(kept_aside_line)},
    };
    for (const Case& c : cases) {
        TempFolder t;
        pack::Pack pack = builtin_pack();
        pack.name = "the old pack";
        Saves saves;
        saves.progress_path = "saves/builtin.zon";
        Progress progress;
        progress.at = 3;
        const std::optional<std::string> data = c.data_folder ? std::optional(t.path.string()) : std::nullopt;
        Problem problem;
        Status s = import_and_open_pack(data, "game.nes", pack, saves, progress, c.importer, problem);
        ASSERT_FALSE(s) << c.what;
        EXPECT_TRUE(problem.warnings.starts_with(c.warning_start)) << c.what << ": " << problem.warnings;
        EXPECT_EQ(problem.warnings.empty(), c.warning_start.empty()) << c.what;
        EXPECT_EQ(s.error(), c.error) << c.what;
        EXPECT_EQ(pack.name, "the old pack") << c.what;
        EXPECT_EQ(saves.progress_path, "saves/builtin.zon") << c.what;
        EXPECT_EQ(progress.at, 3) << c.what;
    }
}

TEST(ImportFromTheWindow, TheNewPackWithItsSavesAndProgress) {
    TempFolder t;
    t.write("saves/packs/copy.zon", ".{ .at = 2, .at_expert = false, .beaten = true, .levels = .{}, .expert_levels = .{} }\n");
    pack::Pack pack = builtin_pack();
    pack.name = "the old pack";
    Saves saves;
    Progress progress;
    Problem problem;
    ASSERT_TRUE(import_and_open_pack(t.path.string(), "game.nes", pack, saves, progress, import_copy_of_builtin, problem));
    EXPECT_EQ(problem.warnings, "");
    EXPECT_NE(pack.name, "the old pack");
    EXPECT_NE(saves.use, FolderUse::none);
    EXPECT_EQ(saves.progress_path, "saves/packs/copy.zon");
    EXPECT_EQ(progress.at, 2);
    EXPECT_TRUE(progress.beaten);
    EXPECT_EQ(progress.levels.size(), pack.levels.size());

    // An old folder that could not be removed: the new pack plays, and standard error says
    // which folder is left.
    Problem left;
    ASSERT_TRUE(import_and_open_pack(t.path.string(), "game.nes", pack, saves, progress, import_leaving_the_old_folder,
                                     left));
    EXPECT_EQ(left.warnings, "vorlanth: cannot remove the old pack packs/.import-0123456789abcdef: AccessDenied\n");
}

// The pack folder "pack" that the test wrote in the data folder, as the importer leaves one.
Result<import::Imported> import_written(std::string_view data, std::string_view, Problem*) {
    return import::Imported{(std::filesystem::path(data) / "pack").string(), std::nullopt};
}

// Memory that runs out at any one allocation of opening an imported pack, as the window
// runs it (under its catch): OutOfMemory, whose reason the screen shows ("out of memory"),
// never a pack that is broken; the old pack, saves and progress stay.
TEST(ImportFromTheWindow, MemoryThatRunsOutIsNoBrokenPack) {
    TempFolder t;
    testing::write_one_area_pack(t, "Small");
    std::string rows;
    for (int r = 0; r < 15; ++r) rows += std::string("        \"") + (r >= 13 ? "01" : "00") + "0000\",\n";
    t.write("pack/area-0.zon", ".{\n    .backdrop = 0x5C94FC,\n    .palettes = .{ .{ 0, 0x111111 } },\n"
                               "    .start = .{ .x = 8, .y = 176 },\n    .rows = .{\n" + rows + "    },\n}\n");
    const std::string data = t.path.string();
    for (long fail_at = 1;; ++fail_at) {
        std::filesystem::remove_all(t.path / "saves");
        pack::Pack pack = builtin_pack();
        pack.name = "the old pack";
        Saves saves;
        saves.progress_path = "saves/builtin.zon";
        Progress progress;
        progress.at = 3;
        Problem problem;
        testing::failing_new = {.armed = true, .count = 0, .fail_at = fail_at};
        const Status s = catching_out_of_memory([&] {
            return import_and_open_pack(data, "game.nes", pack, saves, progress, import_written, problem);
        });
        const bool cut_short = testing::failing_new.count >= fail_at;
        testing::failing_new.armed = false;
        const std::string at = "allocation " + std::to_string(fail_at) + ": " + problem.warnings;
        if (!cut_short) {
            ASSERT_TRUE(s) << at;
            EXPECT_EQ(pack.name, "Small");
            break;
        }
        EXPECT_EQ(problem.warnings.find("broken"), std::string::npos) << at;
        if (s) continue;  // a step that goes on without what it could not make
        EXPECT_EQ(s.error(), Error::OutOfMemory) << at;
        EXPECT_EQ(import::describe_import_error(s.error()), "out of memory") << at;
        EXPECT_EQ(pack.name, "the old pack") << at;
        EXPECT_EQ(saves.progress_path, "saves/builtin.zon") << at;
        EXPECT_EQ(progress.at, 3) << at;
    }
}

// A new pack from the window keeps the data folder's lock on a second handle of the open
// folder, which outlives the first: a copy that wrote goes on writing and keeps the lock. A
// second copy imports nothing into the folder the first holds, and says so.
TEST(ImportFromTheWindow, TheDataFoldersLockGoesOnWithTheNewPack) {
    TempFolder t;
    pack::Pack pack = builtin_pack();
    Progress progress;
    Problem kept;
    Saves first = open_saves(t.path.string(), std::nullopt, kept);
    Saves second = open_saves(t.path.string(), std::nullopt, kept);
    ASSERT_EQ(first.use, FolderUse::writes);
    ASSERT_EQ(second.use, FolderUse::reads_only);
    ASSERT_TRUE(import_and_open_pack(t.path.string(), "game.nes", pack, first, progress, import_copy_of_builtin, kept));
    EXPECT_EQ(first.progress_path, "saves/packs/copy.zon");
    EXPECT_EQ(first.use, FolderUse::writes);
    EXPECT_EQ(withheld_notice(first, Withheld::saved), "");

    std::filesystem::remove_all(t.path / "packs");
    Problem refused;
    EXPECT_EQ(import_and_open_pack(t.path.string(), "game.nes", pack, second, progress, import_copy_of_builtin, refused),
              fail(Error::CannotWrite));
    EXPECT_EQ(refused.warnings, "vorlanth: another copy of the game uses " + t.path.string() + "; nothing is imported\n");
    EXPECT_FALSE(std::filesystem::exists(t.path / "packs")) << "nothing is imported";
    EXPECT_EQ(second.progress_path, "saves/builtin.zon");
    EXPECT_EQ(withheld_notice(second, Withheld::imported), "another copy of the game is running. nothing is imported.");
    Problem problem;
    EXPECT_EQ(open_saves(t.path.string(), std::nullopt, problem).use, FolderUse::reads_only) << "the first copy holds the lock still";
}

TEST(ImportFromTheWindow, RebuiltPlayKeepsWhatTheWindowOwns) {
    pack::Pack pack = builtin_pack();
    auto game = std::make_unique<game::Game>();
    Progress progress;
    progress.levels.resize(pack.levels.size());
    progress.expert_levels.resize(pack.levels.size());
    Settings run_settings;
    run_settings.speed = 75;
    play::Play old = play::init_play(pack, *game, progress, {.settings = run_settings});
    old.saved_settings.volume = 40;
    old.bindings[1] = old.bindings[0];
    old.max_scale = 5;
    old.window_options = false;
    old.players = 2;
    old.menu.screen = play::MenuScreen::controls;
    old.menu.cursor = 3;
    old.message = "a notice";

    Progress new_progress = progress;
    const play::Play play = rebuild_play(old, pack, new_progress, "the new notice");
    EXPECT_EQ(play.settings.speed, 75);
    EXPECT_EQ(play.saved_settings.volume, 40);
    EXPECT_EQ(play.bindings[1], old.bindings[0]);
    EXPECT_EQ(play.max_scale, 5);
    EXPECT_FALSE(play.window_options);
    EXPECT_EQ(play.players, 2);
    EXPECT_EQ(game->player_count, 2) << "the Game takes the players with the Play";
    EXPECT_EQ(game->view_width, 426) << "the settings' wide view for two players";
    EXPECT_EQ(play.game, game.get());
    EXPECT_EQ(play.progress, &new_progress);
    EXPECT_EQ(play.menu.screen, play::MenuScreen::title);
    EXPECT_EQ(play.menu.cursor, 0);
    EXPECT_EQ(play.message, "the new notice") << "not the old Play's";
    EXPECT_TRUE(play.menu.open);
}

// A window on the display; skipped without one.
struct OnDisplay : ::testing::Test {
    std::unique_ptr<Platform> platform = std::make_unique<Platform>();
    Problem problem;  // SDL's reason for a failing call
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: needs an X server (run under xvfb-run)";
        const WindowStart classic{.view_width = 256, .scale = 1, .fullscreen = false};
        ASSERT_TRUE(start_platform(*platform, classic, problem)) << problem.warnings;
    }
    void TearDown() override {
        if (platform->window != nullptr) stop_platform(*platform);
    }
    void pump() {
        for (int i = 0; i < 5; ++i) ASSERT_EQ(*pump_events(*platform, problem), Pump::keep_running);
    }
};

TEST_F(OnDisplay, TheViewFollowsThePlaysSettings) {
    pack::Pack pack = builtin_pack();
    auto game = std::make_unique<game::Game>();
    Progress progress;
    play::Play play = play::init_play(pack, *game, progress, {});
    struct Case {
        View view;
        uint16_t wide;
        uint8_t scale;
        uint64_t width;
    };
    for (const Case& c : {Case{View::wide, 560, 2, 560}, Case{View::classic, 426, 16, 256}, Case{View::wide, 300, 1, 300}}) {
        play.settings.view = c.view;
        play.settings.wide = c.wide;
        play.settings.scale = c.scale;
        ASSERT_TRUE(apply_view(*platform, play, problem)) << c.width;
        EXPECT_EQ(platform->view_width, c.width);
        float w = 0, h = 0;
        ASSERT_TRUE(SDL_GetTextureSize(platform->texture, &w, &h));
        EXPECT_EQ(w, static_cast<float>(c.width));
        EXPECT_EQ(h, 240.0f);
        // The scale is held to what the display allows, and the window is that many views.
        EXPECT_EQ(play.max_scale, find_max_scale(platform->window, c.width));
        EXPECT_EQ(play.settings.scale, std::min(c.scale, play.max_scale));
        int ww = 0, wh = 0;
        ASSERT_TRUE(SDL_SyncWindow(platform->window) || true);
        ASSERT_TRUE(SDL_GetWindowSize(platform->window, &ww, &wh));
        EXPECT_EQ(ww, static_cast<int>(c.width) * play.settings.scale);
        EXPECT_EQ(wh, 240 * play.settings.scale);
    }
    draw::FrameBuffer frame;
    frame.width = 300;
    EXPECT_TRUE(present_frame(*platform, frame, problem));
}

TEST_F(OnDisplay, AVirtualGamepadDrivesPlayerOne) {
    SDL_VirtualJoystickDesc desc;
    SDL_INIT_INTERFACE(&desc);
    desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
    desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
    desc.name = "vorlanth test pad";
    const SDL_JoystickID id = SDL_AttachVirtualJoystick(&desc);
    ASSERT_NE(id, 0u) << SDL_GetError();
    SDL_Joystick* joystick = SDL_OpenJoystick(id);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    pump();
    ASSERT_EQ(platform->pads.count, 1u);
    EXPECT_FALSE(platform->pads.pads[0].serves_player_two);

    ASSERT_TRUE(SDL_SetJoystickVirtualButton(joystick, SDL_GAMEPAD_BUTTON_SOUTH, true));
    ASSERT_TRUE(SDL_SetJoystickVirtualAxis(joystick, SDL_GAMEPAD_AXIS_LEFTX, 32767));
    pump();
    EXPECT_EQ(read_buttons(*platform, 1), button_jump | button_right);
    EXPECT_EQ(read_buttons(*platform, 2), button_jump | button_right);  // the pad serves player one
    EXPECT_TRUE(platform->captured.present && platform->captured.pad && platform->captured.code == 0);

    ASSERT_TRUE(SDL_SetJoystickVirtualButton(joystick, SDL_GAMEPAD_BUTTON_SOUTH, false));
    ASSERT_TRUE(SDL_SetJoystickVirtualAxis(joystick, SDL_GAMEPAD_AXIS_LEFTX, 0));
    pump();
    EXPECT_EQ(read_buttons(*platform, 1), 0);

    SDL_CloseJoystick(joystick);
    ASSERT_TRUE(SDL_DetachVirtualJoystick(id));
    pump();
    EXPECT_EQ(platform->pads.count, 0u);
}

}
}
