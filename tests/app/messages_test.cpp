#include "app/messages.hpp"

#include <functional>
#include <gtest/gtest.h>

namespace vorlanth {
namespace {

std::string captured(const std::function<void()>& print) {
    ::testing::internal::CaptureStderr();
    print();
    return ::testing::internal::GetCapturedStderr();
}

TEST(Messages, EachPrintsItsOneLine) {
    struct Case {
        std::function<void()> print;
        std::string text;
    };
    const Case cases[] = {
        {[] { print_error_name(Error::Sdl); }, "vorlanth: Sdl\n"},
        {[] { print_error_name(Error::WriteFailed); }, "vorlanth: WriteFailed\n"},
        {[] { print_no_area(65535); }, "vorlanth: the pack has no area 65535\n"},
        {[] { print_no_expert_run(); }, "vorlanth: the pack has no expert run\n"},
        {[] { print_no_level_in_world(9); }, "vorlanth: the pack has no level in world 9\n"},
        {[] { print_broken_pack("pack.zon: 3:5: error: expected struct\n"); },
         "vorlanth: the pack is broken: pack.zon: 3:5: error: expected struct\n\n"},
        {[] { print_cannot_open("packs/a", Error::AccessDenied); }, "vorlanth: cannot open packs/a: AccessDenied\n"},
        {[] { print_cannot_read("data/packs", Error::NotDir); }, "vorlanth: cannot read data/packs: NotDir\n"},
        {[] { print_no_data_directory(); }, "vorlanth: no data directory; give one with --data\n"},
        {[] { print_no_sound(); }, "vorlanth: the pack has no sound\n"},
        {[] { print_no_such_sound("jump"); }, "vorlanth: the sound has no effect or track jump\n"},
        {[] { print_no_track("area7"); }, "vorlanth: no track area7\n"},
        {[] { print_bad_area_track(); }, "vorlanth: name an area's track as area<n>\n"},
        {[] { print_no_looks(); }, "vorlanth: the pack has no looks\n"},
        {[] { print_cannot_read_script("s.txt", Error::FileNotFound); },
         "vorlanth: cannot read the script s.txt: FileNotFound\n"},
        {[] { print_bad_script_token(); }, "vorlanth: bad script token\n"},
        {[] { print_cannot_write("out.png", Error::NoSpaceLeft); }, "vorlanth: cannot write out.png: NoSpaceLeft\n"},
        {[] { print_env_parse(Error::OutOfMemory); },
         "vorlanth: failed to parse environment variables: OutOfMemory\n"},
        {[] { print_imported_into("data/packs/game"); }, "vorlanth: imported into data/packs/game\n"},
        {[] { print_nothing_saved(); }, "vorlanth: no data directory; nothing is saved\n"},
        {[] { print_cannot_make("data", Error::NotDir); }, "vorlanth: cannot make data: NotDir\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(captured(c.print), c.text);
}

// A name the user gave goes out with a line feed, an escape, a NUL, a C1 control and a
// byte that is no UTF-8 written as \xNN; the rest of it, é included, as it is.
TEST(Messages, NamesTheUserGaveAreWrittenEscaped) {
    const std::string name("a\nb\x1b[31m\0c\xc2\x9b\xff\xc3\xa9", 15);
    const std::string shown = "a\\x0ab\\x1b[31m\\x00c\\xc2\\x9b\\xff\xc3\xa9";
    struct Case {
        std::function<void()> print;
        std::string text;
    };
    const Case cases[] = {
        {[&] { print_cannot_open(name, Error::AccessDenied); }, "vorlanth: cannot open " + shown + ": AccessDenied\n"},
        {[&] { print_cannot_read(name, Error::NotDir); }, "vorlanth: cannot read " + shown + ": NotDir\n"},
        {[&] { print_cannot_read(name, Error::StreamTooLong, "; kept as " + name + ".bad"); },
         "vorlanth: cannot read " + shown + ": StreamTooLong; kept as " + shown + ".bad\n"},
        {[&] { print_no_such_sound(name); }, "vorlanth: the sound has no effect or track " + shown + "\n"},
        {[&] { print_no_track(name); }, "vorlanth: no track " + shown + "\n"},
        {[&] { print_cannot_read_script(name, Error::AccessDenied); },
         "vorlanth: cannot read the script " + shown + ": AccessDenied\n"},
        {[&] { print_cannot_write(name, Error::NoSpaceLeft); }, "vorlanth: cannot write " + shown + ": NoSpaceLeft\n"},
        {[&] { print_imported_into(name); }, "vorlanth: imported into " + shown + "\n"},
        {[&] { print_cannot_make(name, Error::NotDir); }, "vorlanth: cannot make " + shown + ": NotDir\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(captured(c.print), c.text);
}

TEST(Messages, FailingTwinsEndWithStatusOne) {
    EXPECT_EXIT(fail_no_area(3), ::testing::ExitedWithCode(1), "^vorlanth: the pack has no area 3\n$");
    EXPECT_EXIT(fail_cannot_write("x.wav", Error::IsDir), ::testing::ExitedWithCode(1),
                "^vorlanth: cannot write x.wav: IsDir\n$");
    EXPECT_EXIT(fail_bad_script_token(), ::testing::ExitedWithCode(1), "^vorlanth: bad script token\n$");
    EXPECT_EXIT(exit_usage(), ::testing::ExitedWithCode(2), "^usage: vorlanth \\[options\\]\n");
}

}
}
