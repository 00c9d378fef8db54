/*
 * Checks the state a page session keeps: its system channels, the selected channels, the active
 * channel and the connection's ids. Applying the system ids also puts master and emergency into
 * the selection, and later selections get them appended, so most expected lists end with those
 * two. Updates that carry empty values leave what is already there. The backend's own channel list
 * is taken over only under the conditions tabled below.
 */
#include "services/page/session.h"

#include <gtest/gtest.h>

using corvane::services::Session;

namespace {

const QString kAccountCh = QStringLiteral("ch-account");
const QString kSessionMaster = QStringLiteral("ch-master");
const QString kSessionEmergency = QStringLiteral("ch-emergency");

// The arguments go account, emergency, master, while the lists the session returns put master
// before emergency.
Session withSystemChannels() {
    Session s;
    s.applyAccountChannelIds(kAccountCh, kSessionEmergency, kSessionMaster);
    return s;
}

}  // namespace

TEST(Session, StartsEmpty) {
    const Session s;
    EXPECT_TRUE(s.selectedChannels().isEmpty());
    EXPECT_FALSE(s.selectionOwned);
    EXPECT_FALSE(s.emergencyChannelId || s.masterChannelId || s.accountChannelId || s.activeChannelId);
    EXPECT_FALSE(s.accountId || s.serverAccountId || s.tenantId || s.userId || s.deviceId || s.connectionId);
    // With no tenant set the getter answers a fixed default, and the envelope's account id is an
    // empty string, so neither caller has to handle an absent value.
    EXPECT_EQ(s.tenantOrDefault(), "corvane");
    EXPECT_EQ(s.envelopeAccountId(), "");
}

TEST(Session, PinsMasterAndEmergencyButNotTheAccountChannel) {
    Session s = withSystemChannels();
    EXPECT_EQ(s.pinnedChannelIds(), QStringList({kSessionMaster, kSessionEmergency}));
    EXPECT_EQ(s.systemChannelIds(), QStringList({kAccountCh, kSessionMaster, kSessionEmergency}));
    // Nothing was selected explicitly here: applying the ids is enough to select the two pinned
    // channels. The account channel is a system channel but stays out.
    EXPECT_EQ(s.selectedChannels(), QStringList({kSessionMaster, kSessionEmergency}));

    // The empty id and the repeated ch-b are dropped, the given order b, a is kept, and the pinned
    // channels follow.
    s.setSelectedChannels({"ch-b", "", "ch-a", "ch-b"});
    EXPECT_EQ(s.selectedChannels(), QStringList({"ch-b", "ch-a", kSessionMaster, kSessionEmergency}));
    // Clearing the selection still leaves the pinned channels in it.
    s.setSelectedChannels({});
    EXPECT_EQ(s.selectedChannels(), QStringList({kSessionMaster, kSessionEmergency}));
}

TEST(Session, SystemIdsReplaceOnlyWithNonEmptyValues) {
    Session s = withSystemChannels();
    s.applyAccountChannelIds("", "", "master-2");
    EXPECT_EQ(s.masterChannelId, "master-2");
    EXPECT_EQ(s.emergencyChannelId, kSessionEmergency);
    EXPECT_EQ(s.accountChannelId, kAccountCh);
    // Absent and empty both mean no change here, so only the third argument, the master id, takes
    // effect.
    s.setSystemChannelIds(std::nullopt, QString(), QStringLiteral("master-3"));
    EXPECT_EQ(s.masterChannelId, "master-3");
    EXPECT_EQ(s.emergencyChannelId, kSessionEmergency);
    // Every master ever pinned stays selected until the selection is set again.
    EXPECT_EQ(s.selectedChannels(), QStringList({kSessionMaster, kSessionEmergency, "master-2", "master-3"}));
}

