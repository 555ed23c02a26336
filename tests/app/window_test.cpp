// The window shell in process: events, the dialog's callback, window scales, and, on a
// (virtual) display, the view and a virtual gamepad driving player one.
#include "app/window/window_events.hpp"
#include "app/window/platform.hpp"
#include "app/window/window_loop.hpp"
#include "game/game.hpp"
#include "pack/pack.hpp"
#include "builtin_pack.hpp"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace vorlanth {
namespace {

using testing::builtin_pack;

// A key press with every field except the scancode and the repeat flag left zero, so the
// expectations rest on the physical key and not on a keycode, a modifier or a window.
SDL_Event key_event(SDL_Scancode scancode, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_EVENT_KEY_DOWN;
    e.key.scancode = scancode;
    e.key.repeat = repeat;
    return e;
}

// SDL_Event is a union, so the id has to be written through the member that belongs to the type:
// gdevice for a pad added or removed, gbutton for a press or release. The button argument is
// ignored for the first two.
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
        // Compared only where captured is true; in the other rows the 0 is a filler.
        uint8_t code;
    };
    // The codes pin the order of the key table: A is entry 0, Return 36 and Right Alt 118, so
    // moving an entry of the table fails here.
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
        // Each case gets a Platform of its own, so an escape or a capture left by one row can't
        // satisfy or spoil the next.
        auto platform = std::make_unique<Platform>();
        Problem problem;
        Result<Pump> r = handle_event(*platform, c.event, problem);
        // Checked before the result is dereferenced below; a failure ends the whole table, not
        // only this row.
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

// One Platform carries its state through the whole sequence, so the order of the steps matters:
// pad 7 is added, pressed, released, tilted and removed, and later checks build on what earlier
// events left.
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
    // One press has two effects: bit 6 of held is set, giving 64, and the same button is captured
    // with pad true and code 6.
    ASSERT_TRUE(handle_event(*platform, pad_event(SDL_EVENT_GAMEPAD_BUTTON_DOWN, 7, 6), problem));
    EXPECT_EQ(platform->pads.pads[0].held, 1u << 6);
    EXPECT_TRUE(platform->captured.present && platform->captured.pad && platform->captured.code == 6);
    // Emptied by hand, or the capture of button 6 would still be present and hide whether button
    // 21 made one.
    platform->captured = {};
    ASSERT_TRUE(handle_event(*platform, pad_event(SDL_EVENT_GAMEPAD_BUTTON_DOWN, 7, 21), problem));  // no such button
    EXPECT_FALSE(platform->captured.present);
    EXPECT_EQ(platform->pads.pads[0].held, 1u << 6);
    // An unlisted pad's press is captured but changes no pad.
    ASSERT_TRUE(handle_event(*platform, pad_event(SDL_EVENT_GAMEPAD_BUTTON_DOWN, 9, 0), problem));
    // The capture was empty before this press, so it can only come from pad 9, while held of the
    // listed pad stays at 64.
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
    // The raw axis value is stored as it came, with no dead zone or scaling applied at this stage;
    // negative y is up in SDL.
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
    // The mailbox is taken only after both drops, so a second drop that replaced the first would
    // show here.
    EXPECT_EQ(take_mailbox(platform->mailbox).path_text(), "/roms/first.nes");
}

