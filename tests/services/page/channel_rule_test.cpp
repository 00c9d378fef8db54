// The channel rule as one table, run through the rule itself, the session (the
// hub path) and the local-network receive path.

#include "models/signals/channel_filter.h"
#include "services/lan/lan_crypto.h"
#include "services/lan/lan_frame.h"
#include "services/lan/lan_key_ring.h"
#include "services/page/session.h"
#include "support/channel_rule_cases.h"
#include "support/recorded_arrivals.h"

#include <gtest/gtest.h>

using corvane::models::channelFilterAllows;
using corvane::models::NotifySignalBroadcasted;
using corvane::models::SignalFields;
using corvane::services::LanCrypto;
using corvane::services::LanFrame;
using corvane::services::LanKeyRing;
using corvane::services::LanReceiveStatus;
using corvane::services::Session;
using corvane::testing::asSet;
using corvane::testing::channelRuleCases;

namespace {

const QString kRuleAccount = QStringLiteral("acct-1");

// Only the channels differ from case to case. The signal id goes in twice, as a field and as the
// constructor's second argument.
NotifySignalBroadcasted pageOn(const QStringList& channels) {
    SignalFields f;
    f.messageName = QStringLiteral("NotifySignalBroadcasted");
    f.originAccountId = kRuleAccount;
    f.signalId = QStringLiteral("sig-1");
    f.message = QStringLiteral("Room 2");
    f.channels = channels;
    return NotifySignalBroadcasted(f, f.signalId);
}

}  // namespace

TEST(ChannelRule, TheRuleItself) {
    for (const auto& c : channelRuleCases())
        EXPECT_EQ(channelFilterAllows(c.pageChannels, c.emergencyChannelId, asSet(c.selection)), c.accepted) << c.name;
}

TEST(ChannelRule, TheSessionOnTheHubPath) {
    for (const auto& c : channelRuleCases()) {
        // A new session for each case, so no selection or emergency channel carries over from the
        // row before.
        Session session;
        session.emergencyChannelId = c.emergencyChannelId;
        // Set directly: pinning would add the emergency channel to the selection.
        session.setSelectedChannels(c.selection);
        EXPECT_EQ(session.allows(pageOn(c.pageChannels)), c.accepted) << c.name;
    }
}

TEST(ChannelRule, TheLocalNetworkReceivePath) {
    // Sealing and receiving share this challenge, the key and the account, which leaves the
    // channels to decide the outcome.
    const QByteArray challenge(16, 'c');
    const auto key = LanCrypto::keyFromPersistedMaterial(1, QByteArray(32, 'k'));
    const LanKeyRing ring({key});
    for (const auto& c : channelRuleCases()) {
        LanFrame::Receive r;
        r.accountId = kRuleAccount;
        r.challenge = challenge;
        r.frame = LanFrame::sealSignal(challenge, 1, key, pageOn(c.pageChannels));
        // The ring is captured by value, so the lookup holds its own copy.
        r.keyFor = [ring](int id) { return ring.keyFor(id); };
        r.emergencyChannelId = c.emergencyChannelId;
        r.selection = asSet(c.selection);
        // Fresh for each case, so the count below is for this frame alone. The receive input keeps
        // only a pointer to it, so it has to live until receiveFrame returns.
        corvane::testing::RecordedArrivals arrivals;
        r.arrivals = &arrivals;
        const auto outcome = LanFrame::receiveFrame(r);
        // A refused case must end as filtered, not merely as undelivered: a frame dropped for
        // another reason, such as one that doesn't open, would fail here instead of passing as a
        // refusal.
        EXPECT_EQ(outcome.status(), c.accepted ? LanReceiveStatus::delivered : LanReceiveStatus::filtered) << c.name;
        // Checked apart from the status, so a page reported as filtered but still handed on is
        // caught.
        EXPECT_EQ(arrivals.pages.size(), c.accepted ? 1 : 0) << c.name;
    }
}
