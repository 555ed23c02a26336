/*
 * Turns the text of params.zon into a Params, and offers entries that read one section or shape
 * from a tree already parsed. They all end in the generic reader, which reports its own problems
 * in the diagnostic. Some entries first look at the kind of the literal and give WrongType before
 * the reader runs, which leaves the message to the caller.
 */
#include "params/params_read.hpp"

namespace vorlanth::params {

namespace {

// Whether a value has the form of a record (or of a list): a literal with entries or .{}.
bool is_record_form(const zon::Reader& r, zon::NodeIndex n) {
    zon::Kind k = r.doc.node(n).kind;
    return k == zon::Kind::Record || k == zon::Kind::Empty;
}

// The counterpart for lists. A bare .{} passes both tests, since without entries it shows neither
// form.
bool is_list_form(const zon::Reader& r, zon::NodeIndex n) {
    zon::Kind k = r.doc.node(n).kind;
    return k == zon::Kind::List || k == zon::Kind::Empty;
}

// The form is tested before anything is read, so on WrongType `out` and the diagnostic are
// untouched. A number in place of the player section ends here, whereas .{} goes on to the reader
// and fails there on the missing run_limit.
template <class T>
Status read_record_or_wrong_type(zon::Reader& r, zon::NodeIndex n, T& out) {
    if (!is_record_form(r, n)) return fail(Error::WrongType);
    return zon::read_value(r, n, out);
}

}

Result<Params> read_params(std::string_view text, zon::Diagnostic& diag) {
    return zon::read_text<Params>(text, diag);
}

Status parse_params(zon::Reader& state, zon::NodeIndex node, Params& out) {
    return read_record_or_wrong_type(state, node, out);
}

Status parse_player_params(zon::Reader& state, zon::NodeIndex node, PlayerParams& out) {
    return read_record_or_wrong_type(state, node, out);
}

Status parse_enemy_params(zon::Reader& state, zon::NodeIndex node, EnemyParams& out) {
    return read_record_or_wrong_type(state, node, out);
}

Status parse_goal_params(zon::Reader& state, zon::NodeIndex node, GoalParams& out) {
    return read_record_or_wrong_type(state, node, out);
}

// Has no form test, unlike the sections above, so a wrong form becomes the reader's own "expected
// struct". Adding the test would produce a WrongType that callers are told never to expect.
Status parse_object_params(zon::Reader& state, zon::NodeIndex node, ObjectParams& out) {
    return zon::read_value(state, node, out);
}

Status parse_jump_band(zon::Reader& state, zon::NodeIndex node, JumpBand& out) {
    return zon::read_value(state, node, out);
}

Status parse_despawn(zon::Reader& state, zon::NodeIndex node, Despawn& out) {
    return zon::read_value(state, node, out);
}

Status parse_box(zon::Reader& state, zon::NodeIndex node, Box& out) {
    return zon::read_value(state, node, out);
}

Status parse_point_field(zon::Reader& state, zon::NodeIndex node, Point& out) {
    return zon::read_value(state, node, out);
}

Status parse_chance(zon::Reader& state, zon::NodeIndex node, Chance& out) {
    return zon::read_value(state, node, out);
}

Status parse_fall(zon::Reader& state, zon::NodeIndex node, Fall& out) {
    return zon::read_value(state, node, out);
}

Status parse_arc(zon::Reader& state, zon::NodeIndex node, Arc& out) {
    return zon::read_value(state, node, out);
}

// A fraction is written as .{ 3, 4 }, without field names, so it is tested as a list and not as a
// record.
Status parse_fraction(zon::Reader& state, zon::NodeIndex node, Fraction& out) {
    if (!is_list_form(state, node)) return fail(Error::WrongType);
    return zon::read_value(state, node, out);
}

Status parse_fraction_list(zon::Reader& state, zon::NodeIndex node, std::vector<Fraction>& out) {
    return zon::read_value(state, node, out);
}

// Only the outer literal is tested here; a bad element inside the list is left to the reader.
Status parse_point_list(zon::Reader& state, zon::NodeIndex node, std::vector<Point>& out) {
    if (!is_list_form(state, node)) return fail(Error::WrongType);
    return zon::read_value(state, node, out);
}

Status parse_enemy_kind_list(zon::Reader& state, zon::NodeIndex node, std::vector<EnemyKind>& out) {
    return zon::read_value(state, node, out);
}

}
