// One page, every field set, by every road a copy of it takes: the twin the peers get,
// the local network's frame (encoded and decoded), the hub's message as the backend
// writes it, and the history seed's answer. The copies compare as whole records, so
// a field one road forgets fails here (duplicates keep the first copy that arrives).
// The fields come from the one field list: a new row is checked without a change here,
// the backend's messages included (it spells its keys on its own).

#include "backend/command_handler.h"
#include "backend/query_handler.h"
#include "models/signals/signal_field_list.h"
#include "services/lan/lan_frame.h"
#include "services/page/history_seeding.h"
#include "services/page/page_fixture.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>

using corvane::models::forEachSignalField;
using corvane::models::NotifySignalBroadcasted;
using corvane::models::SignalFields;
using corvane::testing::PageFixture;
using corvane::testing::TestOffice;

namespace {

QString pageRoadValue(const QString& text) { return text; }
QString pageRoadValue(const std::optional<corvane::models::Timestamp>& at) {
    return at ? at->toIsoUtc() : QStringLiteral("-");
}
QString pageRoadValue(qint64 number) { return QString::number(number); }
QString pageRoadValue(const QStringList& texts) { return texts.join(u','); }
QString pageRoadValue(const QList<corvane::models::notifications::LayoutItem>& items) {
    QStringList out;
    for (const auto& i : items)
        out << QStringLiteral("%1:%2/%3/%4").arg(i.sortOrder()).arg(i.value(), i.sound(), i.tag());
    return out.join(u',');
}
QString pageRoadValue(const QList<corvane::models::Acknowledgement>& acks) { return QString::number(acks.size()); }

// Every field, for the message when two copies differ.
std::string pageRoadText(const NotifySignalBroadcasted& p) {
    QStringList parts;
    forEachSignalField([&](const auto& field) {
        if constexpr (requires { field.member; })
            parts << pageRoadValue(p.fields().*field.member);
        else if constexpr (std::is_same_v<std::decay_t<decltype(field)>,
                                          corvane::models::OwnField<NotifySignalBroadcasted>>)
            parts << (p.*field.get)();
    });
    return parts.join(QStringLiteral(" | ")).toStdString();
}

// The copy with the fields only the backend assigns (the version, the sender's user and
// when it received the page) taken from `from`: the twin cannot know them.
NotifySignalBroadcasted pageRoadWithBackendFields(const NotifySignalBroadcasted& page,
                                                  const NotifySignalBroadcasted& from) {
    SignalFields f = page.fields();
    f.version = from.version();
    f.createdByUser = from.createdByUser();
    f.received = from.received();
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
    // Every field the sender knows is set: all but the version and the sender's user, which
    // the backend assigns, and those only the hub carries (a new page has no acknowledgements).
    forEachSignalField(corvane::models::SignalFieldVisit{
        [&]<typename Value>(const corvane::models::SignalField<Value>& field) {
            if (field.hubKey == "Version" || field.hubKey == "CreatedByUser") return;
            EXPECT_NE(twin.fields().*field.member, Value{}) << field.hubKey << ": " << pageRoadText(twin);
        },
        [](const auto&) {}});
    EXPECT_FALSE(twin.id().isEmpty());
    ASSERT_EQ(twin.composedMessage().size(), 3);

    // The local network: the frame's plaintext and back.
    const auto decoded =
        corvane::services::LanFrame::decodePlaintext(corvane::services::LanFrame::encodePlaintext(7, twin));
    ASSERT_TRUE(decoded.page());
    EXPECT_EQ(*decoded.page(), twin) << pageRoadText(*decoded.page()) << "\n" << pageRoadText(twin);

    // The hub: the backend's message for the page it stored, read as every receiver reads it.
    auto* account = backend->state().account(QString::fromLatin1(TestOffice::accountA));
    ASSERT_TRUE(account);
    ASSERT_FALSE(account->pages.isEmpty());
    const corvane::models::Json message =
        corvane::backend::CommandHandler::broadcastMessage(*account, account->pages.last());
    const corvane::models::Json listItem =
        corvane::backend::QueryHandler::signalListItem(*account, account->pages.last());
    // The backend writes every key of the list, so a field it forgets fails here even
    // when its default would compare equal.
    forEachSignalField([&](const auto& field) {
        if constexpr (!std::is_same_v<std::decay_t<decltype(field)>,
                                      corvane::models::OwnField<corvane::models::NotifySignalAcknowledged>>) {
            EXPECT_TRUE(message.contains(std::string(field.hubKey))) << "the hub's page lacks " << field.hubKey;
        }
        if constexpr (requires { field.historyKey; }) {
            if (!field.historyKey.empty()) {
                EXPECT_TRUE(listItem.contains(std::string(field.historyKey)))
                    << "the history item lacks " << field.historyKey;
            }
        }
    });
    const NotifySignalBroadcasted hub = NotifySignalBroadcasted::fromJson(message);
    EXPECT_FALSE(hub.createdByUser().isEmpty());
    EXPECT_TRUE(hub.received().has_value()) << "the backend says when it received the page";
    const NotifySignalBroadcasted expected = pageRoadWithBackendFields(twin, hub);
    EXPECT_EQ(hub, expected) << pageRoadText(hub) << "\n" << pageRoadText(expected);

    // The history seed: the backend's list of the channel's pages, under its own key names.
    const auto seeded = corvane::testing::awaitTask(service->history().querySignalList(twin.channels().first(), 20));
    const auto it = std::find_if(seeded.cbegin(), seeded.cend(),
                                 [&](const auto& s) { return s.signal().signalId() == twin.signalId(); });
    ASSERT_NE(it, seeded.cend());
    // The list answer's item carries only the fields with a history key (a known gap: it
    // has no origin tenant nor origin device); every field it carries must match.
    SignalFields seedFields = expected.fields();
    forEachSignalField([&](const auto& field) {
        if constexpr (requires { field.historyKey; }) {
            if (field.historyKey.empty()) seedFields.*field.member = it->signal().fields().*field.member;
        }
    });
    const NotifySignalBroadcasted seedExpected(seedFields, expected.id());
    EXPECT_EQ(it->signal(), seedExpected) << pageRoadText(it->signal()) << "\n" << pageRoadText(seedExpected);
}
