#pragma once
// The synthesiser for a loaded pack.
#include "sound/synth.hpp"

namespace vorlanth::pack {

struct Pack;

// A new synthesiser for the pack: its normaliser and gain, and its decoded samples (which
// the pack keeps; the synthesiser must not outlive it).
sound::Synth synth_for_pack(const Pack& pack);

}
