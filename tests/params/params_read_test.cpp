// Reading params.zon: the notes and missing-field order of every record, the shapes and
// fields whose reading differs from the plain record rules, the problem chosen when there
// are several, and the named entry points.
#include "params/params_read.hpp"
#include "params/params_values.hpp"
#include "zon/zon.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlanth::params {
namespace {

// The tests take the text from the shared testing helper as a fresh string of their own, so the
// edits below never touch a common copy.
std::string builtin_text() { return testing::builtin_params_text(); }

// The outcome of a read: success, or the one problem with its place and note.
struct Outcome {
    // Decides how the rest is read: on success message and note are empty and offset is 0, so an
    // offset of 0 means a place in the text only when ok is false.
    bool ok = false;
    std::string message;
    // Byte offset into the text that was read, counted from 0, so tests can compare it directly
    // with the result of a find on the same string.
    uint32_t offset = 0;
    // Stays empty when the problem carries no note, so a problem without a note and one with an
    // empty note look the same here.
    std::string note;
};

// Runs the generic reader for a single record type, which lets a test feed a small literal instead
// of the whole file. The value is assigned only after a successful read, so a caller's object
// keeps its old contents on failure. A failure of another kind than ParseZon is recorded as a test
// failure, yet the outcome is still returned so the caller's own checks run too.
template <class T>
Outcome outcome_of(std::string_view text, T* value = nullptr) {
    zon::Diagnostic diag;
    Result<T> r = zon::read_text<T>(text, diag);
    if (r) {
        if (value) *value = *r;
        return {true, "", 0, ""};
    }
    EXPECT_EQ(r.error(), Error::ParseZon);
    return {false, diag.message, diag.offset, diag.note ? diag.note->message : ""};
}

// Does the same through read_params, the named entry point for the whole file. It is kept apart
// from outcome_of<Params> so that the file tests exercise that function and not just the generic
// reader.
Outcome params_outcome(std::string_view text, Params* value = nullptr) {
    zon::Diagnostic diag;
    Result<Params> r = read_params(text, diag);
    if (r) {
        if (value) *value = *r;
        return {true, "", 0, ""};
    }
    EXPECT_EQ(r.error(), Error::ParseZon);
    return {false, diag.message, diag.offset, diag.note ? diag.note->message : ""};
}

// "supported: 'a', 'b'" from "a b".
std::string note_of(std::string_view names) {
    // Splitting on whitespace lets the name lists be written as several adjoining literals, as
    // long as each piece but the last ends in a space. Without that space two names would fuse
    // into one quoted word. The flag puts the comma before each word except the first, so no comma
    // trails at the end.
    std::string note = "supported: ";
    std::istringstream words{std::string(names)};
    std::string word;
    bool first = true;
    while (words >> word) {
        if (!first) note += ", ";
        note += "'" + word + "'";
        first = false;
    }
    return note;
}

std::string first_word(std::string_view names) {
    // A list of a single name has no space; find then gives npos and substr takes the whole
    // string, so "back_frames" comes back unchanged.
    return std::string(names.substr(0, names.find(' ')));
}

// The built-in text with its first `from` replaced by `to`.
std::string builtin_with(std::string_view from, std::string_view to) {
    // Each call starts from the unedited text, so edits do not pile up between tests. To combine
    // two edits, apply the second to the returned string.
    std::string text = builtin_text();
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // The expectation above does not stop the test, so this guard is needed: replace would throw
    // on npos. The text then comes back unedited with the failure already recorded.
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The built-in text without one section (the file's sections open with "    .name = .{"
// and close with the first "    }," after it).
std::string builtin_without(std::string text, std::string_view section) {
    // The leading newline and the exact four-space indent tie the match to a top-level section; a
    // nested field of the same name is indented deeper and does not match.
    std::string open = "\n    ." + std::string(section) + " = .{";
    size_t begin = text.find(open);
    EXPECT_NE(begin, std::string::npos) << section;
    // A nested record closes with a deeper indent, so the first brace at exactly four spaces is
    // the section's own.
    size_t end = text.find("\n    },", begin);
    // The closing mark is 7 characters long: a newline, four spaces, a brace and a comma. The
    // erased part starts at the newline before the section and stops before the newline after it,
    // so the lines on both sides stay separate.
    text.erase(begin, end + 7 - begin);
    return text;
}

// Where the value of the first field `name` of a text begins and ends: a `.{...}` value to
// its matching brace, any other to the end of its line's entry.
std::pair<size_t, size_t> value_span(const std::string& text, std::string_view name) {
    // The dot in front and the " = " behind make this a whole-name match: "speed" does not stop at
    // ".walk_speed = ". The first match in the text wins, including one inside a nested record, so
    // the name must be unique up to the place that is meant.
    std::string key = "." + std::string(name) + " = ";
    size_t begin = text.find(key);
    EXPECT_NE(begin, std::string::npos) << name;
    begin += key.size();
    size_t end = begin;
    if (text.compare(begin, 2, ".{") == 0) {
        int depth = 0;
        // The scan starts on the opening brace itself, which takes depth to 1. For ".{ .{ 1, 2 }
        // }" depth then goes 2, 1, 0 and the loop stops on the outer closing brace. Braces are
        // counted as plain characters, so a value with a brace inside a string would end in the
        // wrong place.
        for (end = begin + 1; end < text.size(); ++end) {
            if (text[end] == '{') ++depth;
            if (text[end] == '}' && --depth == 0) break;
        }
        // Steps past the closing brace, because the span is half open: end is the first character
        // that is not part of the value.
        ++end;
    } else {
        // A plain value stops at the comma, line end or closing brace that follows it, none of
        // which belongs to the span, so a replacement leaves the punctuation in place.
        end = text.find_first_of(",\n}", begin);
    }
    return {begin, end};
}

// `text` with the value of its field `name` replaced.
std::string with_field(std::string text, std::string_view name, std::string_view value) {
    // The field's name and the comma after it are kept; only the value between them changes. The
    // new value is inserted as raw text, which lets tests put in a wrong form on purpose.
    auto [begin, end] = value_span(text, name);
    text.replace(begin, end - begin, value);
    return text;
}

// `text` without the line of its field `name` (one field a line, as the writer writes).
std::string without_field(std::string text, std::string_view name) {
    size_t at = text.find("." + std::string(name) + " = ");
    EXPECT_NE(at, std::string::npos) << name;
    // When the field stands on the first line there is no earlier newline; rfind then gives npos,
    // and adding 1 wraps to 0, the start of the text.
    size_t line = text.rfind('\n', at) + 1;
    // Removes one physical line including its newline. A value spread over several lines would
    // lose only its first line, so this is for fields written on one line.
    text.erase(line, text.find('\n', at) + 1 - line);
    return text;
}

// ---------------------------------------------------------------------------------------
// Every record: the note of an unexpected name, and the field `.{}` reports missing.

struct RecordCase {
    // The type's name as spelled in the table. It labels failures and also picks out Despawn,
    // which the missing-field test has to skip.
    std::string_view type;
    // A plain function pointer, so that readers for different record types fit in one table.
    Outcome (*read)(std::string_view);
    std::string_view names;  // declaration order
};

// Wraps outcome_of without its optional value pointer. A default argument is not part of a
// function's type, so outcome_of<T> itself would not fit the pointer in RecordCase.
template <class T>
Outcome read_as(std::string_view text) {
    return outcome_of<T>(text);
}

// Stringizes the type for the label and instantiates its reader from the same token, so the two
// cannot drift apart. It is undefined again right after the table.
#define RECORD(T, names) RecordCase{#T, &read_as<T>, names}

// The names must stay in declaration order: the whole list is compared with the note of an
// unexpected name, and its first word is the field expected to be reported missing from an empty
// literal. Params has to stay the first entry, since a later test takes the top-level names from
// index 0. A field added to a record, renamed or moved needs the same change here.
const RecordCase record_cases[] = {
    RECORD(Params,
           "player camera blocks items power enemies objects spin_bars goal castle swarms lobbers bullets "
           "drifters lava_jumpers leaping_fish water boxes flow two_players looks sound"),
    RECORD(PlayerParams,
           "run_limit walk_limit water_walk_limit auto_walk_limit run_accel walk_accel fast_walk_accel "
           "skid_factor air_run_speed fast_walk_speed remember_run_speed turn_speed run_linger band_speed "
           "jump_bands stroke current_stroke max_fall stroke_frames surface_y surface_gravity swim_floor "
           "air_control_y head_inset foot_inset side_inset side_spacing head_reach land_depth bonk_speed "
           "brick_break_speed bump_cooldown side_push push_rest grip_from grip_to hang_dx side_step_round "
           "side_step_out climb_up climb_down side_step_frames grip_step_wait grip_edge vine_exit_y "
           "vine_out_y player_boxes"),
    RECORD(JumpBand, "speed held_gravity fall_gravity"),
    RECORD(HeadInset, "big big_swimming small"),
    RECORD(PlayerBoxes, "big small crouching"),
    RECORD(CameraParams, "status_height scroll_x lag_x hold_right scroll_back"),
    RECORD(BlockParams,
           "bounce bounce_opens multi_coin_frames fragments coins_for_life coin_points brick_points "
           "block_coin block_coin_end_speed coin_popup_frames coin_popup_rise"),
    RECORD(BlockBounce, "speed gravity max end_depth"),
    RECORD(Fragments, "top_speed low_speed low_dy dx size side_speed"),
    RECORD(BlockCoin, "dx speed gravity max"),
    RECORD(ItemParams,
           "item_rise item_rise_px item_touch_rise item_speed item_hop invincible_hop object_points "
           "object_land_depth item_points popup popup_count_delay"),
    RECORD(ItemHop, "rise speed water_speed"),
    RECORD(InvincibleHop, "speed gravity max land"),
    RECORD(ObjectPoints, "foot left right"),
    RECORD(Popup, "frames rise"),
    RECORD(PowerParams,
           "grow_frames fire_frames hurt_freeze hurt_frames invincible_frames death_speed death_pause "
           "death_gravity pit_y death_depth fall_depth max_fireballs fireball fireball_point "
           "explosion_frames"),
    RECORD(FireballMotion, "dx speed down_speed gravity max bounce"),
    RECORD(EnemyParams,
           "enemy_gravity enemy_max_fall spawn_margin group_gap despawn gone_below enemy_sink_y walk_speed "
           "expert_walk_speed hopper_walk_speed defeat_hop bump_walker_rise bump_lobber_hop defeat_points "
           "bump_points stomp_rising stomp_reach stomp_bounce stomp_bounce_low low_bounce stomp_points "
           "combo_points kick_points late_kick flat_frames shell_rest shell_legs wake_speed "
           "expert_shell_rest expert_wake_speed shell_speed shell_fall_slow unwinged_speed hop_gravity "
           "hop_speed hop_land_speed sway_frames sway_step fly_sway fly_bob_frames fly_bob_half fly_bob_px "
           "lurker_rise lurker_rise_px lurker_rest lurker_near lurker_body_dy fly_pull fly_max"),
    RECORD(DespawnTable,
           "walker shell_walker item pipe_lurker lift boss flame fish lobber bullet drifter prickler egg "
           "lava_jumper"),
    RECORD(Despawn, "left right"),
    RECORD(DefeatHop, "rise speed water_speed side_speed"),
    RECORD(DefeatPoints,
           "walker shell_walker pipe_lurker fish lobber bullet drifter prickler lava_jumper leaping_fish"),
    RECORD(StompPoints, "lobber bullet drifter leaping_fish"),
    RECORD(LateKick, "frames points"),
    RECORD(ObjectParams,
           "lift_meet_bottom lift_head lift_feet lift_side lift_bonk_speed endless_speed loop_top "
           "loop_bottom swing_pull swing_max lift_sway lift_sway_step lift_sway_frames lift_sway_first "
           "fall_lift pulley_pull pulley_max pulley_stop pulley_top pulley_rest rope_break "
           "rope_break_points pulley_gone cloud_speed spring_catch_dy spring_ride spring_speed "
           "spring_boost_speed spring_gravity vine_grow vine_height vine_show_height vine_grip_height"),
    RECORD(LiftSide, "right left"),
    RECORD(EndlessSpeed, "up down"),
    RECORD(SpringRideStep, "frames dy depth picture boost"),
    RECORD(SpinBarParams, "spin spin_steps spin_positions spin_first ball_reach spin_aim spin_heights"),
    RECORD(Spin, "slow fast long balls long_balls"),
    RECORD(SpinHeights, "big small"),
    RECORD(GoalParams,
           "pole_points pole_slide pole_foot flag_drop flag_bottom pole_count_y pole_points_at pole_wait "
           "pole_land_y time_points tick_every fireworks_by_clock castle_flag firework castle_wait"),
    RECORD(PolePoint, "y points"),
    RECORD(PolePointsAt, "dx y"),
    RECORD(ClockFireworks, "digit count"),
    RECORD(CastleFlag, "top speed"),
    RECORD(Firework, "gap frames points spots"),
    RECORD(CastleParams,
           "boss_rear boss_step boss_fast_step boss_slow_step boss_ranges boss_first_wait boss_waits "
           "boss_hop boss_face_frames boss_turn_wait boss_turn_flame flame_first mouth_frames flame_pattern "
           "hard_flame_less flame_offset flame_speed hard_flame_speed flame_climb flame_heights boss_hits "
           "boss_points boss_defeat_speed boss_fall boss_gone boss_feet boss_lob_frames boss_lob_chance "
           "boss_lob_hold collapse axe_walk_speed end_stand end_scroll end_frames"),
    RECORD(BossHop, "rise speed gravity max"),
    RECORD(BossFeet, "first then"),
    RECORD(SwarmParams, "swarm_entry flame_swarm_gap hard_swarm_less"),
    RECORD(LobberParams,
           "lob_hold_frames lob_rise lob_speed lob_gravity lob_max throw_view lob_out_below lob_out_above "
           "pace_speed pace_frames chase_frames hard_chase_frames chase_speed lobber_jump jump_high jump_low "
           "lobber_levels lobber_high_chance jump_through hard_jump_through long_pass_chance throw_frames "
           "hard_throw_frames throw_chance lob_hold"),
    RECORD(LobberLevels, "high_below low_above"),
    RECORD(BulletParams,
           "cannon_waits hard_cannon_waits bullet_cap shot_left cannon_near bullet_speed bullet_hidden "
           "bullet_drop fly_bullet_drop fly_bullet_frames fly_bullet_speed bullet_heights"),
    RECORD(DrifterParams,
           "drift_base drift_scroll drift_fast drift_fast_scroll drift_fast_speed drift_turn drift_leave "
           "egg_frames egg_dy egg_high prickler_cap drifter_return drifter_y egg"),
    RECORD(LavaJumperParams, "lava_start lava_fall lava_first lava_waits lava_speed lava_speed_rand"),
    RECORD(LeapingFishParams,
           "leap_waits leap_cap hard_leap_cap leap_start leap leap_offsets leap_right_chance leap_speeds "
           "leap_fast_from leap_drop"),
    RECORD(LeapSpeeds, "standing slower faster"),
    RECORD(WaterParams,
           "fish_speed bob_frames bob_span fish_swarm_frames fish_swarm_cap swarm_heights pulse_frames "
           "pulse_max pulse_step swimmer_sink sink_frames sink_above swimmer_top turn_chance "
           "hard_turn_chance current_side current_pull current_max"),
    RECORD(FishSpeed, "slow fast"),
    RECORD(BoxParams,
           "item fireball walker shell_walker pipe_lurker lift_small lift_narrow lift_wide boss_half flame "
           "lob lobber bullet drifter prickler lava_jumper leaping_fish fish"),
    RECORD(FlowParams,
           "start_still area_change_frames death_change_frames screen_frames start_lives game_over_frames "
           "clock_frames hurry_at pipe_down pipe_down_frames pipe_walk pipe_entry_x pipe_exit_x pipe_exit_y "
           "fall_exit_x fall_exit_y pipe_rise vine_entry vine_arrive_y vine_leave_x vine_ground_y "
           "repeat_group"),
    RECORD(PipeRise, "speed to"),
    RECORD(TwoPlayerParams, "back_frames"),
    RECORD(LookParams,
           "skid_look_speed walk_look climb_look_up climb_look_down kick_look throw_look_rows grow_start "
           "shrink_start grow_steps shrink_steps grow_look_step enemy_step swimmer_open_look "
           "drifter_aim_look glow_step invincible_slow_flash invincible_end_frames fire_glow_step "
           "bubble_count bubble_at bubble_waits bubble_first bubble_rise bubble_top"),
    RECORD(WalkLookBand, "speed frames"),
    RECORD(BubbleAt, "right_x left_x y"),
    RECORD(SoundParams, "invincible_music_left"),
    RECORD(Chance, "n d"),
    RECORD(Range, "from to"),
    RECORD(Fall, "gravity max"),
    RECORD(Arc, "speed gravity max"),
    RECORD(Point, "x y"),
    RECORD(Box, "x y w h"),
};

#undef RECORD

// One text serves the whole table because no record has a field zzz. The offset points at the name
// and not at the dot before it: in this text that is 4, while the dot is at 3.
TEST(ParamsRecords, AnUnexpectedNameIsReportedAtItWithTheRecordsNamesInDeclarationOrder) {
    // The unexpected name comes before a missing field would be reported.
    const std::string text = ".{ .zzz = 1 }";
    for (const RecordCase& c : record_cases) {
        Outcome o = c.read(text);
        EXPECT_FALSE(o.ok) << c.type;
        EXPECT_EQ(o.message, "unexpected field 'zzz'") << c.type;
        EXPECT_EQ(o.offset, text.find("zzz")) << c.type;
        EXPECT_EQ(o.note, note_of(c.names)) << c.type;
    }
}

// Of all the fields an empty literal lacks, just the first declared one is named. In ".{}" the dot
// is byte 0 and the brace byte 1, hence the offset of 1 for each record.
TEST(ParamsRecords, AnEmptyLiteralReportsTheFirstFieldMissingAtItsBrace) {
    for (const RecordCase& c : record_cases) {
        if (c.type == "Despawn") continue;  // both sides optional: see the despawn tests
        Outcome o = c.read(".{}");
        EXPECT_EQ(o.message, "missing required field " + first_word(c.names)) << c.type;
        EXPECT_EQ(o.offset, 1u) << c.type;
    }
}

// These notes are written out by hand rather than built with note_of, so a mistake shared by
// note_of and the table would still show here.
TEST(ParamsRecords, NotesQuoteTheNamesAsTheFormatPrintsThem) {
    // Spelled out whole, as they stand in the format, for the top level and a few sections.
    EXPECT_EQ(read_as<Params>(".{ .camra = .{} }").note,
              "supported: 'player', 'camera', 'blocks', 'items', 'power', 'enemies', 'objects', 'spin_bars', "
              "'goal', 'castle', 'swarms', 'lobbers', 'bullets', 'drifters', 'lava_jumpers', 'leaping_fish', "
              "'water', 'boxes', 'flow', 'two_players', 'looks', 'sound'");
    // The first field is valid and is read without complaint; the problem is the second name. The
    // note lists all the fields, including the one already given.
    EXPECT_EQ(read_as<CameraParams>(".{ .status_height = 16, .scroll_up = 1 }").note,
              "supported: 'status_height', 'scroll_x', 'lag_x', 'hold_right', 'scroll_back'");
    EXPECT_EQ(read_as<BoxParams>(".{ .coin = .{} }").note,
              "supported: 'item', 'fireball', 'walker', 'shell_walker', 'pipe_lurker', 'lift_small', "
              "'lift_narrow', 'lift_wide', 'boss_half', 'flame', 'lob', 'lobber', 'bullet', 'drifter', "
              "'prickler', 'lava_jumper', 'leaping_fish', 'fish'");
    EXPECT_EQ(read_as<Spin>(".{ .longer = 1 }").note,
              "supported: 'slow', 'fast', 'long', 'balls', 'long_balls'");
}

// The first element is a valid kind and passes, so the offset shows that the problem is placed at
// the second element, at its name after the dot.
TEST(ParamsRecords, EnemyKindsAreTheThirteenLiteralsInOrder) {
    const std::string text = ".{ .low_bounce = .{ .lobber, .ghost } }";
    Outcome o = read_as<EnemyParams>(text);
    EXPECT_EQ(o.message, "unexpected enum literal 'ghost'");
    EXPECT_EQ(o.offset, text.find("ghost"));
    EXPECT_EQ(o.note,
              "supported: 'walker', 'shell_walker', 'hopping_shell_walker', 'flying_shell_walker', "
              "'pipe_lurker', 'fish', 'pulsing_swimmer', 'lobber', 'bullet', 'drifter', 'prickler', "
              "'lava_jumper', 'leaping_fish'");
    auto names = zon::literal_names<EnemyKind>();
    ASSERT_EQ(names.size(), 13u);
    // Indexes the names by the enumerator's value, which holds only if the name list and the enum
    // are in the same order. Checking the last kind at its index catches a shift anywhere before
    // it.
    EXPECT_EQ(names[static_cast<size_t>(EnemyKind::leaping_fish)], "leaping_fish");
}

// ---------------------------------------------------------------------------------------
// The whole file.

TEST(ParamsFile, TheBuiltInFileReadsWithItsOwnSectionOrder) {
    // water before lobbers, swarms after leaping_fish, the boss_lob_ fields after
    // end_frames and fish between lobber and bullet: the order of a file does not matter.
    const std::string text = builtin_text();
    // These three assertions guard the premise of the test. If the file were rearranged into
    // declaration order, the read would still succeed but would no longer show that order is free.
    ASSERT_LT(text.find("\n    .water = "), text.find("\n    .lobbers = "));
    ASSERT_GT(text.find("\n    .swarms = "), text.find("\n    .leaping_fish = "));
    ASSERT_GT(text.find(".boss_lob_frames"), text.find(".end_frames"));
    Params p;
    Outcome o = params_outcome(text, &p);
    ASSERT_TRUE(o.ok) << o.message;
    // The record is written back in declaration order while the file has its own, so the two are
    // compared through zon_values rather than as strings.
    EXPECT_EQ(testing::zon_values(zon::write_text(p)), testing::zon_values(text));
}

TEST(ParamsFile, ADeclarationOrderRewriteReadsToAnEqualRecord) {
    Params p;
    ASSERT_TRUE(params_outcome(builtin_text(), &p).ok);
    const std::string rewritten = zon::write_text(p);
    // The file has swarms late and lobbers earlier than that; finding them the other way round
    // shows that the writer follows the record and not the text it was read from.
    EXPECT_LT(rewritten.find(".swarms"), rewritten.find(".lobbers"));
    Params again;
    Outcome o = params_outcome(rewritten, &again);
    ASSERT_TRUE(o.ok) << o.message << " at " << o.offset;
    // Compares the records themselves, so this also covers a value that the writer and reader
    // would lose between them.
    EXPECT_EQ(again, p);
}

// Covers three shapes of the top level: an empty record, a value that is no record at all, and a
// record with sections left out. A bare number has no brace to point at, so its problem sits at
// its own first byte, 0.
TEST(ParamsFile, TheWholeFileMustBeARecordWithEverySection) {
    Outcome empty = params_outcome(".{}");
    EXPECT_EQ(empty.message, "missing required field player");
    EXPECT_EQ(empty.offset, 1u);

    Outcome number = params_outcome("5");
    EXPECT_EQ(number.message, "expected struct");
    EXPECT_EQ(number.offset, 0u);

    // Of two missing sections the first in declaration order, at the top-level brace.
    const std::string text = builtin_without(builtin_without(builtin_text(), "sound"), "camera");
    // camera is the second section declared and sound the last, so camera is the one named.
    Outcome o = params_outcome(text);
    EXPECT_EQ(o.message, "missing required field camera");
    // The first brace followed by a line end is the one that opens the file, and the added 1 skips
    // its dot to land on the brace.
    EXPECT_EQ(o.offset, text.find(".{\n") + 1);
}

TEST(ParamsFile, TheFirstProblemInTheTextIsReported) {
    // An unexpected section name before a broken section is reported, with the 22-name note.
    std::string text = builtin_with(".player = .{\n", ".nonsense = 1, .player = .{ .zzz = 1,\n");
    // The player section is broken as well, by its own unknown name zzz. Only nonsense is reported
    // because it comes first in the text.
    Outcome before = params_outcome(text);
    EXPECT_EQ(before.message, "unexpected field 'nonsense'");
    EXPECT_EQ(before.offset, text.find("nonsense"));
    EXPECT_EQ(before.note, note_of(record_cases[0].names));

    // Written after it, the broken section's problem comes first.
    text = builtin_with(".sound = .{", ".nonsense = 1, .sound = .{");
    // back_frames stands before the sound section in the file, so this broken value is met before
    // the unknown name in front of sound.
    text = with_field(text, "back_frames", "-1");
    Outcome after = params_outcome(text);
    EXPECT_EQ(after.message, "type 'u32' cannot represent value");
    // ".back_frames = " is 15 characters long, so the offset is that of the minus sign.
    EXPECT_EQ(after.offset, text.find(".back_frames = ") + 15);

    // A section is finished, missing fields included, before the next name is looked at.
    text = without_field(builtin_text(), "bubble_top");
    // The number 11 is the length of ".sound = .{", the text being swapped for itself with the
    // unknown name in front. The looks section comes before it, so its missing field is reported
    // even though that can be known only at the section's closing brace.
    text.replace(text.find(".sound = .{"), 11, ".nonsense = 1, .sound = .{");
    EXPECT_EQ(params_outcome(text).message, "missing required field bubble_top");
}

// The bare 7 for run_limit is a wrong form that stands far earlier in the text than the second
// sound. The duplicate is still what gets reported, which shows that repeated names are refused
// before the reader looks at values.
TEST(ParamsFile, ASectionGivenTwiceIsRefusedBeforeAnyValue) {
    std::string text = builtin_with(".run_limit = .{ 7, 2 }", ".run_limit = 7");
    text.replace(text.find(".sound = .{"), 11, ".sound = .{}, .sound = .{");
    Outcome o = params_outcome(text);
    EXPECT_EQ(o.message, "duplicate struct field name");
}

TEST(ParamsFile, ASectionInAWrongFormIsExpectedStructAtItsValue) {
    for (std::string_view section : {"player", "camera", "enemies", "objects", "goal", "boxes", "sound"}) {
        // The proper section has to go first, otherwise the wrong one added below would be a
        // duplicate name and fail for that reason instead.
        std::string text = builtin_without(builtin_text(), section);
        std::string value = "." + std::string(section) + " = .{ 1, 2 }";
        // The last brace of the text closes the whole file. The wrong section is put in front of
        // it, after the trailing comma of the section before, and the brace is written back behind
        // it.
        text.replace(text.rfind('}'), 1, value + ", }");
        Outcome o = params_outcome(text);
        EXPECT_EQ(o.message, "expected struct") << section;
        // The value ".{ 1, 2 }" is 9 characters long. Going back 8 from its end lands on the
        // brace, one past the dot.
        EXPECT_EQ(o.offset, text.find(value) + value.size() - 8) << section;
    }
}

// ---------------------------------------------------------------------------------------
// Shapes and fields whose reading the plain record rules do not give.

struct FormCase {
    std::string_view text;     // a literal of the record under test
    std::string_view message;  // "" for success
    // Looked up by its first occurrence in the text, so it holds enough neighbouring characters to
    // be unambiguous: "3 }" rather than "3", or "{ 7" for the brace of one particular tuple.
    std::string_view at;       // the text the problem points at
};

TEST(ParamsForms, FractionsAreTuplesAndChancesAreRecords) {
    // The length of a tuple is tested before its elements: ".{ true, 2, 3 }" is refused for its
    // third element although the first is not a number. A tuple that is too short is reported at
    // its brace with the first index lacking, which is 1 for ".{ 7 }" and 0 for ".{}".
    const FormCase cases[] = {
        {".{ .enemy_gravity = .{ .n = 3, .d = 8 } }", "expected tuple", "{ .n"},
        {".{ .enemy_gravity = 3 }", "expected tuple", "3 }"},
        {".{ .enemy_gravity = .{ true, 2, 3 } }", "index 2 outside of tuple length 2", "3 }"},
        {".{ .enemy_gravity = .{ 7 } }", "missing tuple field with index 1", "{ 7"},
        {".{ .enemy_gravity = .{} }", "missing tuple field with index 0", "{} "},
        {".{ .enemy_gravity = .{ 1.5, 2 } }", "type 'i64' cannot represent value", "1.5"},
        {".{ .defeat_hop = .{ 10, .{ -23, 4 } } }", "expected struct", "{ 10"},
    };
    for (const FormCase& c : cases) {
        Outcome o = read_as<EnemyParams>(c.text);
        EXPECT_EQ(o.message, c.message) << c.text;
        EXPECT_EQ(o.offset, c.text.find(c.at)) << c.text;
    }
    // The opposite mistake to the first case above: a chance has named parts, so the tuple form
    // that a fraction uses is refused for it.
    for (std::string_view field : {"turn_chance", "hard_turn_chance"}) {
        std::string text = ".{ ." + std::string(field) + " = .{ 1, 45 } }";
        Outcome o = read_as<WaterParams>(text);
        EXPECT_EQ(o.message, "expected struct") << field;
        EXPECT_EQ(o.offset, text.find("{ 1")) << field;
    }
    Chance chance;
    ASSERT_TRUE(outcome_of<Chance>(".{ .d = 45, .n = 2 }", &chance).ok);
    // The denominator was written first, yet 2 ends up as n and 45 as d, so the parts are matched
    // by name and not by position.
    EXPECT_EQ(chance, (Chance{2, 45}));

    // Fractions are kept as written: not reduced, the denominator not tested; whole floats
    // and characters are numbers.
    LavaJumperParams lava;
    Outcome o = outcome_of<LavaJumperParams>(
        ".{ .lava_start = 280.0, .lava_fall = .{ .gravity = .{ 6, 4 }, .max = .{ 3.0, 2 } }, .lava_first = 'A', "
        ".lava_waits = .{}, .lava_speed = .{ -9, 1 }, .lava_speed_rand = .{ 1, 0 } }",
        &lava);
    ASSERT_TRUE(o.ok) << o.message;
    EXPECT_EQ(lava.lava_fall.gravity, (Fraction{6, 4}));
    EXPECT_EQ(lava.lava_fall.max, (Fraction{3, 2}));
    // A zero denominator passes the reader. Code that divides by a fraction therefore cannot rely
    // on a successful read alone.
    EXPECT_EQ(lava.lava_speed_rand, (Fraction{1, 0}));
    EXPECT_EQ(lava.lava_start, 280);
    // A character literal stands for its code, so 'A' is read as 65.
    EXPECT_EQ(lava.lava_first, 65u);
    EXPECT_TRUE(lava.lava_waits.empty());
}

TEST(ParamsForms, StepCyclesAreByteListsThatAStringMayWrite) {
    const Params p = testing::builtin_params();
    // The same section with its cycle written as a tuple, as a string and empty.
    const std::string text = zon::write_text(p.objects);
    // Each read starts from a complete section with one value swapped, because the other fields
    // are required and a short literal would fail for lack of them.
    ObjectParams from_tuple, from_string, from_empty;
    ASSERT_TRUE(outcome_of<ObjectParams>(with_field(text, "vine_grow", ".{1}"), &from_tuple).ok);
    // The escaping is doubled: C++ turns this into a quoted \x01 in the text, and the ZON reader
    // turns that into a single byte of value 1.
    ASSERT_TRUE(outcome_of<ObjectParams>(with_field(text, "vine_grow", "\"\\x01\""), &from_string).ok);
    ASSERT_TRUE(outcome_of<ObjectParams>(with_field(text, "vine_grow", ".{}"), &from_empty).ok);
    // A cycle is held as a string of raw bytes, so the expected value is one byte of value 1 and
    // not the digit 1.
    EXPECT_EQ(from_tuple.vine_grow, std::string(1, '\x01'));
    EXPECT_EQ(from_string, from_tuple);
    EXPECT_EQ(from_empty.vine_grow, "");

    WaterParams water;
    ASSERT_TRUE(outcome_of<WaterParams>(with_field(zon::write_text(p.water), "current_side", "\"\\x01\\x00\\x02\""),
                                        &water)
                    .ok);
    // The length of 3 is given because the middle byte is zero; built from the literal alone, the
    // string would stop after its first byte.
    EXPECT_EQ(water.current_side, std::string("\x01\x00\x02", 3));

    // A step cycle in a wrong form is reported as "expected string" even though a tuple is
    // accepted too, while an ordinary number list says "expected array". Elements of a cycle must
    // fit a byte, so 256 and -1 are refused at the element itself.
    const FormCase cases[] = {
        {".{ .lurker_rise = 1 }", "expected string", "1 }"},
        {".{ .lurker_rise = .lobber }", "expected string", "lobber"},
        {".{ .lurker_rise = .{ .x = 1 } }", "expected string", "{ .x"},
        {".{ .lurker_rise = .{ 1, 256 } }", "type 'u8' cannot represent value", "256"},
        {".{ .lurker_rise = .{ -1 } }", "type 'u8' cannot represent value", "-1"},
        // Other lists of numbers take no string.
        {".{ .combo_points = \"AB\" }", "expected array", "\"AB\""},
        {".{ .combo_points = 35 }", "expected array", "35"},
    };
    for (const FormCase& c : cases) {
        Outcome o = read_as<EnemyParams>(c.text);
        EXPECT_EQ(o.message, c.message) << c.text;
        EXPECT_EQ(o.offset, c.text.find(c.at)) << c.text;
    }
}

// Keeps "no distance" apart from "distance 0". The two would be easy to confuse if a side were
// stored as a plain number with zero as its default.
TEST(ParamsForms, ADespawnSideLeftOutOrNullIsNoneAndZeroIsAValue) {
    struct Case {
        std::string_view text;
        std::optional<int64_t> left, right;
    };
    const Case cases[] = {
        {".{ .left = 48 }", 48, std::nullopt},
        {".{}", std::nullopt, std::nullopt},
        {".{ .left = null, .right = 32 }", std::nullopt, 32},
        {".{ .left = 0 }", 0, std::nullopt},
        {".{ .left = -8 }", -8, std::nullopt},
        {".{ .right = 9_223_372_036_854_775_807 }", std::nullopt, INT64_MAX},
    };
    for (const Case& c : cases) {
        // Starts with both sides set, so a side left out of the text must come back as empty; a 5
        // that survived would show that the old value had been kept.
        Despawn d{5, 5};
        Outcome o = outcome_of<Despawn>(c.text, &d);
        ASSERT_TRUE(o.ok) << c.text << ": " << o.message;
        EXPECT_EQ(d.left, c.left) << c.text;
        EXPECT_EQ(d.right, c.right) << c.text;
    }
    Despawn zero{0, std::nullopt};
    // Zero on one side and nothing on the other must differ from an entry with nothing on both, so
    // equality also tells a zero from an absent value.
    EXPECT_NE(zero, Despawn{});
}

TEST(ParamsForms, ADespawnEntryIsARecordOfTwoOptionalDistances) {
    // Two messages separate two kinds of mistake on a side. A value that is no number gives
    // "expected type '?i64'", with the question mark for the optional. A number that does not fit
    // gives "type 'i64' cannot represent value", as for 1.5 or for 9223372036854775808, which is
    // one more than the largest 64-bit signed value.
    const FormCase cases[] = {
        {".{ .flame = null }", "expected struct", "null"},
        {".{ .flame = 32 }", "expected struct", "32"},
        {".{ .flame = .{ 32, 0 } }", "expected struct", "{ 32"},
        {".{ .flame = .{ .left = \"far\" } }", "expected type '?i64'", "\"far\""},
        {".{ .flame = .{ .left = true } }", "expected type '?i64'", "true"},
        {".{ .flame = .{ .left = 9223372036854775808 } }", "type 'i64' cannot represent value", "922"},
        {".{ .flame = .{ .left = 1.5 } }", "type 'i64' cannot represent value", "1.5"},
        {".{ .flame = .{ .up = 3 } }", "unexpected field 'up'", "up"},
    };
    for (const FormCase& c : cases) {
        Outcome o = read_as<DespawnTable>(c.text);
        EXPECT_EQ(o.message, c.message) << c.text;
        EXPECT_EQ(o.offset, c.text.find(c.at)) << c.text;
        // The note is checked only for the unknown name, the one case in the table where a list of
        // supported names is expected.
        if (c.message.starts_with("unexpected")) {
            EXPECT_EQ(o.note, "supported: 'left', 'right'");
        }
    }
    // Every group is required; only the sides inside one are not.
    const std::string table = zon::write_text(testing::builtin_params().enemies.despawn);
    EXPECT_EQ(read_as<DespawnTable>(without_field(table, "egg")).message, "missing required field egg");
    // Both egg and item are removed, and item is reported because it is declared earlier.
    EXPECT_EQ(read_as<DespawnTable>(without_field(without_field(table, "egg"), "item")).message,
              "missing required field item");
}

TEST(ParamsForms, EnemyKindListsAreListsOfEnumLiterals) {
    const std::string text = zon::write_text(testing::builtin_params().enemies);
    EnemyParams e;
    // A kind listed twice is kept twice: the list is neither a set nor stripped of repeats by the
    // reader.
    ASSERT_TRUE(outcome_of<EnemyParams>(with_field(text, "low_bounce", ".{ .lobber, .lobber }"), &e).ok);
    EXPECT_EQ(e.low_bounce, (std::vector<EnemyKind>{EnemyKind::lobber, EnemyKind::lobber}));
    // An empty literal is a valid empty list here, whereas for a record such as EnemyParams the
    // same text would lack its required fields.
    ASSERT_TRUE(outcome_of<EnemyParams>(with_field(text, "stomp_rising", ".{}"), &e).ok);
    EXPECT_TRUE(e.stomp_rising.empty());

    // A literal with named fields is not a list, even where the list's elements are records:
    // late_kick has to wrap its record in an outer pair of braces. Inside that wrapping, the
    // record's own rules apply and a missing points is reported at the inner brace.
    const FormCase cases[] = {
        {".{ .low_bounce = .{ 3 } }", "expected enum literal", "3 }"},
        {".{ .low_bounce = .lobber }", "expected array", "lobber"},
        {".{ .low_bounce = \"lobber\" }", "expected array", "\"lobber\""},
        {".{ .stomp_rising = null }", "expected array", "null"},
        {".{ .stomp_rising = .{ .walker = 1 } }", "expected array", "{ .walker"},
        {".{ .late_kick = .{ .frames = 8, .points = 700 } }", "expected array", "{ .frames"},
        {".{ .late_kick = .{ .{ .frames = 8 } } }", "missing required field points", "{ .frames"},
    };
    for (const FormCase& c : cases) {
        Outcome o = read_as<EnemyParams>(c.text);
        EXPECT_EQ(o.message, c.message) << c.text;
        EXPECT_EQ(o.offset, c.text.find(c.at)) << c.text;
    }
}

TEST(ParamsForms, SpinPositionsAreRowsOfPointRecords) {
    const std::string good = zon::write_text(testing::builtin_params().spin_bars);
    SpinBarParams two_rows;
    ASSERT_TRUE(
        outcome_of<SpinBarParams>(with_field(good, "spin_positions", ".{ .{}, .{ .{ .x = 0, .y = 0 } } }"), &two_rows)
            .ok);
    // Two rows of different lengths, one of them empty, are accepted. The reader does not check
    // the number of rows or of points in a row.
    EXPECT_EQ(two_rows.spin_positions, (std::vector<std::vector<Point>>{{}, {{0, 0}}}));

    struct Case {
        std::string_view positions, message, at;
    };
    // The cases go one level deeper at a time: the list of rows, a row, a point, and the fields of
    // a point. The level that is wrong decides between "expected array" and "expected struct".
    const Case cases[] = {
        {".{ .{ .x = 0, .y = 0 } }", "expected array", "{ .x"},  // a point where a row should stand
        {".{ .{ .{ 0, 0 } } }", "expected struct", "{ 0, 0"},
        {".{ .{ .{ .y = 1 } } }", "missing required field x", "{ .y"},
        {".{ .{ .{ .x = 8 } } }", "missing required field y", "{ .x"},
        {".{ .{ .{ .x = 8, .y = 1, .z = 0 } } }", "unexpected field 'z'", "z ="},
        {".{ \"row\" }", "expected array", "\"row\""},
        {"5", "expected array", "5"},
    };
    for (const Case& c : cases) {
        std::string text = with_field(good, "spin_positions", c.positions);
        // ".spin_positions = " is 18 characters long, so this is where the replaced value begins.
        // The search below starts from here because short texts such as "5" or "{ .x" may also
        // occur in the fields written earlier.
        size_t positions_at = text.find(".spin_positions = ") + 18;
        Outcome o = read_as<SpinBarParams>(text);
        EXPECT_EQ(o.message, c.message) << c.positions;
        EXPECT_EQ(o.offset, text.find(c.at, positions_at)) << c.positions;
    }
}

TEST(ParamsForms, NestedRecordsAreFinishedBeforeTheNextFieldIsRead) {
    // `.lift_side = .{}` before a name that the section lacks: the missing `right` wins.
    EXPECT_EQ(read_as<ObjectParams>(".{ .lift_side = .{}, .nonsense = 1 }").message, "missing required field right");
    // Even a record of two plain numbers has to name them; the tuple form is kept for fractions.
    EXPECT_EQ(read_as<ObjectParams>(".{ .lift_side = .{ 19, 16 } }").message, "expected struct");
    // The bare 2 for up is the wrong form. down is a valid fraction, so the message can come only
    // from up.
    EXPECT_EQ(read_as<ObjectParams>(".{ .endless_speed = .{ .up = 2, .down = .{ 3, 2 } } }").message,
              "expected tuple");
    EXPECT_EQ(read_as<ObjectParams>(".{ .spring_ride = .{ .{} } }").message, "missing required field frames");
    // Picture is a single byte, so 256 is one too many. The other fields are valid, which leaves
    // this as the only problem.
    EXPECT_EQ(read_as<ObjectParams>(".{ .spring_ride = .{ .{ .frames = 1, .dy = 0, .depth = 0, .picture = 256, "
                                    ".boost = true } } }")
                  .message,
              "type 'u8' cannot represent value");
    // A flag has to be written as true or false; the number 1 is not taken for true.
    EXPECT_EQ(read_as<ObjectParams>(".{ .spring_ride = .{ .{ .frames = 1, .dy = 0, .depth = 0, .picture = 0, "
                                    ".boost = 1 } } }")
                  .message,
              "expected type 'bool'");
    EXPECT_EQ(read_as<GoalParams>(".{ .fireworks_by_clock = .{ .{ .count = 3 } } }").message,
              "missing required field digit");
    EXPECT_EQ(read_as<GoalParams>(".{ .fireworks_by_clock = .{ .{ .digit = -1, .count = 3 } } }").message,
              "type 'u8' cannot represent value");
    // The problem is the element 1, which should be a fraction of its own. If standing were one
    // fraction, the same text would instead lack its second part and be reported as "missing tuple
    // field with index 1".
    EXPECT_EQ(read_as<LeapingFishParams>(".{ .leap_speeds = .{ .standing = .{ 1 } } }").message, "expected tuple");
}

// ---------------------------------------------------------------------------------------
// The named entry points.

struct Tree {
    // Declared before reader because members are initialized in this order and reader is
    // constructed from both doc and diag.
    zon::Document doc;
    zon::Diagnostic diag;
    // Built while doc is still empty; the constructor body then fills doc in place. This works
    // because the reader refers to the member rather than to a copy of it.
    zon::Reader reader{doc, diag};
    explicit Tree(std::string_view text) {
        Result<zon::Document> d = zon::parse(text, diag);
        EXPECT_TRUE(d) << diag.message;
        // A failed parse is recorded by the expectation but does not stop the constructor, so the
        // move is guarded and doc stays as it was default-constructed.
        if (d) doc = std::move(*d);
    }
    zon::NodeIndex root() const { return doc.root; }
};

// A section reader given something that is no record returns WrongType and leaves the diagnostic
// empty, so whoever called it can word the problem. The objects reader differs: it fills in the
// diagnostic itself and returns ParseZon. Code that calls these functions directly has to handle
// both results.
TEST(ParamsEntries, SectionReadersLeaveAWrongFormToTheirCaller) {
    for (std::string_view text : {"5", ".{ 1, 2 }", "null", "\"player\""}) {
        Params p;
        PlayerParams pl;
        EnemyParams e;
        GoalParams g;
        // Each reader gets a tree of its own, since a diagnostic shared between them would not
        // show which one had written to it.
        Tree t1(text), t2(text), t3(text), t4(text);
        EXPECT_EQ(parse_params(t1.reader, t1.root(), p).error(), Error::WrongType) << text;
        EXPECT_EQ(parse_player_params(t2.reader, t2.root(), pl).error(), Error::WrongType) << text;
        EXPECT_EQ(parse_enemy_params(t3.reader, t3.root(), e).error(), Error::WrongType) << text;
        EXPECT_EQ(parse_goal_params(t4.reader, t4.root(), g).error(), Error::WrongType) << text;
        EXPECT_TRUE(t1.diag.message.empty() && t2.diag.message.empty() && t3.diag.message.empty() &&
                    t4.diag.message.empty())
            << text;

        // The objects reader reports its own.
        ObjectParams o;
        Tree t5(text);
        EXPECT_EQ(parse_object_params(t5.reader, t5.root(), o).error(), Error::ParseZon) << text;
        EXPECT_EQ(t5.diag.message, "expected struct") << text;
        // The tuple is reported at its brace, one byte past the dot; the other forms have no dot
        // and are reported at byte 0.
        EXPECT_EQ(t5.diag.offset, text.starts_with(".{") ? 1u : 0u) << text;
    }
    // With the right form but a field lacking, the section reader does report for itself.
    // WrongType is thus about the shape of the value only, not about what is inside it.
    Tree empty(".{}");
    PlayerParams pl;
    EXPECT_EQ(parse_player_params(empty.reader, empty.root(), pl).error(), Error::ParseZon);
    EXPECT_EQ(empty.diag.message, "missing required field run_limit");
}

// Goes through parse and parse_params as separate steps, where the file tests use read_params on
// the text, and expects the same values.
TEST(ParamsEntries, ParseParamsReadsTheBuiltInTree) {
    Tree t(builtin_text());
    Params p;
    ASSERT_TRUE(parse_params(t.reader, t.root(), p)) << t.diag.message;
    EXPECT_EQ(testing::zon_values(zon::write_text(p)), testing::zon_values(builtin_text()));
}

TEST(ParamsEntries, ShapeReadersAndTheirWrongForms) {
    {
        Tree t(".{ .x = 1 }");
        Fraction f;
        // Like the section readers, the fraction reader leaves a wrong form to its caller and
        // writes no diagnostic.
        EXPECT_EQ(parse_fraction(t.reader, t.root(), f).error(), Error::WrongType);
        EXPECT_TRUE(t.diag.message.empty());
    }
    {
        Tree t(".{ -25, 4 }");
        Fraction f;
        ASSERT_TRUE(parse_fraction(t.reader, t.root(), f));
        EXPECT_EQ(f, (Fraction{-25, 4}));
    }
    {
        Tree t("\"points\"");
        std::vector<Point> points;
        // The point list reader also hands back a wrong form as WrongType, in contrast to the
        // fraction and enemy kind lists in the table below, which report "expected array" or the
        // faulty element themselves.
        EXPECT_EQ(parse_point_list(t.reader, t.root(), points).error(), Error::WrongType);
    }
    {
        Tree t(".{ .{ .y = 46, .x = -21 } }");
        std::vector<Point> points;
        ASSERT_TRUE(parse_point_list(t.reader, t.root(), points));
        // The text gives y before x, yet the point comes out as x -21 and y 46.
        EXPECT_EQ(points, (std::vector<Point>{{-21, 46}}));
    }
    struct Case {
        std::string_view text, message;
        // The lambdas below capture nothing, so they convert to this pointer type. Each declares a
        // local value of its own type and drops it after the read, which lets one table cover
        // readers with different result types.
        Status (*read)(zon::Reader&, zon::NodeIndex);
    };
    // Each of these readers reports for itself, either about the whole value being in the wrong
    // form or about a field or element inside it. Several wrong forms are tuples with the right
    // number of values in a plausible order, to show that records do not accept values by
    // position.
    const Case cases[] = {
        {".{ 1, 2 }", "expected struct", [](zon::Reader& r, zon::NodeIndex n) { JumpBand v; return parse_jump_band(r, n, v); }},
        {".{ .speed = .{ 1, 1 }, .held_gravity = .{ 1, 2 } }", "missing required field fall_gravity",
         [](zon::Reader& r, zon::NodeIndex n) { JumpBand v; return parse_jump_band(r, n, v); }},
        {"null", "expected struct", [](zon::Reader& r, zon::NodeIndex n) { Despawn v; return parse_despawn(r, n, v); }},
        {".{ 3, 3, 10, 10 }", "expected struct", [](zon::Reader& r, zon::NodeIndex n) { Box v; return parse_box(r, n, v); }},
        {".{ .x = 1, .y = 2, .h = 4 }", "missing required field w",
         [](zon::Reader& r, zon::NodeIndex n) { Box v; return parse_box(r, n, v); }},
        {".{ 4, 7 }", "expected struct", [](zon::Reader& r, zon::NodeIndex n) { Point v; return parse_point_field(r, n, v); }},
        {".{ 1, 3 }", "expected struct", [](zon::Reader& r, zon::NodeIndex n) { Chance v; return parse_chance(r, n, v); }},
        {".{ .gravity = .{ 7, 32 } }", "missing required field max",
         [](zon::Reader& r, zon::NodeIndex n) { Fall v; return parse_fall(r, n, v); }},
        {".{ .{ -17, 4 }, .{ 3, 8 }, .{ 19, 4 } }", "expected struct",
         [](zon::Reader& r, zon::NodeIndex n) { Arc v; return parse_arc(r, n, v); }},
        {".{ .{ 5, 8 }, 7 }", "expected tuple",
         [](zon::Reader& r, zon::NodeIndex n) { std::vector<Fraction> v; return parse_fraction_list(r, n, v); }},
        {"\"fast\"", "expected array",
         [](zon::Reader& r, zon::NodeIndex n) { std::vector<Fraction> v; return parse_fraction_list(r, n, v); }},
        {".{ .ghost }", "unexpected enum literal 'ghost'",
         [](zon::Reader& r, zon::NodeIndex n) { std::vector<EnemyKind> v; return parse_enemy_kind_list(r, n, v); }},
    };
    for (const Case& c : cases) {
        Tree t(c.text);
        Status s = c.read(t.reader, t.root());
        // Has to be fatal: the next line asks for the error, which exists only when the read
        // failed.
        ASSERT_FALSE(s) << c.text;
        EXPECT_EQ(s.error(), Error::ParseZon) << c.text;
        EXPECT_EQ(t.diag.message, c.message) << c.text;
    }
}

// ---------------------------------------------------------------------------------------
// What the parameter checker relies on: the counts, distances and fractions that a walk
// over the description finds outside the lists.

struct KindCounter {
    // Running totals over one whole walk. A record type that stands in several fields adds its
    // numbers once for each of them.
    int counts = 0, distances = 0, fractions = 0;
    template <class T>
    void visit(T& value) {
        // Matches on the exact type, so an optional distance, such as a side of Despawn, is not
        // counted as a distance, and a byte is not counted as a count. Fraction is tested before
        // the record branch, so it counts as one value and is not entered. A record is entered by
        // handing this counter back to zon_fields, which calls field or required for its members
        // and so leads back to visit.
        if constexpr (std::is_same_v<T, uint32_t>) ++counts;
        else if constexpr (std::is_same_v<T, int64_t>) ++distances;
        else if constexpr (std::is_same_v<T, Fraction>) ++fractions;
        else if constexpr (zon::Record<T>) zon_fields(*this, value);
        // lists, optionals, bytes, flags and enums: nothing outside the lists to count
    }
    // The walk calls one of two names depending on how a field is described; for counting, both
    // mean the same. The field name and the integer width are ignored, and the width has a default
    // because the description may leave it out.
    template <class T>
    void field(std::string_view, T& value, zon::IntWidth = {}) { visit(value); }
    template <class T>
    void required(std::string_view, T& value, zon::IntWidth = {}) { visit(value); }
};

TEST(ParamsRecords, TheDescriptionHoldsTheTestedValuesTheCheckerWalks) {
    // A default record is enough, because the counter looks at types and never at values. The
    // lists in it are not entered either, so their being empty changes nothing.
    Params p;
    KindCounter k;
    zon_fields(k, p);
    // These totals change whenever a number or fraction is added to a record or removed from one
    // outside the lists. A difference here is the sign to look at what the range checker does with
    // the new field before updating the number.
    EXPECT_EQ(k.counts, 146);
    EXPECT_EQ(k.distances, 213);
    EXPECT_EQ(k.fractions, 146);
    // Counts only the direct fields of Params, its sections, and not what lies inside them.
    EXPECT_EQ(zon::field_count<Params>(), 22u);
}

}
}
