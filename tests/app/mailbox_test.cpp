// The one-slot mailbox between the drop handler or the dialog's thread and the main loop.
#include "app/window/mailbox.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace vorlanth {
namespace {

TEST(Mailbox, AcceptsOnePathUpToFourKibibytes) {
    struct Case {
        const char* what;
        size_t length;
        bool accepted;
    };
    for (const Case& c : {Case{"empty", 0, true}, Case{"short", 10, true}, Case{"4,096 bytes", 4096, true},
                          Case{"4,097 bytes", 4097, false}}) {
        FileMailbox box;
        const std::string path(c.length, 'p');
        EXPECT_EQ(put_mailbox_path(box, path), c.accepted) << c.what;
        const MailboxItem item = take_mailbox(box);
        EXPECT_EQ(item.kind, c.accepted ? MailboxKind::path : MailboxKind::nothing) << c.what;
        if (c.accepted) {
            EXPECT_EQ(item.path_text(), path) << c.what;
        }
        EXPECT_EQ(take_mailbox(box).kind, MailboxKind::nothing) << c.what;  // taking frees it
    }
}

TEST(Mailbox, AWaitingPathIsNeverOverwritten) {
    FileMailbox box;
    ASSERT_TRUE(put_mailbox_path(box, "first.nes"));
    EXPECT_FALSE(put_mailbox_path(box, "second.nes"));  // two drops in one pass
    put_mailbox_failure(box);                           // a failed dialog meanwhile
    MailboxItem item = take_mailbox(box);
    EXPECT_EQ(item.kind, MailboxKind::path);
    EXPECT_EQ(item.path_text(), "first.nes");

    put_mailbox_failure(box);
    EXPECT_FALSE(put_mailbox_path(box, "later.nes"));  // the failure waits to be shown
    EXPECT_EQ(take_mailbox(box).kind, MailboxKind::failed);
    EXPECT_TRUE(put_mailbox_path(box, "later.nes"));
    EXPECT_EQ(take_mailbox(box).path_text(), "later.nes");
}

TEST(Mailbox, TwoProducersAndTheMainLoopNeverTearOrLoseAPath) {
    // Each producer writes paths made of one letter, of varying lengths, until it has
    // delivered a number of them (or tried long enough); a torn path would mix letters.
    FileMailbox box;
    constexpr int wanted = 2000;
    constexpr int attempts = 2000000;
    std::atomic<int> delivered{0};
    std::atomic<int> producers_left{2};
    auto produce = [&](char letter) {
        int mine = 0;
        for (int i = 0; i < attempts && mine < wanted; ++i) {
            if (i % 101 == 0) {
                put_mailbox_failure(box);
            } else if (put_mailbox_path(box, std::string(static_cast<size_t>(1 + (i * 37) % 4096), letter))) {
                ++mine;
            }
        }
        delivered += mine;
        --producers_left;
    };
    std::thread dialog(produce, 'd');
    std::thread drops(produce, 'f');
    int paths = 0, bad = 0;
    for (;;) {
        const bool last = producers_left.load() == 0;
        const MailboxItem item = take_mailbox(box);
        if (item.kind == MailboxKind::path) {
            ++paths;
            const std::string_view text = item.path_text();
            if (text.empty() || text.find_first_not_of(text[0]) != std::string_view::npos) ++bad;
        }
        if (last && item.kind == MailboxKind::nothing) break;
    }
    dialog.join();
    drops.join();
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(paths, delivered.load());
    EXPECT_GT(paths, 0);
}

}
}
