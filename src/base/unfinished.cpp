#include "base/unfinished.hpp"

#include "base/signals.hpp"

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vorlanth::fs {

namespace {

// Plain data only, so that a signal handler can read it: a slot is filled first and then
// marked used.
struct Unfinished {
    std::atomic<bool> used{false};
    int folder = -1;
    char name[NAME_MAX + 1] = {};
    void (*clean_up)() = nullptr;  // instead of removing the file `name`
};
std::array<Unfinished, 8> unfinished;
std::atomic<int> listed{0};

// The signals whose default action ends the process and that can be caught. SIGXFSZ is
// not among them: the shell ignores it, so that a file size limit is a write error.
constexpr int ending_signals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,
                                  SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM,
                                  SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS};
// Which signals carry our handler now.
std::array<bool, 65> ours{};

void remove_unfinished() {
    for (Unfinished& u : unfinished) {
        if (!u.used.exchange(false)) continue;
        if (u.clean_up != nullptr) u.clean_up();
        else ::unlinkat(u.folder, u.name, 0);
    }
}

void on_exit() { remove_unfinished(); }

void on_signal(int sig) {
    remove_unfinished();
    give_back_signal(sig, on_signal);
    ::raise(sig);  // delivered with the default action once this handler returns
}

template <class F>
void for_each_ending_signal(F f) {
    for (int sig : ending_signals) f(sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) f(sig);
}

void install_handlers() {
    static bool exit_prepared = false;
    if (!exit_prepared) {
        exit_prepared = true;
        std::atexit(on_exit);
    }
    for_each_ending_signal([](int sig) {
        if (sig < 0 || static_cast<size_t>(sig) >= ours.size()) return;
        if (take_signal(sig, on_signal, 0)) ours[static_cast<size_t>(sig)] = true;
    });
}

// Gives back the default action where our handler still stands.
void remove_handlers() {
    for_each_ending_signal([](int sig) {
        if (sig < 0 || static_cast<size_t>(sig) >= ours.size() || !ours[static_cast<size_t>(sig)]) return;
        ours[static_cast<size_t>(sig)] = false;
        give_back_signal(sig, on_signal);
    });
}

}

namespace {

int list(int folder, std::string_view name, void (*clean_up)()) {
    for (size_t i = 0; i < unfinished.size(); ++i) {
        Unfinished& u = unfinished[i];
        if (u.used.load()) continue;
        u.folder = folder;
        if (!name.empty()) std::memcpy(u.name, name.data(), name.size());
        u.name[name.size()] = '\0';
        u.clean_up = clean_up;
        if (listed.fetch_add(1) == 0) install_handlers();
        u.used.store(true);
        return static_cast<int>(i);
    }
    return -1;
}

}

int list_unfinished(WriteKey, int folder, std::string_view name) {
    if (name.empty() || name.size() > NAME_MAX) return -1;
    return list(folder, name, nullptr);
}

int list_unfinished_clean_up(void (*clean_up)()) { return list(-1, {}, clean_up); }

void unlist_unfinished(int& slot) {
    if (slot < 0) return;
    unfinished[static_cast<size_t>(slot)].used.store(false);
    slot = -1;
    if (listed.fetch_sub(1) == 1) remove_handlers();
}

}
