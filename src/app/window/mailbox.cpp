/*
 * Moves the one-slot box through its states with compare-and-swap: a producer takes it from empty
 * through filling to ready, or straight from empty to failed, and take_mailbox brings either end
 * state back to empty.
 */
#include "app/window/mailbox.hpp"

#include <algorithm>

namespace vorlanth {

bool put_mailbox_path(FileMailbox& box, std::string_view path) {
    if (path.size() > max_mailbox_path) return false;
    uint8_t expected = mailbox_empty;
    if (!box.state.compare_exchange_strong(expected, mailbox_filling, std::memory_order_acquire,
                                           std::memory_order_relaxed))
        return false;
    std::copy(path.begin(), path.end(), box.path.begin());
    box.length = path.size();
    // Stored last: a consumer that loads ready with acquire order then also sees the length and
    // bytes written above.
    box.state.store(mailbox_ready, std::memory_order_release);
    return true;
}

void put_mailbox_failure(FileMailbox& box) {
    uint8_t expected = mailbox_empty;
    box.state.compare_exchange_strong(expected, mailbox_failed, std::memory_order_release, std::memory_order_relaxed);
}

MailboxItem take_mailbox(FileMailbox& box) {
    MailboxItem item;
    uint8_t state = box.state.load(std::memory_order_acquire);
    if (state == mailbox_ready) {
        item.kind = MailboxKind::path;
        // The bound keeps the copy inside item.path; a full box of 4,096 bytes passes whole.
        item.length = std::min<uint64_t>(box.length, max_mailbox_path);
        std::copy_n(box.path.begin(), item.length, item.path.begin());
    } else if (state == mailbox_failed) {
        item.kind = MailboxKind::failed;
    } else {
        return item;  // empty, or a producer is still writing
    }
    // Only the main loop frees the slot, and only from the state it read.
    box.state.compare_exchange_strong(state, mailbox_empty, std::memory_order_release, std::memory_order_relaxed);
    return item;
}

}
