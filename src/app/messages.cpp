#include "app/messages.hpp"

#include "base/message.hpp"
#include "base/problem.hpp"

#include <cstdlib>
#include <cstdio>
#include <string>

namespace vorlanth {

const std::string_view usage_text =
    "usage: vorlanth [options]\n"
    "  --import <file.nes>      import a ROM you own into a pack, then play it\n"
    "  --data <dir>             the data directory: imported packs, the\n"
    "                           settings and the progress live in it\n"
    "  --pack <dir>             play the pack in this directory; without it\n"
    "                           the first imported pack by name, else the\n"
    "                           built-in pack\n"
    "  --area <n>               start in area n of the pack\n"
    "  --continue               go on at the start of the level played last\n"
    "  --expert <world>         play the expert run from that world's first\n"
    "                           level (after the last level every new game\n"
    "                           is the expert run)\n"
    "  --players 1|2            the players a game starts with (1)\n"
    "  --script <text or file>  play these buttons without a window\n"
    "  --script-two <text or file>\n"
    "                           player two's buttons, alongside --script\n"
    "  --shot <out.png>         without a window: save the last frame\n"
    "  --hashes <out>           without a window: write a hash of each\n"
    "                           update's frame and state, one a line\n"
    "  --map <out.png>          without a window: save the whole area\n"
    "  --gallery <out.png>      without a window: save every picture of the\n"
    "                           pack in the area's colours\n"
    "  --sound <name>           without a window: print what an effect, a track\n"
    "                           (death, hurry, ...) or an area's track (area<n>)\n"
    "                           writes to the sound chip, frame by frame\n"
    "  --frames <n>             how many frames --sound plays (600)\n"
    "  --wav <out.wav>          with --sound: save the sound instead\n"
    "  --lives                  play with the classic lives: with none left\n"
    "                           the game is over and goes on at a continue\n"
    "                           point\n"
    "  --slow 75|50             slow mode: the game at 75 % or 50 % of its\n"
    "                           speed (100: full speed)\n"
    "  --no-blend               show each update as it is, not the moments\n"
    "                           between updates\n"
    "  --view classic|wide      the classic view, 256 px wide (the default\n"
    "                           for one player), or the wide view (the\n"
    "                           default for two)\n"
    "  --wide <px>              the wide view, this wide (256 to 560; 426\n"
    "                           without it)\n"
    "  --status classic|modern  the status bar as the pack lays it out (the\n"
    "                           default) or in one row of numbers\n"
    "  --fullscreen             start on the full screen (F11 switches)\n"
    "Switches for the settings hold for this run only; the window keeps the\n"
    "settings and the progress in the data directory.\n"
    "  --color-swatch <out.png> [hue saturation contrast gamma]\n"
    "                           save the console colours an import uses\n";

namespace {

[[noreturn]] void exit_failed() {
    // Output a tool wrote to standard output through stdio reaches it before the end.
    std::fflush(stdout);
    std::exit(1);
}

std::string number(uint64_t n) { return std::to_string(n); }

}

void print_usage() { print_message(usage_text); }

void exit_usage() {
    print_usage();
    std::fflush(stdout);
    std::exit(2);
}

void print_error_name(Error e) { print_line({"vorlanth: ", error_name(e)}); }

void print_no_area(uint64_t area) { print_line({"vorlanth: the pack has no area ", number(area)}); }
void print_no_expert_run() { print_line({"vorlanth: the pack has no expert run"}); }
void print_no_level_in_world(uint64_t world) {
    print_line({"vorlanth: the pack has no level in world ", number(world)});
}
void print_broken_pack(std::string_view problem) { print_line({"vorlanth: the pack is broken: ", problem}); }
void print_cannot_open(std::string_view folder, Error e) {
    print_line({"vorlanth: cannot open ", printable_text(folder), ": ", error_name(e)});
}
void print_cannot_read(std::string_view path, Error e, std::string_view note) {
    print_line({"vorlanth: cannot read ", printable_text(path), ": ", error_name(e), printable_text(note)});
}
void print_no_data_directory() { print_line({"vorlanth: no data directory; give one with --data"}); }
void print_no_sound() { print_line({"vorlanth: the pack has no sound"}); }
void print_no_such_sound(std::string_view name) {
    print_line({"vorlanth: the sound has no effect or track ", printable_text(name)});
}
void print_no_track(std::string_view name) { print_line({"vorlanth: no track ", printable_text(name)}); }
void print_bad_area_track() { print_line({"vorlanth: name an area's track as area<n>"}); }
void print_no_looks() { print_line({"vorlanth: the pack has no looks"}); }
void print_cannot_read_script(std::string_view path, Error e) {
    print_line({"vorlanth: cannot read the script ", printable_text(path), ": ", error_name(e)});
}
void print_bad_script_token() { print_line({"vorlanth: bad script token"}); }
void print_cannot_write(std::string_view path, Error e) {
    print_line({"vorlanth: cannot write ", printable_text(path), ": ", error_name(e)});
}
void print_env_parse(Error e) { print_line({"vorlanth: failed to parse environment variables: ", error_name(e)}); }

void fail_no_area(uint64_t area) {
    print_no_area(area);
    exit_failed();
}
void fail_no_expert_run() {
    print_no_expert_run();
    exit_failed();
}
void fail_no_level_in_world(uint64_t world) {
    print_no_level_in_world(world);
    exit_failed();
}
void fail_broken_pack(std::string_view problem) {
    print_broken_pack(problem);
    exit_failed();
}
void fail_cannot_open(std::string_view folder, Error e) {
    print_cannot_open(folder, e);
    exit_failed();
}
void fail_cannot_read(std::string_view path, Error e) {
    print_cannot_read(path, e);
    exit_failed();
}
void fail_no_data_directory() {
    print_no_data_directory();
    exit_failed();
}
void fail_no_sound() {
    print_no_sound();
    exit_failed();
}
void fail_no_such_sound(std::string_view name) {
    print_no_such_sound(name);
    exit_failed();
}
void fail_no_track(std::string_view name) {
    print_no_track(name);
    exit_failed();
}
void fail_bad_area_track() {
    print_bad_area_track();
    exit_failed();
}
void fail_no_looks() {
    print_no_looks();
    exit_failed();
}
void fail_cannot_read_script(std::string_view path, Error e) {
    print_cannot_read_script(path, e);
    exit_failed();
}
void fail_bad_script_token() {
    print_bad_script_token();
    exit_failed();
}
void fail_cannot_write(std::string_view path, Error e) {
    print_cannot_write(path, e);
    exit_failed();
}
void fail_env_parse(Error e) {
    print_env_parse(e);
    exit_failed();
}

void print_imported_into(std::string_view path) { print_line({"vorlanth: imported into ", printable_text(path)}); }
void print_nothing_saved() { print_line({"vorlanth: no data directory; nothing is saved"}); }
void print_cannot_make(std::string_view folder, Error e) {
    print_line({"vorlanth: cannot make ", printable_text(folder), ": ", error_name(e)});
}

}
