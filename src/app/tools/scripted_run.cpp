#include "app/tools/scripted_run.hpp"

#include "app/messages.hpp"
#include "app/tools/save_png.hpp"
#include "app/tools/script.hpp"
#include "app/tools/state_hash.hpp"
#include "base/output_file.hpp"
#include "draw/frame.hpp"
#include "play/play_step.hpp"
#include "game/game.hpp"
#include "play/play.hpp"

#include <array>
#include <optional>
#include <string>

namespace vorlanth {

namespace {

// One player's script: where it is read, the current token and its steps left.
struct ScriptPlayer {
    std::string text;
    ScriptReader reader;
    ScriptToken token;
    uint32_t left = 0;     // steps left in the token
    bool first = false;    // this step is the token's first
    bool over = false;     // no token left
};

Result<std::string> read_script(fs::Lookups& names, const std::optional<std::string_view>& argument,
                                Problem& problem) {
    if (!argument) return std::string();
    Result<std::string> text = read_script_source(names, *argument);
    if (!text) return stop(problem, cannot_read_script_line(*argument, text.error()), text.error());
    return text;
}

// Moves on to the next token with steps when the current one is used up; tokens of 0
// steps are passed over. A bad token stops the run.
Status advance(ScriptPlayer& p, Problem& problem) {
    p.first = false;
    while (p.left == 0 && !p.over) {
        Result<std::optional<ScriptToken>> next = next_script_token(p.reader);
        if (!next) return stop(problem, bad_script_token_line(), next.error());
        if (!*next) {
            p.over = true;
            p.token = {};
            return {};
        }
        p.token = **next;
        p.left = p.token.steps;
        p.first = p.left > 0;
    }
    return {};
}

// The power letters of a token's first step.
void apply_power(game::Player& player, const ScriptToken& token) {
    if (token.fire) player.power = game::Power::fire;
    else if (token.big) player.power = game::Power::big;
}

}

Status run_script(play::Play& play, draw::FrameBuffer& frame, const ScriptSources& scripts,
                  ToolOutputs<Tool::script, CheckedOutput>& outputs, Problem& problem, StepObserver after_step, void* context) {
    game::Game& g = *play.game;

    ScriptPlayer one, two;
    Result<std::string> text_one = read_script(scripts.names, scripts.one, problem);
    if (!text_one) return fail(text_one.error());
    Result<std::string> text_two = read_script(scripts.names, scripts.two, problem);
    if (!text_two) return fail(text_two.error());
    one.text = std::move(*text_one);
    two.text = std::move(*text_two);
    one.reader = {one.text};
    two.reader = {two.text};

    // The hash file replaces an older one only when the run ends well.
    std::optional<CheckedOutput>& hash_file = outputs.get<&Options::hashes>();
    std::optional<CheckedOutput>& shot_file = outputs.get<&Options::shot>();
    CheckedOutput* const hash_output = hash_file ? &*hash_file : nullptr;
    CheckedOutput* const shot_output = shot_file ? &*shot_file : nullptr;
    std::optional<fs::OutputFile> hashes;
    if (hash_output) {
        Result<fs::OutputFile> file = fs::create_output(hash_output->target);
        if (!file) return stop(problem, cannot_write_line(hash_output->path, file.error()), file.error());
        hashes.emplace(std::move(*file));
    }

    for (uint32_t step = 0;; ++step) {
        if (Status a = advance(one, problem); !a) return a;
        if (one.over) break;
        if (Status a = advance(two, problem); !a) return a;

        if (one.first) apply_power(g.players[0], one.token);
        if (two.first && g.player_count >= 2) apply_power(g.players[1], two.token);
        if (one.first && one.token.title) {
            // The title menu opens with this token's buttons already held.
            play.menu = {.screen = play::MenuScreen::title, .held = one.token.buttons, .open = true};
        }
        const play::PlayInput input{.one = one.token.buttons,
                                    .two = two.over ? Buttons{0} : two.token.buttons,
                                    .escape = one.first && one.token.escape};
        const bool quit = play::step_play(play, input).quit;
        keep_warnings(play.game->warnings, problem);
        if (quit) break;
        --one.left;
        if (two.left > 0) --two.left;
        if (after_step) after_step(play, step, context);

        if (hashes) {
            draw::draw_frame(play, frame, draw::no_blend);
            const uint64_t hash = hash_state(g, *play.pack, FrameView{frame.pixels, frame.width});
            if (Status w = fs::write_output(*hashes, hash_line(hash)); !w)
                return stop(problem, cannot_write_line(hash_output->path, w.error()), w.error());
        }
    }

    // The outputs go into place together, once all of them are whole: a run that fails
    // anywhere leaves every one of them as it was.
    draw::draw_frame(play, frame, draw::no_blend);
    std::optional<fs::OutputFile> shot;
    if (shot_output) {
        Result<fs::OutputFile> file = fs::create_output(shot_output->target);
        if (!file) return saved_or_stop(fail(file.error()), shot_output->path, problem);
        shot.emplace(std::move(*file));
        const auto width = static_cast<uint32_t>(frame.width);
        if (Status s = write_png(*shot, std::span(frame.pixels).first(frame.width * draw::frame_rows), width,
                                 static_cast<uint32_t>(draw::frame_rows));
            !s)
            return saved_or_stop(s, shot_output->path, problem);
    }
    std::array<fs::OutputFile*, 2> finishing{};
    std::array<NotPlaced, 2> placing{};
    size_t count = 0;
    for (auto [file, output] : {std::pair{&hashes, hash_output}, std::pair{&shot, shot_output}}) {
        if (!*file) continue;
        const fs::Temporary& t = (*file)->temporary();
        finishing[count] = &**file;
        placing[count++] = {.path = output->path, .kept_folder = t.folder_path, .kept = t.name};
    }
    // The lines of a failure to put them in place, with their room, are made before they go
    // in: an old file left under another name is never parted from the line that says so.
    std::string told;
    told.reserve(not_placed_room(std::span(placing).first(count)));
    size_t failed = 0;
    if (Status f = fs::finish_outputs(std::span(finishing).first(count), failed); !f) {
        append_cannot_write_line(told, placing[failed].path, f.error());
        for (size_t i = 0; i < count; ++i) {
            const fs::Temporary& t = finishing[i]->temporary();
            if (t.left == fs::Left::as_it_was) continue;
            append_not_put_back_line(told, {.path = placing[i].path, .kept_folder = t.folder_path, .kept = t.kept},
                                     t.left == fs::Left::old_kept);
        }
        return stop(problem, std::move(told), f.error());
    }
    return {};
}

}
