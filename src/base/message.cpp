#include "base/message.hpp"

#include "base/problem.hpp"

#include <cerrno>
#include <string>
#include <unistd.h>

namespace vorlanth {

std::mutex& stderr_lock() {
    static std::mutex lock;
    return lock;
}

void write_stderr_locked(std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // nowhere left to say it
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
}

void print_message(std::string_view text) {
    std::lock_guard guard(stderr_lock());
    write_stderr_locked(text);
}

void print_line(std::initializer_list<std::string_view> parts) {
    std::string line;
    size_t size = 1;
    for (std::string_view p : parts) size += p.size();
    line.reserve(size);
    for (std::string_view p : parts) line += p;
    line += '\n';
    print_message(line);
}

void log_sdl_error(std::string_view text) {
    // SDL's text may name a file the user chose.
    print_line({"vorlanth: SDL: ", printable_text(text)});
}

}
