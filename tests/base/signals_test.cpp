// The process's signal handlers: one goes on a signal only where the default action
// stands, and comes off only where it still stands, so that a signal the process was
// started to ignore, or one somebody else handles, is left as it was.
#include "base/signals.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlanth {
namespace {

volatile std::sig_atomic_t caught = 0;
void ours(int) { caught = caught + 1; }
void theirs(int) {}
void theirs_with_info(int, siginfo_t*, void*) {}

struct sigaction disposition(int sig) {
    struct sigaction now {};
    ::sigaction(sig, nullptr, &now);
    return now;
}

void set_plain(int sig, void (*handler)(int)) {
    struct sigaction now {};
    now.sa_handler = handler;
    sigemptyset(&now.sa_mask);
    ::sigaction(sig, &now, nullptr);
}

void set_with_info(int sig) {
    struct sigaction now {};
    now.sa_sigaction = theirs_with_info;
    now.sa_flags = SA_SIGINFO;
    sigemptyset(&now.sa_mask);
    ::sigaction(sig, &now, nullptr);
}

// Each test leaves SIGUSR2 as it found it.
struct Signals : ::testing::Test {
    struct sigaction saved = disposition(SIGUSR2);
    void TearDown() override { ::sigaction(SIGUSR2, &saved, nullptr); }
};

constexpr int kept_flags = SA_SIGINFO | SA_RESTART | SA_RESETHAND;

TEST_F(Signals, AHandlerGoesOnlyWhereTheDefaultActionStands) {
    const struct Case {
        const char* name;
        void (*before)();
        bool taken;
    } cases[] = {
        {"the default action", [] { set_plain(SIGUSR2, SIG_DFL); }, true},
        {"ignored, as nohup or a background job leaves it", [] { set_plain(SIGUSR2, SIG_IGN); }, false},
        {"another handler", [] { set_plain(SIGUSR2, theirs); }, false},
        {"another handler with SA_SIGINFO", [] { set_with_info(SIGUSR2); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        const struct sigaction before = disposition(SIGUSR2);
        EXPECT_EQ(take_signal(SIGUSR2, ours, SA_RESTART), c.taken);
        const struct sigaction taken = disposition(SIGUSR2);
        EXPECT_EQ(taken.sa_handler, c.taken ? ours : before.sa_handler);
        EXPECT_EQ(taken.sa_flags & kept_flags, c.taken ? SA_RESTART : before.sa_flags & kept_flags);

        give_back_signal(SIGUSR2, ours);
        const struct sigaction given_back = disposition(SIGUSR2);
        EXPECT_EQ(given_back.sa_handler, c.taken ? SIG_DFL : before.sa_handler);
        EXPECT_EQ(given_back.sa_flags & kept_flags, c.taken ? 0 : before.sa_flags & kept_flags);
    }
}

// Giving back takes off only our own handler: one put over it since stays.
TEST_F(Signals, GivingBackLeavesAHandlerPutSince) {
    set_plain(SIGUSR2, SIG_DFL);
    ASSERT_TRUE(take_signal(SIGUSR2, ours, 0));
    set_plain(SIGUSR2, theirs);
    give_back_signal(SIGUSR2, ours);
    EXPECT_EQ(disposition(SIGUSR2).sa_handler, theirs);
}

// With SA_RESETHAND the first signal is caught and the default action comes back with it,
// so a second one ends the process by that signal.
TEST_F(Signals, WithResetHandASecondSignalEndsTheProcess) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        set_plain(SIGUSR2, SIG_DFL);
        if (!take_signal(SIGUSR2, ours, SA_RESTART | SA_RESETHAND)) ::_exit(3);
        ::raise(SIGUSR2);
        if (caught != 1 || disposition(SIGUSR2).sa_handler != SIG_DFL) ::_exit(1);
        ::raise(SIGUSR2);
        ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGUSR2) << status;
}

}
}
