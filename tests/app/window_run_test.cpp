// The real program's window on a (virtual) X display: keys sent with xdotool start a level
// and move, a screenshot of the window shows the level, and SIGTERM ends the game with the
// settings and the progress written whole. Skipped without a display, xdotool or xwd. In
// the sanitizer build each game ends with the leak check, the program started as a player
// starts it: a report fails the test by its status and its lines on standard error.
#include "play/settings.hpp"
#include "png_files.hpp"
#include "process.hpp"
#include "temp_folder.hpp"
#include "zon/read.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <map>
#include <set>
#include <thread>

namespace vorlanth {
namespace {

using testing::TempFolder;
namespace stdfs = std::filesystem;

std::string output_of(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

uint32_t big_endian(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
    return v;
}

// The colour most pixels of a picture have (0x00RRGGBB).
uint32_t main_colour(const std::vector<uint32_t>& pixels) {
    std::map<uint32_t, size_t> counts;
    for (uint32_t p : pixels) ++counts[p];
    uint32_t best = 0;
    size_t most = 0;
    for (auto [colour, n] : counts)
        if (n > most) best = colour, most = n;
    return best;
}

// The window's pixels from xwd's dump (a 32-bit TrueColor ZPixmap); empty when it is
// not one.
std::vector<uint32_t> window_pixels(const std::string& window) {
    const std::string dump = output_of("xwd -silent -id " + window + " 2>/dev/null");
    if (dump.size() < 100) return {};
    const uint32_t header = big_endian(dump, 0), width = big_endian(dump, 16), height = big_endian(dump, 20);
    const uint32_t byte_order = big_endian(dump, 28), bits = big_endian(dump, 44), line = big_endian(dump, 48);
    const uint32_t colours = big_endian(dump, 76);
    const size_t start = header + static_cast<size_t>(colours) * 12;
    if (bits != 32 || dump.size() < start + static_cast<size_t>(line) * height) return {};
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const size_t at = start + static_cast<size_t>(y) * line + x * 4;
            uint32_t v = byte_order == 0 ? 0 : big_endian(dump, at);
            if (byte_order == 0)
                for (size_t i = 0; i < 4; ++i) v |= uint32_t{static_cast<uint8_t>(dump[at + i])} << (8 * i);
            pixels.push_back(v & 0xFFFFFF);
        }
    }
    return pixels;
}

// The game's window: the last mapped window of that name of the process (SDL may make its
// window anew when it sets up the renderer, and other tests open windows of that name on
// the same display). Empty when there is none.
std::string find_window(pid_t pid) {
    std::string found = output_of("xdotool search --all --onlyvisible --pid " + std::to_string(pid) +
                                  " --name '^Vorlanth$' 2>/dev/null | tail -n 1");
    while (!found.empty() && found.back() == '\n') found.pop_back();
    return found;
}

// Waits up to `seconds` for the game's window to show mostly `colour`, and gives the window.
std::string wait_for_colour(pid_t pid, uint32_t colour, int seconds) {
    for (int i = 0; i < seconds * 5; ++i) {
        const std::string window = find_window(pid);
        if (!window.empty()) {
            const std::vector<uint32_t> pixels = window_pixels(window);
            if (!pixels.empty() && main_colour(pixels) == colour) return window;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return {};
}

void press(const std::string& key, int milliseconds) {
    std::system(("xdotool keydown " + key).c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    std::system(("xdotool keyup " + key).c_str());
}

// The main colour of a window-less frame of the same pack.
uint32_t frame_colour(const TempFolder& t, const std::string& script, const std::string& name) {
    const stdfs::path shot = t.path / name;
    auto r = testing::run_vorlanth({"--data", (t.path / "tool").string(), "--script", script, "--shot", shot.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::optional<testing::DecodedPng> png = testing::read_png(shot);
    EXPECT_TRUE(png.has_value());
    return png ? main_colour(png->pixels) : 0;
}

struct Game {
    pid_t pid = -1;
    ~Game() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    // The exit status after the signal; -1 when it did not end normally within a minute.
    int stop(int signal = SIGTERM) {
        ::kill(pid, signal);
        for (int i = 0; i < 600; ++i) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -1;
    }
};

// Where the game starts besides: variables set ("NAME=value") and the current folder (as
// the test's where empty).
struct StartIn {
    std::vector<std::string> vars;
    stdfs::path folder;
};

// The game on a data folder, its output in `err`; with `ignored`, that signal ignored from
// the start (as nohup does), every other one with its default action.
Game start_game(const stdfs::path& data, const stdfs::path& err, int ignored = 0, const StartIn& in = {}) {
    Game game;
    game.pid = ::fork();
    if (game.pid == 0) {
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::signal(sig, sig == ignored ? SIG_IGN : SIG_DFL);
        for (const std::string& var : in.vars) {
            const size_t eq = var.find('=');
            ::setenv(var.substr(0, eq).c_str(), var.substr(eq + 1).c_str(), 1);
        }
        if (!in.folder.empty() && ::chdir(in.folder.c_str()) != 0) ::_exit(127);
        const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        // A shell without a runtime folder (CI, root shells): the window must start with
        // nothing on standard error.
        ::unsetenv("XDG_RUNTIME_DIR");
        ::execl(VORLANTH_EXE, VORLANTH_EXE, "--data", data.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return game;
}

bool has_window_tools() { return std::system("command -v xdotool >/dev/null && command -v xwd >/dev/null") == 0; }

TEST(WindowRun, KeysStartALevelAndSigtermSavesEverything) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: needs an X server (run under xvfb-run)";
    if (!has_window_tools()) GTEST_SKIP() << "needs xdotool and xwd (scripts/setup installs them)";
    TempFolder t;
    const uint32_t title = frame_colour(t, "t1", "title.png");
    const uint32_t level = frame_colour(t, "n1", "level.png");
    ASSERT_NE(title, level);

    const stdfs::path data = t.path / "data";
    Game game = start_game(data, t.path / "err.txt");
    std::string window = wait_for_colour(game.pid, title, 60);
    ASSERT_FALSE(window.empty()) << "the title screen: " << testing::read_whole(t.path / "err.txt");
    std::system(("xdotool windowfocus --sync " + window + " 2>/dev/null").c_str());
    press("Return", 300);  // NEW GAME
    window = wait_for_colour(game.pid, level, 60);
    ASSERT_FALSE(window.empty()) << "the level";
    const std::vector<uint32_t> before = window_pixels(window);
    press("Right", 800);
    EXPECT_NE(window_pixels(window), before) << "the player moved";

    EXPECT_EQ(game.stop(), 0) << testing::read_whole(t.path / "err.txt");
    EXPECT_EQ(testing::read_whole(t.path / "err.txt"), "");
    std::vector<zon::Diagnostic> problems;
    Result<Settings> settings = zon::read_text_all<Settings>(testing::read_whole(data / "settings.zon"), problems);
    ASSERT_TRUE(settings) << "settings.zon is whole";
    EXPECT_EQ(settings->speed, 100);
    EXPECT_TRUE(settings->bindings.has_value());
    Result<Progress> progress = zon::read_text_all<Progress>(testing::read_whole(data / "saves" / "builtin.zon"), problems);
    ASSERT_TRUE(progress) << "the progress is whole";
    EXPECT_EQ(progress->at, 0);
    ASSERT_FALSE(progress->levels.empty());
    EXPECT_TRUE(progress->levels[0].reached);
    // Nothing but the files themselves: no temporary file is left behind.
    for (const stdfs::path& folder : {data, data / "saves"})
        for (const auto& entry : stdfs::directory_iterator(folder))
            EXPECT_TRUE(entry.is_directory() || entry.path().extension() == ".zon") << entry.path();
}

// The game started in a folder of its own with every XDG folder relative (or with a relative
// entry, for the lists), as a launcher's slip would set them: neither the game nor a library
// it loads (the graphics driver's shader cache under SDL, say) leaves anything in the current
// folder. The title shown, the renderer has made its shaders.
TEST(WindowRun, RelativeXdgFoldersLeaveNothingInTheCurrentFolder) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: needs an X server (run under xvfb-run)";
    if (!has_window_tools()) GTEST_SKIP() << "needs xdotool and xwd (scripts/setup installs them)";
    TempFolder t;
    const uint32_t title = frame_colour(t, "t1", "title.png");
    const stdfs::path here = t.path / "here";
    stdfs::create_directory(here);
    Game game = start_game(t.path / "data", t.path / "err.txt", 0,
                           {.vars = {"XDG_CACHE_HOME=cache", "XDG_CONFIG_HOME=config", "XDG_DATA_HOME=data",
                                     "XDG_STATE_HOME=state", "XDG_DATA_DIRS=share:/usr/local/share:/usr/share",
                                     "XDG_CONFIG_DIRS=xdg:/etc/xdg"},
                            .folder = here});
    ASSERT_FALSE(wait_for_colour(game.pid, title, 60).empty()) << testing::read_whole(t.path / "err.txt");
    EXPECT_EQ(game.stop(), 0);
    EXPECT_EQ(testing::read_whole(t.path / "err.txt"), "");
    EXPECT_EQ(testing::names_in(here), std::set<std::string>{});
}

// Ctrl-C, SIGTERM and SIGHUP (the terminal the game was started from closed) each end the
// window game as closing it does: status 0, with the new game's level and continue point
// saved. A SIGHUP the game was started to ignore (nohup) stays ignored.
TEST(WindowRun, EachQuitSignalSavesTheNewGame) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: needs an X server (run under xvfb-run)";
    if (!has_window_tools()) GTEST_SKIP() << "needs xdotool and xwd (scripts/setup installs them)";
    TempFolder t;
    const uint32_t title = frame_colour(t, "t1", "title.png");
    const uint32_t level = frame_colour(t, "n1", "level.png");
    const struct Case {
        const char* name;
        int signal;
        int ignored;  // by the game from its start
    } cases[] = {
        {"SIGINT", SIGINT, 0},
        {"SIGTERM", SIGTERM, 0},
        {"SIGHUP", SIGHUP, 0},
        {"SIGHUP under nohup, then SIGTERM", SIGHUP, SIGHUP},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "data" + std::to_string(++run);
        const stdfs::path data = t.path / name, err = t.path / (name + ".err");
        Game game = start_game(data, err, c.ignored);
        std::string window = wait_for_colour(game.pid, title, 60);
        ASSERT_FALSE(window.empty()) << "the title screen: " << testing::read_whole(err);
        std::system(("xdotool windowfocus --sync " + window + " 2>/dev/null").c_str());
        press("Return", 300);  // NEW GAME
        ASSERT_FALSE(wait_for_colour(game.pid, level, 60).empty()) << "the level";
        if (c.ignored == c.signal) {
            ::kill(game.pid, c.signal);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            EXPECT_EQ(::waitpid(game.pid, nullptr, WNOHANG), 0) << "the game goes on";
            EXPECT_EQ(game.stop(SIGTERM), 0) << testing::read_whole(err);
        } else {
            EXPECT_EQ(game.stop(c.signal), 0) << testing::read_whole(err);
        }
        EXPECT_EQ(testing::read_whole(err), "");
        std::vector<zon::Diagnostic> problems;
        Result<Progress> progress = zon::read_text_all<Progress>(testing::read_whole(data / "saves" / "builtin.zon"), problems);
        ASSERT_TRUE(progress) << "the progress is whole";
        EXPECT_EQ(progress->at, 0);
        ASSERT_FALSE(progress->levels.empty());
        EXPECT_TRUE(progress->levels[0].reached);
        EXPECT_TRUE(stdfs::exists(data / "settings.zon"));
    }
}

// A key pressed and let go, then a pause, so that the next press is a press of its own.
void tap(const std::string& key) {
    press(key, 150);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

// Waits up to a minute for the file to hold `text`.
bool wait_for_text(const stdfs::path& file, const std::string& text) {
    for (int i = 0; i < 600; ++i) {
        if (testing::read_whole(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// A run whose last write of settings.zon or of the progress fails ends with status 1 after
// the write's own line (given when the change could not be written, and again at the
// end); a write that failed during the run and succeeds at the end is no failure, and a run
// with nothing to write writes nothing. The failures are folders put in the files' places while the game runs
// (which stop root too).
TEST(WindowRun, AFailedLastSaveEndsWithStatus1) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: needs an X server (run under xvfb-run)";
    if (!has_window_tools()) GTEST_SKIP() << "needs xdotool and xwd (scripts/setup installs them)";
    TempFolder t;
    const uint32_t title = frame_colour(t, "t1", "title.png");
    const uint32_t level = frame_colour(t, "n1", "level.png");
    const struct Case {
        const char* name;
        const char* blocked;    // made a folder while the game runs, on the title screen
        bool start_a_level;     // then a level starts, which is written at once
        bool change_a_setting;  // or a setting changes, which is written at once
        bool freed_before_the_end;
        int status;
        std::string err;
    } cases[] = {
        {"settings.zon", "settings.zon", false, true, false, 1,
         "vorlanth: cannot write settings.zon: IsDir\nvorlanth: cannot write settings.zon: IsDir\n"},
        {"the progress", "saves/builtin.zon", true, false, false, 1,
         "vorlanth: cannot write saves/builtin.zon: IsDir\nvorlanth: cannot write saves/builtin.zon: IsDir\n"},
        {"settings.zon failed during the run only", "settings.zon", false, true, true, 0,
         "vorlanth: cannot write settings.zon: IsDir\n"},
        // Nothing changed: nothing is written at the end, and nothing fails.
        {"settings.zon with nothing to write", "settings.zon", false, false, false, 0, ""},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "data" + std::to_string(++run);
        const stdfs::path data = t.path / name, err = t.path / (name + ".err");
        Game game = start_game(data, err);
        std::string window = wait_for_colour(game.pid, title, 60);
        ASSERT_FALSE(window.empty()) << "the title screen: " << testing::read_whole(err);
        std::system(("xdotool windowfocus --sync " + window + " 2>/dev/null").c_str());
        stdfs::remove(data / c.blocked);
        stdfs::create_directories(data / c.blocked / "in the way");
        const std::string first_line = c.err.substr(0, c.err.find('\n') + 1);
        if (c.start_a_level) {
            tap("Return");  // NEW GAME
            ASSERT_FALSE(wait_for_colour(game.pid, level, 60).empty()) << "the level";
            ASSERT_TRUE(wait_for_text(err, first_line)) << testing::read_whole(err);
        }
        if (c.change_a_setting) {
            // SETTINGS, then VIEW: a change written at once, which fails.
            for (const char* key : {"Down", "Down", "Return", "Right"}) tap(key);
            ASSERT_TRUE(wait_for_text(err, first_line)) << testing::read_whole(err);
        }
        if (c.freed_before_the_end) stdfs::remove_all(data / c.blocked);
        EXPECT_EQ(game.stop(), c.status);
        EXPECT_EQ(testing::read_whole(err), c.err);
        if (c.freed_before_the_end) {
            std::vector<zon::Diagnostic> problems;
            Result<Settings> settings = zon::read_text_all<Settings>(testing::read_whole(data / "settings.zon"), problems);
            ASSERT_TRUE(settings) << "settings.zon is written at the end";
            EXPECT_EQ(settings->view, View::wide);
        }
    }
}

// The frame a window shows, read back at its whole scale (the window holds the view
// centred at a whole multiple); empty when it cannot be read.
std::vector<uint32_t> window_frame(const std::string& window) {
    const std::string geometry = output_of("xdotool getwindowgeometry --shell " + window);
    const auto number_after = [&](const std::string& key) {
        const size_t at = geometry.find(key + "=");
        return at == std::string::npos ? 0 : std::atoi(geometry.c_str() + at + key.size() + 1);
    };
    const int width = number_after("WIDTH"), height = number_after("HEIGHT");
    const int scale = std::min(width / 256, height / 240);
    const std::vector<uint32_t> pixels = window_pixels(window);
    if (scale < 1 || pixels.size() != static_cast<size_t>(width) * height) return {};
    const int left = (width - 256 * scale) / 2, top = (height - 240 * scale) / 2;
    std::vector<uint32_t> frame;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 256; ++x) frame.push_back(pixels[static_cast<size_t>(top + y * scale) * width + left + x * scale]);
    return frame;
}

// A second copy of the game on a data folder says so on the title screen too, below the
// menu, where the first copy's title shows nothing; it writes nothing.
TEST(WindowRun, ASecondCopyShowsThatNothingIsSaved) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: needs an X server (run under xvfb-run)";
    if (!has_window_tools()) GTEST_SKIP() << "needs xdotool and xwd (scripts/setup installs them)";
    TempFolder t;
    const uint32_t title = frame_colour(t, "t1", "title.png");
    const stdfs::path data = t.path / "data";
    // The first copy holds the data folder's lock from its start, before its window opens.
    Game first = start_game(data, t.path / "first.txt");
    const std::string first_window = wait_for_colour(first.pid, title, 60);
    ASSERT_FALSE(first_window.empty()) << "the first copy's title: " << testing::read_whole(t.path / "first.txt");
    // Read before the second window opens over it.
    const std::vector<uint32_t> bare = window_frame(first_window);
    ASSERT_EQ(bare.size(), 256u * 240);
    Game second = start_game(data, t.path / "second.txt");
    const std::string second_window = wait_for_colour(second.pid, title, 60);
    ASSERT_FALSE(second_window.empty()) << "the second copy's title: " << testing::read_whole(t.path / "second.txt");
    const std::vector<uint32_t> told = window_frame(second_window);
    ASSERT_EQ(told.size(), 256u * 240);
    // Five menu items: the notice's two lines from y 152 and 168.
    int differing_rows_above = 0, notice_rows = 0;
    for (size_t y = 0; y < 240; ++y) {
        const auto first_row = bare.begin() + static_cast<ptrdiff_t>(256 * y);
        const bool differs = !std::equal(first_row, first_row + 256, told.begin() + static_cast<ptrdiff_t>(256 * y));
        if (y < 152) differing_rows_above += differs;
        else notice_rows += differs && std::count(first_row, first_row + 256, title) == 256;
    }
    EXPECT_EQ(differing_rows_above, 0) << "the title and the menu as the first copy shows them";
    EXPECT_GE(notice_rows, 10) << "the notice below the menu";

    EXPECT_EQ(second.stop(), 0);
    EXPECT_EQ(testing::read_whole(t.path / "second.txt"),
              "vorlanth: another copy of the game uses " + data.string() + "; nothing is saved\n");
    EXPECT_FALSE(stdfs::exists(data / "settings.zon")) << "the second copy wrote";
    EXPECT_EQ(first.stop(), 0);
    EXPECT_EQ(testing::read_whole(t.path / "first.txt"), "");
    EXPECT_TRUE(stdfs::exists(data / "settings.zon"));
}

// SDL's ALSA driver with an ALSA configuration that names no playback device: the window
// start fails, and the ALSA library's own lines ("ALSA lib pcm.c:...: Unknown PCM default")
// stay off standard error, which holds the one line of the error.
TEST(WindowRun, WithoutAPlaybackDeviceTheStartFailsWithOneLine) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: needs an X server (run under xvfb-run)";
    if (::dlopen("libasound.so.2", RTLD_LAZY) == nullptr) GTEST_SKIP() << "no ALSA library";
    TempFolder t;
    t.write("alsa.conf", "");
    const std::string data = (t.path / "data").string();
    const testing::ProcessResult r = testing::run_vorlanth(
        {"--data", data}, {{"SDL_AUDIO_DRIVER=alsa", "ALSA_CONFIG_PATH=" + (t.path / "alsa.conf").string()}, {}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vorlanth: Sdl\n");
    EXPECT_FALSE(stdfs::exists(t.path / "data" / "settings.zon"));
}

}
}
