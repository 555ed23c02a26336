#pragma once
// Reading params.zon into Params.
//
// Every record of the file is read by the generic typed reader (zon/read.hpp) from its
// zon_fields description, so the rules and messages are the reader's: fields in any
// order, a name the record lacks ends the read with "unexpected field '<name>'" and the
// note "supported: " + the record's names in declaration order, and after the present
// fields the first missing one in declaration order is "missing required field <name>".
// The program reads the file through read_params alone. The entries after it read one
// section or one shape of the file the way read_params does within the whole; the tests
// use them to reach a section or a shape on its own.
//
// Each takes the parse state (a zon::Reader over the parsed tree and the diagnostic), the
// node of the value and the place to fill, and gives success or ParseZon (one diagnostic
// put into the reader's diagnostic). Some give WrongType, without a
// diagnostic, when the value is not of their form: the caller reports it, as each entry
// says ("expected struct" for a record, "expected tuple" for a Fraction, "expected array"
// for a list).
#include "base/error.hpp"
#include "params/params.hpp"
#include "zon/read.hpp"

#include <string_view>
#include <vector>

namespace vorlanth::params {

// The whole text of a params.zon member: parsed, then read as Params. ParseZon with the
// first problem (a syntax problem, "expected struct" at a root that is no record, or the
// first problem of the read).
Result<Params> read_params(std::string_view text, zon::Diagnostic& diag);

// The top-level value into `out`. WrongType when it is neither a record literal nor .{}
// (the pack loader then reports "expected struct" at it).
Status parse_params(zon::Reader& state, zon::NodeIndex node, Params& out);

// Section readers. WrongType when the value is neither a record literal nor .{}.
Status parse_player_params(zon::Reader& state, zon::NodeIndex node, PlayerParams& out);
Status parse_enemy_params(zon::Reader& state, zon::NodeIndex node, EnemyParams& out);
Status parse_goal_params(zon::Reader& state, zon::NodeIndex node, GoalParams& out);
// Reports "expected struct" itself; never gives WrongType.
Status parse_object_params(zon::Reader& state, zon::NodeIndex node, ObjectParams& out);

// Records and shapes that report a wrong form themselves ("expected struct").
Status parse_jump_band(zon::Reader& state, zon::NodeIndex node, JumpBand& out);
Status parse_despawn(zon::Reader& state, zon::NodeIndex node, Despawn& out);
Status parse_box(zon::Reader& state, zon::NodeIndex node, Box& out);
Status parse_point_field(zon::Reader& state, zon::NodeIndex node, Point& out);
Status parse_chance(zon::Reader& state, zon::NodeIndex node, Chance& out);
Status parse_fall(zon::Reader& state, zon::NodeIndex node, Fall& out);
Status parse_arc(zon::Reader& state, zon::NodeIndex node, Arc& out);

// A Fraction .{ n, d }. WrongType when the value is neither a list literal nor .{}.
Status parse_fraction(zon::Reader& state, zon::NodeIndex node, Fraction& out);

// Lists. parse_point_list gives WrongType for a value that is no list literal or .{};
// the others report "expected array" themselves.
Status parse_fraction_list(zon::Reader& state, zon::NodeIndex node, std::vector<Fraction>& out);
Status parse_point_list(zon::Reader& state, zon::NodeIndex node, std::vector<Point>& out);
Status parse_enemy_kind_list(zon::Reader& state, zon::NodeIndex node, std::vector<EnemyKind>& out);

}
