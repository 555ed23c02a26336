#pragma once
// The program's half-written files: temporaries not yet renamed into place or removed.
//
// Each is listed here before it is made, so that no moment is left in which the process
// could end and leave it behind: the list is emptied by std::exit and by every signal that
// ends the process by default (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, ...),
// which then ends the process as it would have. The handlers are in place only while a
// temporary is listed, and only for a signal the process does not otherwise ignore or
// handle (a window run catches SIGINT, SIGTERM and SIGHUP itself: they ask it to quit).
#include "base/files.hpp"

#include <string_view>

namespace vorlanth::fs {

// Lists the temporary `name` in the open folder `folder`, which an ending signal removes.
// Returns its slot, or -1 when the list is full or the name too long: then only the normal
// ways out remove it.
int list_unfinished(WriteKey, int folder, std::string_view name);

// Lists what else a step leaves unfinished (a folder being filled, say) as a function that
// removes it, run in the same places as the temporaries' removal: it must do only what a
// signal handler may. Returns its slot, or -1 when the list is full.
int list_unfinished_clean_up(void (*clean_up)());

// Takes a temporary (or a clean-up) off the list once it has been renamed or removed; the
// slot becomes -1.
void unlist_unfinished(int& slot);

}
