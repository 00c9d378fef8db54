#pragma once

// The one table of the channel rule every arriving page passes, shared by the
// tests of each path that applies it (the hub path through the session, the
// local-network receive path, and the rule itself).

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace corvane::testing {

struct ChannelRuleCase {
    const char* name;
    QStringList pageChannels;
    std::optional<QString> emergencyChannelId;
    QStringList selection;
    bool accepted;
};

inline std::vector<ChannelRuleCase> channelRuleCases() {
    const QString e = QStringLiteral("ch-emergency");
    return {
        {"selected channel", {"ch-a"}, e, {"ch-a"}, true},
        {"second channel selected", {"ch-a", "ch-b"}, e, {"ch-b"}, true},
        {"no channel selected", {"ch-a"}, e, {"ch-b"}, false},
        {"emergency accepted unselected", {e}, e, {}, true},
        {"emergency among others", {"ch-x", e}, e, {"ch-b"}, true},
        {"emergency unknown yet: only when selected", {e}, std::nullopt, {}, false},
        {"emergency unknown yet but selected", {e}, std::nullopt, {e}, true},
        {"empty emergency id matches nothing", {""}, QString(), {}, false},
        {"page without channels", {}, e, {e, "ch-a"}, false},
        {"empty selection", {"ch-a"}, e, {}, false},
    };
}

inline QSet<QString> asSet(const QStringList& ids) { return QSet<QString>(ids.begin(), ids.end()); }

}  // namespace corvane::testing
