// The pose stage: how players and objects choose their pose, their picture and the rest of
// their look after a step. The states are set up by the tests; the stage only reads them.
#include "game/fixture.hpp"
#include "game/poses.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vorlanth::game::testing {
namespace {

using pack::PoseId;

// Looks in which every single pose and every set pose shows four pictures, and an area
// with three glow palettes.
std::unique_ptr<Session> posing_session(uint8_t players = 1) {
    // Row 1 holds a used block at column 10 and a brick at column 11; the test of bounces reads
    // their tiles to tell a used block's picture from a bumped one's.
    pack::Pack pack = one_area_pack({
        "................",
        "..........UB....",
        "................",
        "################",
    });
    pack::Looks looks;
    // Four pictures make frame numbers wrap modulo 4, so a test can follow several changes before
    // picture 0 comes round again.
    looks.pictures.resize(4);
    for (pack::Picture& picture : looks.pictures) picture.w = picture.h = 16;
    const pack::Pose four{.pictures = {0, 1, 2, 3}};
    // The callback is given each slot as const. Writing through the cast is defined because looks
    // itself is a non-const local object.
    pack::for_each_single_pose(looks.poses, [&](const pack::OptionalPose& slot) { const_cast<pack::OptionalPose&>(slot) = four; });
    looks.sets.push_back(pack::LookSet{.bumped = four, .used = four, .lift = four, .end_figure = four});
    pack.looks = looks;
    pack.areas[0].glow_palettes.assign(3, pack::Palette(4, 0));
    // The pack is moved into the session, so looks and palettes have to be in it by now; a test
    // that wants other values changes s->pack afterwards.
    auto s = start_session(std::move(pack), players);
    // The tests below run only the pose stage, so the ground state that a game step would leave
    // behind is put in by hand. Standing on the ground both at the step's start and after it is
    // the neutral case from which each test departs.
    for (Player& p : s->game->players) {
        p.still_frames = 0;
        p.on_ground = true;
        p.was_on_ground = true;
    }
    return s;
}

// Runs the pose stage alone: nothing moves, ages or counts down between calls, so tests advance
// ages, mode frames and timers themselves. What the stage remembers between calls, such as how
// long a picture has been shown, does carry on.
void pose_step(Session& s) { update_poses(*s.game, s.pack); }

// The reference points into the player, so it shows the result of the latest pose_step; copy a
// value out to compare it with a later step.
const LookRecord& look(const Session& s, size_t player = 0) { return s.game->players[player].look.record; }

// Runs a walking player for `steps` steps at the speeds given by `speed(step)`, and gives
// the steps (from 1) at which his walk picture changed.
template <class F>
std::vector<int> walk_picture_changes(int steps, F speed) {
    // A new session for each run keeps the picture timing of one speed from leaking into the next.
    auto s = posing_session();
    Player& p = s->game->players[0];
    std::vector<int> changes;
    // Starting from 0 means the first picture, which is 0, does not count as a change.
    uint16_t last = 0;
    for (int i = 1; i <= steps; ++i) {
        // Both speeds are set alike, so the result does not depend on whether the stage reads the
        // speed before or after the step.
        p.vx = p.start_vx = speed(i);
        pose_step(*s);
        EXPECT_EQ(look(*s).pose, PoseId::player_small_walk);
        if (look(*s).frame != last) changes.push_back(i);
        last = look(*s).frame;
    }
    return changes;
}

TEST(PlayerPoses, TheWalkPictureChangesByTheSpeedBandWithTheStepLatched) {
    // At 3 pixels a step each picture lasts 4 steps: picture 0 in steps 1 to 4, picture 1 from
    // step 5. At 1.5 pixels it lasts 5 steps, at 1 pixel 10.
    EXPECT_EQ(walk_picture_changes(20, [](int) { return from_pixels(3); }), (std::vector<int>{5, 9, 13, 17}));
    EXPECT_EQ(walk_picture_changes(20, [](int) { return fixed_one * 3 / 2; }), (std::vector<int>{6, 11, 16}));
    EXPECT_EQ(walk_picture_changes(30, [](int) { return fixed_one; }), (std::vector<int>{11, 21}));
    // Faster from the 12th step: the picture after the change at 11 still lasts 10 steps.
    EXPECT_EQ(walk_picture_changes(30, [](int i) { return i < 12 ? fixed_one : from_pixels(3); }),
              (std::vector<int>{11, 21, 25, 29}));
}

TEST(PlayerPoses, JumpingAndWalkingOffALedge) {
    auto s = posing_session();
    Player& p = s->game->players[0];
    // was_on_ground is still true here, just as in the first step off a ledge; it is jumped that
    // makes this a jump.
    p.on_ground = false;
    p.jumped = true;
    pose_step(*s);
    EXPECT_EQ(look(*s).pose, PoseId::player_small_jump) << "from the jump's first step";
    p.jumped = false;
    // These flags are the same as those of q in the air below, yet the pose differs: in the air it
    // follows from how he left the ground, which the stage has to remember.
    p.was_on_ground = false;
    pose_step(*s);
    EXPECT_EQ(look(*s).pose, PoseId::player_small_jump) << "and on while in the air";

    // Walking off a ledge: the walk pose, its picture holding until he lands.
    auto t = posing_session();
    Player& q = t->game->players[0];
    q.vx = q.start_vx = from_pixels(3);
    // With 4 steps to a picture, six steps end in the second step of picture 1, so he leaves the
    // ground partway through a picture.
    for (int i = 0; i < 6; ++i) pose_step(*t);
    q.on_ground = false;  // the step he walks off: on the ground at its start
    pose_step(*t);
    EXPECT_EQ(look(*t).pose, PoseId::player_small_walk);
    const uint16_t frame = look(*t).frame;
    q.was_on_ground = false;
    for (int i = 0; i < 20; ++i) {
        pose_step(*t);
        EXPECT_EQ(look(*t).pose, PoseId::player_small_walk);
        EXPECT_EQ(look(*t).frame, frame) << "the picture does not change in the air";
    }
    // Landed, the picture goes on a whole walk step later.
    q.on_ground = q.was_on_ground = true;
    // Picture 1 had been shown for two steps on the ground before he walked off. A count merely
    // paused in the air would change it after two more; the full four steps here show that it
    // starts afresh.
    for (int i = 1; i <= 4; ++i) {
        pose_step(*t);
        EXPECT_EQ(look(*t).frame, frame) << i;
    }
    pose_step(*t);
    EXPECT_EQ(look(*t).frame, (frame + 1) % 4);
}

TEST(PlayerPoses, SkidOnlyFromTheSkidSpeed) {
    // He moves left while facing right. The limit is 1.25 pixels a step and counts as reached: one
    // fixed-point unit slower already gives the walk pose.
    const struct Case {
        Fixed vx;
        PoseId pose;
    } cases[] = {
        {-fixed_one * 5 / 4, PoseId::player_small_skid},
        {-fixed_one * 5 / 4 + 1, PoseId::player_small_walk},
        {-from_pixels(2), PoseId::player_small_skid},
    };
    for (const Case& c : cases) {
        auto s = posing_session();
        Player& p = s->game->players[0];
        p.vx = p.start_vx = c.vx;
        p.facing = Side::right;
        p.heading = Side::left;
        pose_step(*s);
        EXPECT_EQ(look(*s).pose, c.pose) << c.vx;
        // Mirroring follows facing, not the motion, which goes to the left here.
        EXPECT_FALSE(look(*s).mirror);
    }
}

TEST(PlayerPoses, GrowingShowsTheGrowStepsAfterGrowStart) {
    auto s = posing_session();
    // Changed in this session's pack only. Starting at 3 leaves frames 1 and 2 to show what is
    // posed before the grow pictures begin.
    s->pack.params.looks.grow_start = 3;
    Player& p = s->game->players[0];
    p.power = Power::big;  // growing to big
    std::vector<std::pair<PoseId, uint16_t>> shown;
    for (uint32_t frames = 1; frames <= 70; ++frames) {
        // power already holds the new size while the mode keeps the old one in from.
        p.mode = GrowMode{.frames = frames, .from = Power::small};
        pose_step(*s);
        shown.emplace_back(look(*s).pose, look(*s).frame);
    }
    EXPECT_EQ(shown[0].first, PoseId::player_big_stand) << "the general rule before grow_start";
    EXPECT_EQ(shown[1].first, PoseId::player_big_stand);
    // grow_steps 0 1 0 1 0 1 1, one every 9 steps from frame 3, the last held.
    const uint16_t expected[] = {0, 1, 0, 1, 0, 1, 1, 1};
    for (uint32_t frames = 3; frames <= 70; ++frames) {
        EXPECT_EQ(shown[frames - 1].first, PoseId::player_grow);
        // Frame 3 gives index 0 and frame 12 index 1. Frame 66 gives 63 / 9 = 7, one past the
        // seven steps, where the table repeats the last; frame 70 still gives 7.
        EXPECT_EQ(shown[frames - 1].second, expected[std::min<uint32_t>((frames - 3) / 9, 7)]) << frames;
    }
    EXPECT_FALSE(look(*s).fire);
}

TEST(PlayerPoses, HurtShrinksThenShowsTheSmallJump) {
    auto s = posing_session();
    Player& p = s->game->players[0];
    // He is already small while he shrinks, so the shrink pictures come from the mode and not from
    // his power.
    p.power = Power::small;
    std::vector<uint16_t> shrink;
    for (uint32_t frames = 1; frames <= 60; ++frames) {
        p.mode = HurtMode{.frames = frames};
        pose_step(*s);
        if (look(*s).pose == PoseId::player_shrink) shrink.push_back(look(*s).frame);
        else EXPECT_EQ(look(*s).pose, PoseId::player_small_jump) << frames;
    }
    // shrink_steps 1 0 1 0 0, 9 steps each from frame 1.
    ASSERT_EQ(shrink.size(), 45u);
    EXPECT_EQ(shrink[0], 1);
    EXPECT_EQ(shrink[9], 0);
    EXPECT_EQ(shrink[18], 1);
    EXPECT_EQ(shrink[44], 0);
}

TEST(PlayerPoses, InvincibilityGlowsFastThenPulsesSlowly) {
    auto s = posing_session();
    Player& p = s->game->players[0];
    std::vector<uint8_t> fast;
    // The timer counts down, and the glow runs on t = 480 - left, so this loop covers t 0 to 119.
    for (uint32_t left = 480; left >= 361; --left) {
        p.invincible_left = left;
        pose_step(*s);
        EXPECT_TRUE(look(*s).glow);
        fast.push_back(look(*s).glow_phase);
    }
    // The fast glow changes phase every two steps: t / 2 modulo the three palettes, so t 6 is back
    // at phase 0.
    EXPECT_EQ((std::vector<uint8_t>(fast.begin(), fast.begin() + 7)), (std::vector<uint8_t>{0, 0, 1, 1, 2, 2, 0}));
    p.invincible_left = 120;  // t 360: 360 / 30 = 12, mod 3
    pose_step(*s);
    EXPECT_EQ(look(*s).glow_phase, 0);
    // This value tells the two rates apart: the fast one would give 390 / 2 = 195, mod 3 = 0.
    p.invincible_left = 90;   // t 390: 13 mod 3
    pose_step(*s);
    EXPECT_EQ(look(*s).glow_phase, 1);
    p.invincible_left = 0;
    pose_step(*s);
    EXPECT_FALSE(look(*s).glow);
}

TEST(PlayerPoses, AHurtPlayerBlinksEveryStep) {
    auto s = posing_session();
    Player& p = s->game->players[0];
    std::vector<bool> visible;
    // Even values hide him and odd ones show him, except 0: the timer has run out, so he stays
    // visible.
    for (uint32_t left : {100u, 99u, 98u, 97u, 1u, 0u}) {
        p.hurt_left = left;
        pose_step(*s);
        visible.push_back(look(*s).visible);
    }
    EXPECT_EQ(visible, (std::vector<bool>{false, true, false, true, true, true}));
}

TEST(PlayerPoses, AClimbingPlayerWhoStopsShowsTheFirstClimbPicture) {
    auto s = posing_session();
    Player& p = s->game->players[0];
    p.climb = Climb{};
    p.on_ground = false;
    p.vy = -fixed_one;
    // With 16 steps to a picture the single change comes at step 17. Negative vy is upward.
    for (int i = 0; i < 20; ++i) pose_step(*s);
    EXPECT_EQ(look(*s).pose, PoseId::player_small_climb);
    EXPECT_EQ(look(*s).frame, 1) << "climb_look_up 16: one change in 20 steps";
    p.vy = 0;
    pose_step(*s);
    // Stopping goes back to picture 0 at once instead of holding picture 1.
    EXPECT_EQ(look(*s).frame, 0);
    EXPECT_FALSE(look(*s).behind);
    p.climb->arrival = VineArrival{};
    pose_step(*s);
    EXPECT_TRUE(look(*s).behind) << "climbing in from a vine link";
}

TEST(PlayerPoses, TheThrowOverlayLastsTheWalkStep) {
    auto s = posing_session();
    Player& p = s->game->players[0];
    p.vx = p.start_vx = from_pixels(3);  // walk step 4
    p.threw = true;
    pose_step(*s);
    // threw is set for one step only, so the stage has to keep the overlay going by itself.
    p.threw = false;
    EXPECT_TRUE(look(*s).third);
    EXPECT_EQ(look(*s).third_pose, PoseId::player_big_throw);
    EXPECT_EQ(look(*s).third_rows, 14) << "throw_look_rows while he moves";
    // The overlay's length was fixed in the step of the throw: 4 steps at 3 pixels, that step
    // included. Stopping now does not alter it, so it shows in steps 2 to 4 and is gone in the
    // fifth.
    p.vx = 0;
    p.on_ground = false;
    p.was_on_ground = false;
    p.jumped = true;  // a change of pose keeps the overlay
    for (int i = 2; i <= 4; ++i) {
        pose_step(*s);
        EXPECT_TRUE(look(*s).third) << i;
        EXPECT_EQ(look(*s).third_rows, 0xFFFF) << "all rows standing";
    }
    pose_step(*s);
    EXPECT_FALSE(look(*s).third);
}

TEST(PlayerPoses, TheRestOfTheRecord) {
    auto s = posing_session();
    Player& p = s->game->players[0];
    p.facing = Side::left;
    p.power = Power::fire;
    p.mode = PipeMode{};
    pose_step(*s);
    EXPECT_TRUE(look(*s).mirror);
    EXPECT_TRUE(look(*s).fire);
    EXPECT_TRUE(look(*s).behind);
    EXPECT_TRUE(look(*s).visible);
    EXPECT_FALSE(look(*s).second);
    EXPECT_EQ(look(*s).pose, PoseId::player_big_stand);
    p.mode = GoalMode{.step = GoalFireworks{}};
    pose_step(*s);
    EXPECT_TRUE(look(*s).behind);
    p.mode = DyingMode{.frames = 3};
    pose_step(*s);
    // His power is still fire here: the defeated pose is the same whatever his size.
    EXPECT_EQ(look(*s).pose, PoseId::player_small_defeated);
    EXPECT_FALSE(look(*s).behind);
}

// Objects.

Object& add(Session& s, ObjectPayload payload, uint32_t age = 1) {
    // Takes the next slot of the existing array, so references returned earlier stay good while a
    // test adds more objects.
    Object& o = s.game->objects[s.game->object_count++];
    // Clears the slot first, so no look or motion from an earlier use remains; callers set dx and
    // the like after this returns.
    o = Object{};
    o.serial = s.game->next_serial++;
    o.age = age;
    o.payload = std::move(payload);
    return o;
}

const LookRecord& look_of(const Object& o) {
    // EXPECT_TRUE notes a missing record but does not stop the test, so an empty record is
    // returned instead of reading an empty optional. It is static because the caller gets a
    // reference.
    EXPECT_TRUE(o.look.record.has_value());
    static const LookRecord none;
    return o.look.record ? *o.look.record : none;
}

TEST(ObjectPoses, EnemiesChangePicturesEveryEnemyStepAndWaitWhileAPlayerGrows) {
    auto s = posing_session();
    Object& walker = add(*s, Walker{}, 0);
    std::vector<uint16_t> frames;
    for (uint32_t age = 1; age <= 61; ++age) {
        walker.age = age;
        pose_step(*s);
        frames.push_back(look_of(walker).frame);
    }
    EXPECT_EQ(frames[14], 0);   // age 15: (15 - 1) / 15
    EXPECT_EQ(frames[15], 1);   // age 16
    EXPECT_EQ(frames[45], 3);   // age 46
    EXPECT_EQ(frames[60], 0);   // age 61: picture 4 of 4
    s->game->players[0].mode = GrowMode{.frames = 2, .from = Power::small};
    // In a running world age 20 would show picture (20 - 1) / 15 = 1.
    walker.age = 20;
    pose_step(*s);
    EXPECT_EQ(look_of(walker).frame, 0) << "the world waits";
    EXPECT_EQ(look_of(walker).pose, PoseId::walker_move);
}

TEST(ObjectPoses, AnExplosionStepsFromItsOwnStart) {
    auto s = posing_session();
    s->pack.looks->poses.explosion->step = 3;
    s->pack.looks->poses.fireball->step = 2;
    Object& fireball = add(*s, Fireball{}, 41);
    pose_step(*s);
    EXPECT_EQ(look_of(fireball).frame, (40 / 2) % 4);
    std::get<Fireball>(fireball.payload).burst = 10;
    std::vector<uint16_t> frames;
    for (int i = 0; i < 8; ++i) {
        // burst keeps its value while the age runs from 42 to 49, so the stage must note when the
        // explosion began. Counted from the fireball's age, the first picture would be (41 / 3) %
        // 4 = 1 instead of 0.
        ++fireball.age;
        pose_step(*s);
        EXPECT_EQ(look_of(fireball).pose, PoseId::explosion);
        frames.push_back(look_of(fireball).frame);
    }
    EXPECT_EQ(frames, (std::vector<uint16_t>{0, 0, 0, 1, 1, 1, 2, 2}));
}

TEST(ObjectPoses, KindsThatChooseByTheirState) {
    auto s = posing_session();
    s->game->level = 0;
    // The turning boss below takes its pose from this level's figure.
    s->pack.levels[0].defeat_figure = pack::DefeatFigure::lobber;
    // The map: a used block at column 10, row 1, a brick at 11.
    Object& used = add(*s, Bounce{.column = 10, .row = 1, .bumped = false, .player = 0});
    // This bounce differs from the one before only in its column: the tile in the map decides
    // between the used and the bumped picture.
    Object& bumped = add(*s, Bounce{.column = 11, .row = 1, .bumped = false, .player = 0});
    Object& outside = add(*s, Bounce{.column = -3, .row = 1, .bumped = false, .player = 0});
    Boss turning_boss;
    turning_boss.defeat = BossDefeat::turning;
    // Facing left would not mirror a fighting boss either; the checks below expect no mirror and
    // no second part once it is turning.
    turning_boss.facing_left = true;
    Object& turning = add(*s, turning_boss);
    Boss fighting_boss;
    fighting_boss.mouth = 3;
    fighting_boss.feet = true;
    Object& boss = add(*s, fighting_boss);
    Object& popup = add(*s, Popup{});
    Object& pole = add(*s, PolePoints{});
    Object& bridge = add(*s, Bridge{});
    Object& cannon = add(*s, Cannon{});
    Object& coins = add(*s, CoinPopup{});
    pose_step(*s);

    EXPECT_EQ(look_of(used).pose, PoseId::set_used);
    EXPECT_EQ(look_of(bumped).pose, PoseId::set_bumped);
    EXPECT_EQ(look_of(outside).pose, PoseId::set_bumped) << "outside the map counts as tile 0";
    EXPECT_EQ(look_of(turning).pose, PoseId::lobber_defeated);
    EXPECT_FALSE(look_of(turning).mirror);
    EXPECT_FALSE(look_of(turning).second);
    EXPECT_EQ(look_of(boss).pose, PoseId::boss_front_open);
    EXPECT_TRUE(look_of(boss).mirror) << "facing right";
    EXPECT_TRUE(look_of(boss).second);
    EXPECT_EQ(look_of(boss).second_pose, PoseId::boss_rear_moved);
    // boss_rear.x is meant for a boss facing left, so it changes sign when the picture is
    // mirrored; the vertical offset does not.
    EXPECT_EQ(look_of(boss).second_dx, -s->pack.params.castle.boss_rear.x);
    EXPECT_EQ(look_of(boss).second_dy, s->pack.params.castle.boss_rear.y);
    // These kinds get no record at all. look_of would count that as a failure, so the optional is
    // tested directly.
    for (const Object* none : {&popup, &pole, &bridge, &cannon, &coins}) EXPECT_FALSE(none->look.record.has_value());
}

TEST(ObjectPoses, AVineShowsOnceItIsSixteenHigh) {
    auto s = posing_session();
    ClimbingVine vine;
    vine.height = 15;
    Object& o = add(*s, vine);
    pose_step(*s);
    // Below 16 the vine still has a record, only marked not visible, unlike the kinds that get
    // none.
    EXPECT_FALSE(look_of(o).visible);
    std::get<ClimbingVine>(o.payload).height = 16;
    pose_step(*s);
    EXPECT_TRUE(look_of(o).visible);
    EXPECT_EQ(look_of(o).pose, PoseId::vine_top);
}

TEST(ObjectPoses, APulsingSwimmerOpensForTheLastStepsOfItsSink) {
    auto s = posing_session();
    PulsingSwimmer swimmer;
    swimmer.sinking = true;
    Object& o = add(*s, swimmer);
    // The cases sit on both sides of each limit: open from sink step 23 up to and including 60.
    const struct Case {
        uint32_t sink_steps;
        PoseId pose;
    } cases[] = {{22, PoseId::pulsing_swimmer_closed}, {23, PoseId::pulsing_swimmer_open},
                 {60, PoseId::pulsing_swimmer_open}, {61, PoseId::pulsing_swimmer_closed}};
    for (const Case& c : cases) {
        std::get<PulsingSwimmer>(o.payload).sink_steps = c.sink_steps;
        pose_step(*s);
        EXPECT_EQ(look_of(o).pose, c.pose) << c.sink_steps;
    }
}

TEST(ObjectPoses, ABulletHidesBehindItsCannonForItsFirstSteps) {
    auto s = posing_session();
    Object& bullet = add(*s, Bullet{}, 0);
    std::vector<bool> behind;
    for (uint32_t age = 0; age <= 4; ++age) {
        bullet.age = age;
        pose_step(*s);
        behind.push_back(look_of(bullet).behind);
    }
    // Of the ages 0 to 4 only 2 puts it behind. The stomped check below uses that same age, so the
    // stomp alone makes the difference.
    EXPECT_EQ(behind, (std::vector<bool>{false, false, true, false, false}));
    bullet.age = 2;
    std::get<Bullet>(bullet.payload).stomped = true;
    pose_step(*s);
    EXPECT_FALSE(look_of(bullet).behind);
}

TEST(ObjectPoses, ARestingShellShowsItsLegsEveryOtherEnemyStep) {
    auto s = posing_session();
    ShellWalker shell;
    shell.shell = ShellState::resting;
    shell.legs = true;
    Object& o = add(*s, shell, 1);
    pose_step(*s);
    // Legs show when (age - 1) / 15 is odd: 0 at age 1, 1 at age 16 and 2 at age 31, so having
    // legs set is not enough.
    EXPECT_EQ(look_of(o).pose, PoseId::shell_walker_plain_shell);
    o.age = 16;
    pose_step(*s);
    EXPECT_EQ(look_of(o).pose, PoseId::shell_walker_plain_legs);
    std::get<ShellWalker>(o.payload).upside_down = true;
    std::get<ShellWalker>(o.payload).armored = true;
    pose_step(*s);
    EXPECT_EQ(look_of(o).pose, PoseId::shell_walker_armored_upside_down_legs);
    o.age = 31;
    pose_step(*s);
    EXPECT_EQ(look_of(o).pose, PoseId::shell_walker_armored_upside_down);
    EXPECT_FALSE(look_of(o).mirror) << "a shell that is not walking is never mirrored";
}

TEST(ObjectPoses, MirroredByTheirMotion) {
    auto s = posing_session();
    Object& walker = add(*s, Walker{});
    // The flat walker and the item get the same leftward dx but are not mirrored, and the drifter
    // is mirrored by its turned flag, so each kind has its own rule.
    walker.dx = -1;
    Walker flat_walker;
    flat_walker.flat = 2;
    Object& flat = add(*s, flat_walker);
    flat.dx = -1;
    Drifter turned_drifter;
    turned_drifter.turned = true;
    Object& drifter = add(*s, turned_drifter);
    Object& item = add(*s, Item{.item_type = ItemType::invincibility, .risen = 0, .rise_steps = 0, .out_steps = {}}, 9);
    item.dx = -1;
    pose_step(*s);
    EXPECT_TRUE(look_of(walker).mirror);
    EXPECT_FALSE(look_of(flat).mirror);
    EXPECT_EQ(look_of(flat).pose, PoseId::walker_flat);
    EXPECT_TRUE(look_of(drifter).mirror);
    EXPECT_FALSE(look_of(item).mirror);
    EXPECT_TRUE(look_of(item).glow);
    // Age 9 gives (9 - 1) / 2 = 4, and 4 mod 3 palettes is phase 1.
    EXPECT_EQ(look_of(item).glow_phase, (8 / 2) % 3);
}

}
}