TEST(Session, TheBackendsListIsAdoptedOnlyWhileTheSelectionIsNotOwned) {
    struct Case {
        const char* name;
        bool owned;
        QStringList before;  // besides the pinned channels
        QStringList backend;
        QStringList after;
    };
    // What counts as a choice is a selected channel that is not a system channel. With ch-x
    // selected the backend's ch-a is ignored even though the selection is not owned; with only the
    // account channel selected ch-a is adopted and the account channel drops out.
    const std::vector<Case> cases = {
        {"fresh device adopts", false, {}, {"ch-a", "ch-b"}, {"ch-a", "ch-b", kSessionMaster, kSessionEmergency}},
        {"account channel left out", false, {}, {kAccountCh, "ch-a", ""}, {"ch-a", kSessionMaster, kSessionEmergency}},
        {"only system channels selected still adopts",
         false,
         {kAccountCh},
         {"ch-a"},
         {"ch-a", kSessionMaster, kSessionEmergency}},
        {"owned here keeps its choice", true, {}, {"ch-a"}, {kSessionMaster, kSessionEmergency}},
        {"chosen elsewhere keeps its choice", false, {"ch-x"}, {"ch-a"}, {"ch-x", kSessionMaster, kSessionEmergency}},
        {"empty list keeps the selection", false, {}, {}, {kSessionMaster, kSessionEmergency}},
    };
    for (const auto& c : cases) {
        Session s = withSystemChannels();
        s.setSelectedChannels(c.before);
        // Set after the selection, so the row's value is the one in force when the backend's list
        // arrives.
        s.selectionOwned = c.owned;
        s.applyDeviceLocalChannels(QStringLiteral("ch-active"), c.backend);
        EXPECT_EQ(s.selectedChannels(), c.after) << c.name;
        // The active channel is taken whether or not the list was.
        EXPECT_EQ(s.activeChannelId, "ch-active") << c.name;
    }
    Session s = withSystemChannels();
    s.activeChannelId = QStringLiteral("kept");
    // An empty active id does not clear the one already held.
    s.applyDeviceLocalChannels(QString(), {});
    EXPECT_EQ(s.activeChannelId, "kept");
}

TEST(Session, RemovesTheAccountChannelOnce) {
    Session s = withSystemChannels();
    s.setSelectedChannels({kAccountCh, "ch-a"});
    // The result tells whether something was removed, so the second call answers false. A session
    // without an account channel id answers false as well.
    EXPECT_TRUE(s.removeAccountFromSelection());
    EXPECT_FALSE(s.removeAccountFromSelection());
    EXPECT_EQ(s.selectedChannels(), QStringList({"ch-a", kSessionMaster, kSessionEmergency}));
    Session none;
    EXPECT_FALSE(none.removeAccountFromSelection());
}

TEST(Session, ConnectionIdsReplaceOnlyWithNonEmptyValues) {
    Session s;
    // Set to a different value than the server's id, so the envelope check at the end can tell
    // which of the two is used.
    s.accountId = QStringLiteral("asserted");
    s.applyConnectionCreated("server-acct", "conn-1", "dev-1", "tenant-1", "user-1");
    // The second call is entirely empty and must not erase any id taken from the first.
    s.applyConnectionCreated("", "", "", "", "");
    EXPECT_EQ(s.serverAccountId, "server-acct");
    EXPECT_EQ(s.connectionId, "conn-1");
    EXPECT_EQ(s.deviceId, "dev-1");
    EXPECT_EQ(s.tenantId, "tenant-1");
    EXPECT_EQ(s.userId, "user-1");
    EXPECT_EQ(s.tenantOrDefault(), "tenant-1");
    // The server's account id wins wherever an account id is sent.
    EXPECT_EQ(s.envelopeAccountId(), "server-acct");
}

TEST(Session, NamesAChannelByItsNameElseByItsCutId) {
    Session s;
    s.channelNames.insert(QStringLiteral("c1"), QStringLiteral("Front Desk"));
    // An empty name counts as no name, so c2 is shown by its id.
    s.channelNames.insert(QStringLiteral("c2"), QString());
    EXPECT_EQ(s.nameFor("c1"), "Front Desk");
    EXPECT_EQ(s.nameFor("c2"), "c2");
    EXPECT_EQ(s.nameFor("12345678"), "12345678");
    // Ids are shown whole up to eight characters; the ninth makes it the first eight plus an
    // ellipsis. A real name such as "Front Desk" is not cut, though it has ten.
    EXPECT_EQ(s.nameFor("123456789"), QStringLiteral("12345678…"));
}
