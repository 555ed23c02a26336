// A report of the sanitizer build ends the program by SIGABRT, a report of undefined
// behaviour as well as one of a bad address, so that it cannot pass for the program's own
// failure: a test that runs a program as the end-to-end tests run vorlanth and expects
// status 1 fails on it, even one that does not read every line.
#include "app/process.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace vorlanth {
namespace {

TEST(SanitizerReports, EndByAbortAndNeverWithTheProgramsOwnStatus) {
    const struct {
        const char* fault;
        const char* report;  // a piece of the sanitizer's report, none for the program's own failure
    } cases[] = {
        {"none", nullptr},
        {"overflow", "runtime error: signed integer overflow"},
        {"address", "AddressSanitizer: heap-buffer-overflow"},
    };
    // Without the test run's own sanitizer options: those built into the program decide.
    testing::RunEnvironment env;
    env.vars = {"ASAN_OPTIONS=", "UBSAN_OPTIONS="};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        const testing::ProcessResult r = testing::run_program_file(VORLANTH_PLANTED_FAULTS, {c.fault, "1"}, env);
        if (c.report == nullptr) {
            EXPECT_EQ(r.status, 1) << c.fault;
            EXPECT_EQ(r.err, "vorlanth: the planted failure\n") << c.fault;
            continue;
        }
        // The check of an end-to-end test that expects the game's own failure fails.
        EXPECT_NONFATAL_FAILURE(EXPECT_EQ(r.status, 1), "r.status");
        EXPECT_EQ(r.signal, SIGABRT) << c.fault << ": " << r.err;
        EXPECT_NE(r.err.find(c.report), std::string::npos) << c.fault << ": " << r.err;
        EXPECT_EQ(r.err.find("vorlanth: the planted failure"), std::string::npos) << c.fault << " ran on past its report";
    }
}

}
}
