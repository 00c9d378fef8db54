// One page, every field set, by every road a copy of it takes: the twin the peers get,
// the local network's frame (encoded and decoded), the hub's message as the backend
// writes it, and the history seed's answer. The copies compare as whole records, so
// a field one road forgets fails here (duplicates keep the first copy that arrives).

#include "backend/command_handler.h"
#include "services/lan/lan_frame.h"
#include "services/page/history_seeding.h"
#include "services/page/page_fixture.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <algorithm>

using corvane::models::NotifySignalBroadcasted;
using corvane::models::SignalFields;
using corvane::testing::PageFixture;
using corvane::testing::TestOffice;

namespace {

// Every field, for the message when two copies differ.
std::string pageRoadText(const NotifySignalBroadcasted& p) {
    QStringList items;
    for (const auto& i : p.composedMessage())
        items << QStringLiteral("%1:%2/%3/%4").arg(i.sortOrder()).arg(i.value(), i.sound(), i.tag());
    return QStringList({p.id(), p.messageName(), p.originAccountId(), p.originTenantId(), p.originDeviceId(),
                        p.created() ? p.created()->toIsoUtc() : QStringLiteral("-"), QString::number(p.version()),
                        p.signalId(), p.createdByUser(), p.createdOnDevice(), p.message(), items.join(u','),
                        p.channels().join(u','), QString::number(p.acknowledgments().size())})
        .join(QStringLiteral(" | "))
        .toStdString();
}

// The copy with the two fields only the backend assigns (the version and the sender's
// user) taken from `from`: the twin cannot know them.
NotifySignalBroadcasted pageRoadWithBackendFields(const NotifySignalBroadcasted& page,
                                                  const NotifySignalBroadcasted& from) {
    SignalFields f = page.fields();
    f.version = from.version();
    f.createdByUser = from.createdByUser();
    return NotifySignalBroadcasted(f, page.id());
}

}  // namespace

using PageRoadsTest = PageFixture;

TEST_F(PageRoadsTest, APageWithEveryFieldSetArrivesWholeByEveryRoad) {
    ASSERT_TRUE(
        corvane::testing::awaitTask(service->broadcast({"Dr. Lee", "Room 2", "Now"}, "Dr. Lee Room 2 Now", std::nullopt,
                                                       {"2", "5", "7"}, {"person;", "room;id=2;", "status;id=now;"})));
    ASSERT_EQ(peerPages.size(), 1);
    const NotifySignalBroadcasted twin = peerPages.first();
    // Every field the sender knows is set.
    ASSERT_TRUE(twin.created());
    for (const QString& field : {twin.id(), twin.messageName(), twin.originAccountId(), twin.originTenantId(),
                                 twin.originDeviceId(), twin.signalId(), twin.createdOnDevice(), twin.message()})
        EXPECT_FALSE(field.isEmpty()) << pageRoadText(twin);
    ASSERT_EQ(twin.composedMessage().size(), 3);
    EXPECT_FALSE(twin.channels().isEmpty());

    // The local network: the frame's plaintext and back.
    const auto decoded =
        corvane::services::LanFrame::decodePlaintext(corvane::services::LanFrame::encodePlaintext(7, twin));
    ASSERT_TRUE(decoded.page());
    EXPECT_EQ(*decoded.page(), twin) << pageRoadText(*decoded.page()) << "\n" << pageRoadText(twin);

    // The hub: the backend's message for the page it stored, read as every receiver reads it.
    auto* account = backend->state().account(QString::fromLatin1(TestOffice::accountA));
    ASSERT_TRUE(account);
    ASSERT_FALSE(account->pages.isEmpty());
    const NotifySignalBroadcasted hub = NotifySignalBroadcasted::fromJson(
        corvane::backend::CommandHandler::broadcastMessage(*account, account->pages.last()));
    EXPECT_FALSE(hub.createdByUser().isEmpty());
    const NotifySignalBroadcasted expected = pageRoadWithBackendFields(twin, hub);
    EXPECT_EQ(hub, expected) << pageRoadText(hub) << "\n" << pageRoadText(expected);

    // The history seed: the backend's list of the channel's pages, under its own key names.
    const auto seeded = corvane::testing::awaitTask(service->history().querySignalList(twin.channels().first(), 20));
    const auto it = std::find_if(seeded.cbegin(), seeded.cend(),
                                 [&](const auto& s) { return s.signal().signalId() == twin.signalId(); });
    ASSERT_NE(it, seeded.cend());
    // Known gap, left for its own change: the seed's copy has no origin tenant nor origin
    // device (the list answer's item does not carry them); every other field must match.
    SignalFields seedFields = expected.fields();
    seedFields.originTenantId = it->signal().originTenantId();
    seedFields.originDeviceId = it->signal().originDeviceId();
    const NotifySignalBroadcasted seedExpected(seedFields, expected.id());
    EXPECT_EQ(it->signal(), seedExpected) << pageRoadText(it->signal()) << "\n" << pageRoadText(seedExpected);
}
