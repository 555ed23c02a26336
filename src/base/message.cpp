#include "base/message.hpp"

#include <cerrno>
#include <mutex>
#include <unistd.h>

namespace vorlanth {

void print_message(std::string_view text) {
    static std::mutex lock;
    std::lock_guard guard(lock);
    while (!text.empty()) {
        ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // nowhere left to say it
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
}

}
