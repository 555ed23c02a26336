#pragma once
// The rules of play of an imported pack, read from the image: every physics, scoring and
// timing value of params.zon, taken from the game's own tables at fixed offsets and turned
// into the pack's units, or set to a fixed value where the image holds nothing usable.
//
// Notation of the comments in params_rom.cpp (all offsets are file offsets):
//   R[o] the byte at o, unsigned (byte_at); S[o] the same byte as a signed value
//   (signed_at); W(h, l) = S[h] x 256 + R[l] (word_at); T = R[280] + 1, the frame unit
//   of many counts;
//   P(n) a points value of the table at 1224 (see read_points_value).
//
// Where the code relies on two tables of the image agreeing (a value and its negation, two
// copies of one value, the player's point table), it tests that they do. An image that
// fails such a test, or whose values the rules cannot hold (a count that would pass
// 65,536 or drop below 0, a points exponent above 6, a table index past its table), is
// refused with CannotImport rather than turned into a pack that then fails to load.
#include "base/error.hpp"
#include "base/shapes.hpp"
#include "import/rom.hpp"
#include "params/params.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorlanth::import {

// The complete record. CannotImport when a shape test fails or a value cannot be held.
Result<params::Params> read_rom_params(RomBytes rom);

// P(n), n from 1 to 11: the byte B at 1223 + n holds a digit (B & 15) and an exponent
// (B >> 4); the value is digit x 10^(6 - exponent). CannotImport for n outside 1 to 11 or
// an exponent above 6.
Result<uint32_t> read_points_value(RomBytes rom, size_t n);

// Box k (0 to 11) of the table at 25101, four bytes x0, y0, x1, y1: x = x0, y = base + y0,
// w = x1 - x0 + 1, h = y1 - y0 + 1. CannotImport for k above 11.
Result<Box> read_rom_box(RomBytes rom, size_t k, int64_t base);

// The eight bytes at 18082, each less 16.
Result<std::vector<int64_t>> read_rom_bytes_less_16(RomBytes rom);

}
