#include "base/message.hpp"

#include "base/files.hpp"

#include <mutex>

namespace vorlanth {

void print_message(std::string_view text) {
    static std::mutex lock;
    std::lock_guard guard(lock);
    // A standard error that cannot be written leaves nowhere to say so.
    (void)fs::write_standard_error(text);
}

}
