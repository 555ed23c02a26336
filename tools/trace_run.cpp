// A developer's tool for writing button scripts: runs the built-in pack as the program's
// scripted run does, from the same arguments, and prints one line per step with what a
// script writer needs to see: the level and area, player one's position, speed, mode and
// power, the camera, lives, score and clock.
//
//   vorlanth-trace --area 0 --script "xr60 jxr20" [--every N]
#include "app/guard/output_guard.hpp"
#include "app/options.hpp"
#include "app/tool.hpp"
#include "app/tools/scripted_run.hpp"
#include "app/start.hpp"
#include "builtin/members.hpp"
#include "draw/frame.hpp"
#include "game/game.hpp"
#include "play/play.hpp"
#include "pack/load.hpp"
#include "pack/members.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

using namespace vorlanth;

namespace {

// Indexed by the number of game::mode_of's result, so the names must keep the order of that
// enumeration, and a mode added there needs its name at the same place here.
constexpr const char* mode_names[] = {"play", "grow", "hurt", "dying", "pipe", "lead_in", "goal", "spring", "sprung", "castle"};

// Kept outside main because print_step, a plain callback, has to see it. It must not be 0, as
// print_step divides by it.
uint32_t every = 1;

// Called by run_script for the steps it plays; with every at 10 only steps such as 10, 20 and 30
// print a line.
void print_step(const play::Play& play, uint32_t step, void*) {
    if (step % every != 0) return;
    const game::Game& g = *play.game;
    const game::Player& p = g.players[0];
    // Dividing by 65536 shows a value counted in 65536ths as a decimal: 98304 prints as 1.500. A
    // clock that is not set prints as -1.
    std::printf("%5u L%u A%u x=%lld y=%lld vx=%.3f vy=%.3f %s%s p%d cam=%lld lives=%u score=%u clock=%d%s%s\n", step,
                g.level, g.area, static_cast<long long>(game::whole_pixels(p.x)),
                static_cast<long long>(game::whole_pixels(p.y)), static_cast<double>(p.vx) / 65536.0,
                static_cast<double>(p.vy) / 65536.0, mode_names[static_cast<int>(game::mode_of(p))],
                p.on_ground ? " ground" : "", static_cast<int>(p.power), static_cast<long long>(g.camera.x), g.lives,
                g.score, g.clock ? static_cast<int>(*g.clock) : -1, g.halted ? " HALTED" : "",
                g.transition_frames ? " transition" : "");
}

}

int main(int argc, char** argv) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) {
        // Taken out here so that parse_options sees only the program's own options. Zero, a
        // negative number or a word gives 1. As the last argument, with no number after it, it is
        // passed on like the rest.
        if (std::string_view(argv[i]) == "--every" && i + 1 < argc) {
            every = static_cast<uint32_t>(std::max(1, std::atoi(argv[++i])));
            continue;
        }
        args.emplace_back(argv[i]);
    }
    const std::optional<Options> options = parse_options(args);
    if (!options) {
        std::fprintf(stderr, "vorlanth-trace: the program's scripted-run options, and --every N\n");
        return 2;
    }
    const std::vector<pack::PackFile> files = pack::pack_files_of(builtin::members());
    Problem problem;
    Result<pack::Pack> pack = pack::load_pack(pack::source_of_table(files, problem));
    if (!pack) {
        std::fprintf(stderr, "vorlanth-trace: the built-in pack does not load: %s\n", problem.text.c_str());
        return 1;
    }
    auto game = std::make_unique<game::Game>();
    Progress progress;
    // Both lists get one entry per level of the pack before init_play and find_start are handed
    // the progress.
    progress.levels.resize(pack->levels.size());
    progress.expert_levels.resize(pack->levels.size());
    play::Play play = play::init_play(*pack, *game, progress, {.players = options->players});
    auto frame = std::make_unique<draw::FrameBuffer>();
    Problem stopped;
    // Its outputs (--shot, --hashes) are checked and written as the program's are.
    Result<CheckedOutputs> outputs = fail(Error::BadOptions);
    fs::Lookups names;
    if (const Result<RunTool> tool = choose_tool(*options, stopped))
        outputs = check_outputs(*tool, inputs_before_work(*options, nullptr, names), names, stopped);
    // Stands in when the options chose a tool other than the script, since run_script needs
    // outputs to refer to either way.
    ToolOutputs<Tool::script, CheckedOutput> none;
    ToolOutputs<Tool::script, CheckedOutput>* script =
        outputs ? std::get_if<ToolOutputs<Tool::script, CheckedOutput>>(&*outputs) : nullptr;
    // Carries the first failure onward: without checked outputs no start is looked up, and without
    // a start nothing is run.
    Status ran = outputs ? Status{} : fail(outputs.error());
    if (ran) {
        const Result<StartPoint> start = find_start(*pack, progress, *options, RunKind::window_less, stopped);
        if (start) take_start(play, *start);
        else ran = fail(start.error());
    }
    if (ran)
        ran = run_script(play, *frame, {options->script, options->script_two, names}, script ? *script : none, stopped,
                         print_step, nullptr);
    // Warnings are shown after a successful run too, on stderr, which leaves only the trace lines
    // on stdout.
    std::fputs(stopped.warnings.c_str(), stderr);
    if (!ran) {
        if (stopped.set) std::fputs(stopped.text.c_str(), stderr);
        return 1;
    }
    return 0;
}
