#include "app/start.hpp"

#include "app/messages.hpp"
#include "game/game.hpp"
#include "game/level.hpp"
#include "play/play.hpp"
#include "pack/pack.hpp"

#include <vector>

namespace vorlanth {

namespace {

// An area start: the last level in pack order that holds the area is the current level
// (the level stays when none does), the game starts with its lives and the area loads at
// its start. The menu closes and the level counts as reached, as a level start does it.
void start_in_area(play::Play& play, uint16_t area) {
    game::Game& g = *play.game;
    const pack::Pack& pack = *play.pack;
    for (size_t i = 0; i < pack.levels.size(); ++i) {
        for (uint16_t a : pack.levels[i].areas)
            if (a == area) g.level = static_cast<uint16_t>(i);
    }
    g.lives = pack.params.flow.start_lives;
    game::load_area(g, pack, area, 0, game::EntryKind::start, game::CameraHold::free);
    play::begin_level_run(play);
}

}

Result<StartPoint> find_start(const pack::Pack& pack, const Progress& progress, const Options& options, RunKind kind,
                              Problem& problem) {
    if (kind == RunKind::window && !options.continue_game && !options.area_given && !options.expert_given)
        return StartPoint{};

    if (options.expert_given) {
        if (!pack.expert) return stop(problem, no_expert_run_line(), Error::BadPack);
        for (size_t i = 0; i < pack.levels.size(); ++i) {
            if (pack.levels[i].world == options.expert_world)
                return StartPoint{.kind = StartPoint::Kind::level, .level = static_cast<uint16_t>(i), .expert = true};
        }
        return stop(problem, no_level_in_world_line(options.expert_world), Error::BadPack);
    }
    if (options.continue_game)
        return StartPoint{
            .kind = StartPoint::Kind::level, .level = progress.at, .expert = progress.at_expert && pack.expert.has_value()};
    if (!options.area_given && progress.beaten && pack.expert)
        return StartPoint{.kind = StartPoint::Kind::level, .level = 0, .expert = true};
    return StartPoint{.kind = StartPoint::Kind::area, .area = options.area_given ? options.area : uint16_t{0}};
}

void take_start(play::Play& play, const StartPoint& start) {
    switch (start.kind) {
    case StartPoint::Kind::title: return;
    case StartPoint::Kind::level: play::start_level(play, {.level = start.level, .expert = start.expert}); return;
    case StartPoint::Kind::area: start_in_area(play, start.area); return;
    }
}

}
