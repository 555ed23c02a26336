#pragma once
// The sound of a step: the step's event bits become sound events and track starts, and
// the sequencer writes the step's commands into the sound queue. Nothing here runs for a
// pack without sound.
#include <cstdint>

namespace vorlanth::pack {
struct Pack;
}

namespace vorlanth::game {

struct Game;

// The sound stage at the end of a full step.
void run_sound_stage(Game& game, const pack::Pack& pack);
// The sound of a transition step: the game over screen plays its track, which starts with
// the screen's first frame; every other transition step silences every voice.
void transition_sound(Game& game, const pack::Pack& pack);
// The pause toggled in this step: the sequencer follows the new `paused`.
void pause_sound(Game& game, const pack::Pack& pack);
// A paused step (or the one that toggles the pause): only the sequencer runs.
void step_paused_sound(Game& game, const pack::Pack& pack);

}
