#pragma once
// What the process puts right as it starts, before anything else runs: its standard streams
// and its environment, as every part of the program and every library it loads takes them.
#include "base/error.hpp"

namespace vorlanth {

// Gives each of the standard streams (descriptors 0, 1 and 2) that the process was started
// without /dev/null. The system gives a new descriptor the lowest free number, so without
// this a folder or file the program opens would take a closed stream's number: a message
// would land in it, and a path through /dev/stdout or /proc/self/fd/1 would lead to it. The
// stand-in is opened against the stream's use (output for input, input for the others), so
// that the stream itself still fails every read or write as a closed one does (EBADF); a
// path through it opens /dev/null anew. Called first, before anything is opened. The error
// of the open where /dev/null cannot be opened.
Status fill_closed_standard_streams();

}