// Calls the callback directly, with no dialog open. SDL passes a null list for an error and a list
// whose first entry is null for a cancel, and the two must stay apart as failed and nothing. Each
// outcome is taken before the next store, so none is left waiting to decide a later check.
TEST(Events, TheDialogsChoiceGoesToTheMailbox) {
    FileMailbox box;
    const char* cancelled[] = {nullptr};
    store_dialog_choice(&box, cancelled, 0);
    EXPECT_EQ(take_mailbox(box).kind, MailboxKind::nothing);
    store_dialog_choice(&box, nullptr, 0);
    EXPECT_EQ(take_mailbox(box).kind, MailboxKind::failed);
    // A path of 4097 characters is dropped whole: it ends as nothing, like a cancel, neither cut
    // short nor reported as failed.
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
    // The expected scale is the smaller of width / view and height / 240 in whole numbers, held to
    // 1 through 16. For 1920 x 1040 and a view of 256 that is 7 and 4, so 4; a width of 511 holds
    // only one view of 256, and 10000 x 10000 would give 39 but stops at 16.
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
    // The saved scale is lowered to what fits: for a view of 512 on 1280 x 1024, 1280 / 512 is 2
    // and 1024 / 240 is 4, so 3 becomes 2. A smaller saved scale is kept, and a saved 0 is raised
    // to 1.
    const Case cases[] = {
        {3, 1280, 1024, 512, 2}, {3, 1920, 1040, 256, 3}, {8, 1920, 1040, 256, 4}, {2, 200, 200, 256, 1},
        {0, 1920, 1040, 256, 1}, {3, 0, 0, 512, 3},   // no bounds to go by: as saved
    };
    // The saved scale is printed through int, since a uint8_t would be streamed as a character.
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
    // Each coordinate is the usable edge plus half the room left over. On the second display x is
    // 1920 + (1280 - 768) / 2 = 2176 and y is 30 + (994 - 720) / 2 = 167. Where the room would be
    // negative, the edge itself is used.
    const Case cases[] = {
        {{0, 0, 1280, 1024}, 1024, 480, {128, 272}},
        {{1920, 30, 1280, 994}, 768, 720, {2176, 167}},   // a second display, a panel on top
        {{0, 0, 1280, 1024}, 1536, 720, {0, 152}},        // wider than the display: its left edge
        {{0, 0, 1280, 1024}, 1280, 1024, {0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(centred_window(c.usable, c.w, c.h), c.at) << c.w << "x" << c.h;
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
    // GoogleTest runs this even after SetUp skipped or failed, so the window may never have been
    // made.
    void TearDown() override {
        if (platform->window != nullptr) stop_platform(*platform);
    }
    // Several passes, because an event may not be queued yet in the first one. A quit arriving in
    // any pass is a failure.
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
    // The cases run on one window, so each has to replace the view of the one before. The classic
    // case carries a wide of 426 that must not count, and its scale of 16 is more than most
    // displays hold.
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
        // A resize may be applied later by the window system, so this waits for it before the size
        // is read. A false result means the wait timed out; it is let pass, and the size checks
        // below decide.
        ASSERT_TRUE(SDL_SyncWindow(platform->window) || true);
        ASSERT_TRUE(SDL_GetWindowSize(platform->window, &ww, &wh));
        EXPECT_EQ(ww, static_cast<int>(c.width) * play.settings.scale);
        EXPECT_EQ(wh, 240 * play.settings.scale);
    }
    draw::FrameBuffer frame;
    // Matches the view of the last case above, so it has to change along with that case.
    frame.width = 300;
    EXPECT_TRUE(present_frame(*platform, frame, problem));
}

TEST_F(OnDisplay, AVirtualGamepadDrivesPlayerOne) {
    SDL_VirtualJoystickDesc desc;
    // Clears the description and records its size for SDL, so it has to come before the fields are
    // filled in.
    SDL_INIT_INTERFACE(&desc);
    desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    // With the full counts of axes and buttons, the gamepad enum values can serve as the
    // joystick's own indexes in the calls below.
    desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
    desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
    desc.name = "vorlanth test pad";
    const SDL_JoystickID id = SDL_AttachVirtualJoystick(&desc);
    ASSERT_NE(id, 0u) << SDL_GetError();
    SDL_Joystick* joystick = SDL_OpenJoystick(id);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    // The pad is attached after the platform has started, so it is listed only once its added
    // event is handled here.
    pump();
    ASSERT_EQ(platform->pads.count, 1u);
    EXPECT_FALSE(platform->pads.pads[0].serves_player_two);

    // SDL applies a virtual button or axis value at its next joystick update, so nothing can be
    // read before the pump that follows.
    ASSERT_TRUE(SDL_SetJoystickVirtualButton(joystick, SDL_GAMEPAD_BUTTON_SOUTH, true));
    ASSERT_TRUE(SDL_SetJoystickVirtualAxis(joystick, SDL_GAMEPAD_AXIS_LEFTX, 32767));
    pump();
    EXPECT_EQ(read_buttons(*platform, 1), button_jump | button_right);
    EXPECT_EQ(read_buttons(*platform, 2), button_jump | button_right);  // the pad serves player one
    EXPECT_TRUE(platform->captured.present && platform->captured.pad && platform->captured.code == 0);

    ASSERT_TRUE(SDL_SetJoystickVirtualButton(joystick, SDL_GAMEPAD_BUTTON_SOUTH, false));
    ASSERT_TRUE(SDL_SetJoystickVirtualAxis(joystick, SDL_GAMEPAD_AXIS_LEFTX, 0));
    pump();
    // Both inputs have to be let go for this to be 0; a press that stayed latched would show.
    EXPECT_EQ(read_buttons(*platform, 1), 0);

    // The test's own handle is closed before the device is detached, and the last pump delivers
    // the removal that empties the list.
    SDL_CloseJoystick(joystick);
    ASSERT_TRUE(SDL_DetachVirtualJoystick(id));
    pump();
    EXPECT_EQ(platform->pads.count, 0u);
}

}
}
