/*
 * Checks the store for status pages whose room name isn't known yet, kept until the rooms have
 * been read again. hold keeps a page and returns true only when the caller should ask for a read,
 * take hands over the batch and empties the store, and markUnknown and forgetUnknown control
 * whether a name may cause another read.
 */
#include "models/rooms/held_status_pages.h"

#include <gtest/gtest.h>

using namespace corvane::models;

namespace {

// The first item carries the name that nameOf reads; the second makes the page a status page.
NotifySignalBroadcasted heldStatusPage(const QString& room, const QString& id = {}) {
    using Item = notifications::LayoutItem;
    SignalFields f;
    f.composedMessage = {Item(0, room, QStringLiteral("none"), QString()),
                         Item(1, QStringLiteral("Ready"), QStringLiteral("none"), QStringLiteral("status;id=ready;"))};
    f.signalId = id;
    return NotifySignalBroadcasted(std::move(f), id);
}

TEST(HeldStatusPages, OneReadIsAskedPerBatchAndNotAgainForANameStillUnknown) {
    HeldStatusPages held;
    EXPECT_EQ(HeldStatusPages::nameOf(heldStatusPage(QStringLiteral("Surgery"))), QStringLiteral("Surgery"));
    EXPECT_TRUE(held.hold(heldStatusPage(QStringLiteral("Surgery"))));
    EXPECT_FALSE(held.hold(heldStatusPage(QStringLiteral("Lab")))) << "a read is already asked";
    const QList<NotifySignalBroadcasted> first = held.take();
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(held.size(), 0);

    // A name the rooms read again still lack asks no further read.
    held.markUnknown(QStringLiteral("Lab"));
    EXPECT_FALSE(held.hold(heldStatusPage(QStringLiteral("Lab"))));
    EXPECT_EQ(held.size(), 1) << "still held for the next read the board asks for";
    // Ends the batch. Otherwise the next hold would return false because a page is still waiting,
    // whatever forgetUnknown did.
    held.take();
    // Once the board changes, that name may be a room again.
    held.forgetUnknown();
    EXPECT_TRUE(held.hold(heldStatusPage(QStringLiteral("Lab"))));
}

TEST(HeldStatusPages, BoundedKeepingTheNewest) {
    HeldStatusPages held;
    // Five pages too many push out ids 0 to 4, so the oldest one kept is 5.
    for (int i = 0; i < HeldStatusPages::kMaxHeld + 5; ++i)
        held.hold(heldStatusPage(QStringLiteral("Room %1").arg(i), QString::number(i)));
    const QList<NotifySignalBroadcasted> kept = held.take();
    ASSERT_EQ(kept.size(), HeldStatusPages::kMaxHeld);
    EXPECT_EQ(kept.first().signalId(), QStringLiteral("5"));
    EXPECT_EQ(kept.last().signalId(), QString::number(HeldStatusPages::kMaxHeld + 4));
    // A page that names nothing is not held.
    SignalFields blank;
    EXPECT_FALSE(held.hold(NotifySignalBroadcasted(std::move(blank), QString())));
    EXPECT_EQ(held.size(), 0);
}

}  // namespace
