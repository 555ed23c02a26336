#include "base/process_start.hpp"

#include "base/posix.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vorlanth {

Status fill_closed_standard_streams() {
    for (int stream = 0; stream <= 2; ++stream) {
        if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
        // The streams below this one are open, so the open takes this number; dup2 keeps
        // to it all the same. Opened the other way round: the stream stays of no use.
        const int null = ::openat(AT_FDCWD, "/dev/null", stream == 0 ? O_WRONLY : O_RDONLY);
        if (null < 0) return fs::posix::fail_errno();
        if (null != stream) {
            const int moved = ::dup2(null, stream);
            const int err = errno;
            ::close(null);
            if (moved < 0) return fail(error_from_errno(err));
        }
    }
    return {};
}

}
