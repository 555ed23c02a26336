/*
 * Changes a signal's action only after reading what stands on it, and blocks signals for the
 * lifetime of an object. The reading and the change are separate calls, so nothing else may alter
 * the signal between them.
 */
#include "base/signals.hpp"

#include <csignal>
#include <initializer_list>
#include <pthread.h>

namespace vorlanth {

namespace {

// Whether `sig` now has `handler` (a plain one, not SA_SIGINFO's).
bool stands(int sig, void (*handler)(int)) {
    struct sigaction now {};
    return ::sigaction(sig, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == handler;
}

bool put(int sig, void (*handler)(int), int flags) {
    struct sigaction now {};
    now.sa_handler = handler;
    sigemptyset(&now.sa_mask);
    now.sa_flags = flags;
    return ::sigaction(sig, &now, nullptr) == 0;
}

}

bool take_signal(int sig, void (*handler)(int), int flags) { return stands(sig, SIG_DFL) && put(sig, handler, flags); }

bool retake_signal(int sig, void (*handler)(int), int flags) {
    // The default action is accepted too, since SA_RESETHAND restores it as soon as the handler is
    // entered.
    return (stands(sig, handler) || stands(sig, SIG_DFL)) && put(sig, handler, flags);
}

void give_back_signal(int sig, void (*handler)(int)) {
    if (stands(sig, handler)) put(sig, SIG_DFL, 0);
}

SignalsHeld::SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    // A fault is the program's own and must end it at once.
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS}) sigdelset(&all, fault);
    ::pthread_sigmask(SIG_BLOCK, &all, &before);
}

// Puts the saved mask back, so signals that were blocked before stay blocked.
SignalsHeld::~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before, nullptr); }

}
