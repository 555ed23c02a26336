#pragma once
// The process's own signal handlers, put and taken back in one place. A handler goes only
// on a signal that still has its default action: a signal the process was started to
// ignore (nohup, a shell's background job) stays ignored, and one that another part of the
// program or an embedding program handles keeps its handler. One thread at a time.

#include <csignal>

namespace vorlanth {

// Puts `handler` on `sig`, with `flags` (SA_RESTART, SA_RESETHAND, ...) and no signal
// blocked while it runs, when `sig` has its default action. Whether it was put.
bool take_signal(int sig, void (*handler)(int), int flags);

// Puts `handler` on `sig` again with other `flags`, when it stands there now or `sig` has its
// default action. Whether it was put.
bool retake_signal(int sig, void (*handler)(int), int flags);

// Gives `sig` its default action back when `handler` still stands on it; a handler put
// since by somebody else, or the default action restored by SA_RESETHAND, stays. Safe in
// a signal handler.
void give_back_signal(int sig, void (*handler)(int));

// Holds back every signal that can be held while it lives; one that came meanwhile is
// delivered when it goes. For a few calls that must not be cut apart by a signal that ends
// the process (the outputs of a run put in place together).
struct SignalsHeld {
    sigset_t before{};
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
};

}
