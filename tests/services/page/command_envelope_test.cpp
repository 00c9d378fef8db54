// The command that sends a page is written from the field list: its keys are the
// list's command keys in the list's order, and what they carry reads back as the
// page's fields. A field given a command key is checked here without a change.

#include "services/page/command_envelope.h"

#include "models/signals/signal_field_list.h"

#include <gtest/gtest.h>

namespace corvane::testing {

namespace {

using models::Json;
using models::SignalFields;

// Every field set, none at its default.
SignalFields everyPageField() {
    SignalFields f;
    f.messageName = QStringLiteral("NotifySignalBroadcasted");
    f.originAccountId = QStringLiteral("acc");
    f.originTenantId = QStringLiteral("ten");
    f.originDeviceId = QStringLiteral("dev");
    f.created = models::Timestamp::parse(QStringLiteral("2026-12-14T10:00:00.123Z"));
    f.version = 7;
    f.signalId = QStringLiteral("sig");
    f.createdByUser = QStringLiteral("user");
    f.createdOnDevice = QStringLiteral("dev-2");
    f.message = QStringLiteral("Dr. Lee Room 2");
    f.composedMessage = services::composedItems({"Dr. Lee", "Room 2"}, {"2"}, {"who", "where"});
    f.channels = QStringList{QStringLiteral("c1")};
    f.acknowledgments = {models::Acknowledgement(QStringLiteral("u"), QStringLiteral("d"))};
    return f;
}

}  // namespace

// Calls `visit` with each field of the list that the command carries.
template <typename Visit>
void forEachCommandField(Visit visit) {
    const auto row = [&]<typename Value>(const models::SignalField<Value>& field) {
        if (!field.commandKey.empty()) visit(field);
    };
    models::forEachSignalField(models::SignalFieldVisit{row, [](const auto&) {}});
}

TEST(PageCommandKeysTest, AreTheFieldListsCommandKeysInItsOrder) {
    const Json own = services::pageCommandKeys(everyPageField());
    QStringList keys;
    for (auto it = own.begin(); it != own.end(); ++it) keys << QString::fromStdString(it.key());
    QStringList listed{QStringLiteral("MessageName")};
    forEachCommandField([&](const auto& field) { listed << QString::fromUtf8(field.commandKey); });
    EXPECT_EQ(keys, listed);
    EXPECT_EQ(own["MessageName"], "BroadcastSignal");
}

TEST(PageCommandKeysTest, EachCommandKeyCarriesItsFieldAsTheHubReadsIt) {
    const SignalFields page = everyPageField();
    const Json own = services::pageCommandKeys(page);
    // The command's values under the hub's keys, read as the hub's message is.
    Json asHub = Json::object();
    forEachCommandField(
        [&](const auto& field) { asHub[std::string(field.hubKey)] = own.at(std::string(field.commandKey)); });
    const SignalFields read = models::NotifySignalBroadcasted::fromJson(asHub).fields();
    forEachCommandField([&](const auto& field) {
        SCOPED_TRACE(std::string(field.hubKey));
        EXPECT_TRUE(read.*field.member == page.*field.member);
    });
}

}  // namespace corvane::testing
