#pragma once
// The one-slot hand-over of a file path to the main loop. Two producers fill it: a file
// dropped on the window (main thread) and the open-file dialog (SDL's dialog thread). A
// producer claims the empty slot with a compare-and-swap, writes the path and publishes it
// with a release store; the main loop reads the state with acquire order, copies the path
// out and only then frees the slot. No lock.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorlanth {

inline constexpr size_t max_mailbox_path = 4096;

// The slot's states.
inline constexpr uint8_t mailbox_empty = 0;
inline constexpr uint8_t mailbox_ready = 1;    // a path is ready
inline constexpr uint8_t mailbox_failed = 2;   // the dialog failed
inline constexpr uint8_t mailbox_filling = 3;  // a producer is writing the path

struct FileMailbox {
    std::atomic<uint8_t> state{mailbox_empty};
    uint64_t length = 0;
    std::array<char, max_mailbox_path> path{};  // UTF-8, no terminator
};

// Puts a path into an empty slot. False (and nothing changes) when the path is longer
// than 4,096 bytes or the slot is not empty.
bool put_mailbox_path(FileMailbox& box, std::string_view path);

// Marks a failed dialog; a waiting path, or one being written, is never overwritten.
void put_mailbox_failure(FileMailbox& box);

enum class MailboxKind : uint8_t { nothing, path, failed };

// What the main loop took: its own copy of the path.
struct MailboxItem {
    MailboxKind kind = MailboxKind::nothing;
    uint64_t length = 0;
    std::array<char, max_mailbox_path> path{};
    std::string_view path_text() const { return {path.data(), length}; }
};

// Takes what the slot holds and frees it.
MailboxItem take_mailbox(FileMailbox& box);

}
