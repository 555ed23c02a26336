"""How the Python helpers of scripts/ stop (user-files-check, sound-levels,
import-interrupts, bench-runs), imported by them.

Ctrl-C, SIGTERM or SIGHUP, to a helper or to its process group, ends every program the
helper runs, the programs' own with them: each runs as a process group of its own
(`process_group=0`), which is sent the signal (an X server SIGTERM, whatever the signal:
`ended_by_sigterm`), SIGTERM where a process of it is still there
half a second later (a command a shell runs in the background ignores SIGINT), and SIGKILL
half a second after that. A program run in the helper's own group (scripts/setup, which may ask
for a password on the terminal) is sent the signal once and waited for: it ends its own
work and tells the stop itself. Then the stop unwinds the helper, whose temporary folders
go as it does, the helper says "user-files-check: stopped by SIGTERM" as its last line
(not where the program it waited for told it) and ends by that signal.

    import stops
    stops.run(main, "user-files-check")
"""
import contextlib
import os
import signal
import sys
import time

SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)
told_by_program = False
# The process groups a stop sends SIGTERM, whatever its signal: a helper's X server, which
# takes SIGHUP for a reset.
ended_by_sigterm = set()


class Stopped(BaseException):
    """A stop, raised by its signal once the helper's programs have ended."""


def processes():
    """(pid, parent, process group, state) of every process, read from /proc."""
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        # The fields after the program's name, which is in parentheses and may hold spaces.
        fields = stat[stat.rindex(")") + 2:].split()
        yield int(name), int(fields[1]), int(fields[2]), fields[0]


def end_programs(signum):
    """Sends the signal to each program the helper runs (found in /proc, so that one started
    just before the signal is found too): to its process group where it has one of its own,
    else to it alone; and waits until none of them runs, SIGTERM and then SIGKILL going to
    the groups of their own that half a second and a second have not ended. (A process
    that has ended but is not yet waited for runs no more.)"""
    me = os.getpid()
    children = [(pid, group) for pid, parent, group, state in processes() if parent == me and state != "Z"]
    groups = {group for pid, group in children if group == pid}
    for pid, group in children:
        with contextlib.suppress(ProcessLookupError):
            if group == pid:
                os.killpg(group, signal.SIGTERM if group in ended_by_sigterm else signum)
            else:
                os.kill(pid, signum)
    started = time.monotonic()
    escalations = [(0.5, signal.SIGTERM), (1.0, signal.SIGKILL)]
    while True:
        running = {group if group in groups else None for pid, parent, group, state in processes()
                   if state != "Z" and (group in groups or parent == me)}
        if not running:
            return
        if escalations and time.monotonic() - started >= escalations[0][0]:
            for group in running - {None}:
                with contextlib.suppress(ProcessLookupError):
                    os.killpg(group, escalations[0][1])
            escalations.pop(0)
        time.sleep(0.01)


def stop(signum, _frame):
    for taken in SIGNALS:
        signal.signal(taken, signal.SIG_IGN)
    end_programs(signum)
    raise Stopped(signum)


@contextlib.contextmanager
def program_tells_stop():
    """While a program that tells a stop itself runs (scripts/setup), the helper says none."""
    global told_by_program
    told_by_program = True
    yield  # (a stop leaves it told)
    told_by_program = False


def run(main, name):
    """Runs main() with the stop's signals taken (those a shell did not have ignored as it
    started the helper, as it does for a command in the background) and returns its
    result, or stops as told above."""
    for taken in SIGNALS:
        if signal.getsignal(taken) != signal.SIG_IGN:
            signal.signal(taken, stop)
    try:
        return main()
    except Stopped as stopped:
        signum = stopped.args[0]
    with contextlib.suppress(OSError, ValueError):
        sys.stdout.flush()
    if not told_by_program:
        # On a terminal, the progress line a program left is cleared first.
        clear = "\r\033[K" if sys.stderr.isatty() else ""
        print(f"{clear}{name}: stopped by {signal.Signals(signum).name}", file=sys.stderr, flush=True)
    signal.signal(signum, signal.SIG_DFL)
    os.kill(os.getpid(), signum)
    sys.exit(128 + signum)
