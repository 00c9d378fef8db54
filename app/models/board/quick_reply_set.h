#pragma once

// The account's quick replies, with the meaning fixed for some of them and the
// labels the classifier has already read.

#include "models/core/shared_record.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace corvane::models {

struct QuickReplySetData {
    QStringList replies;
    QMap<QString, bool> goingOverrides;
    QSet<QString> read;
    bool customized = false;
    std::optional<QString> layoutId;

    friend bool operator==(const QuickReplySetData&, const QuickReplySetData&) = default;
};

class QuickReplySet : public SharedRecord<QuickReplySetData> {
public:
    // The empty set: an account without a saved list.
    QuickReplySet();
    QuickReplySet(const QStringList& replies, const QMap<QString, bool>& goingOverrides = {},
                  const QSet<QString>& read = {}, bool customized = false,
                  const std::optional<QString>& layoutId = std::nullopt);

    const QStringList& replies() const { return _d().replies; }
    // Keyed by the trimmed label; true = going.
    const QMap<QString, bool>& goingOverrides() const { return _d().goingOverrides; }
    const QSet<QString>& read() const { return _d().read; }
    bool customized() const { return _d().customized; }
    const std::optional<QString>& layoutId() const { return _d().layoutId; }

    // The account saved an empty list: no reply buttons at all.
    bool offersNone() const { return _d().customized && _d().replies.isEmpty(); }
    // The override for the trimmed reply, else what its words say.
    bool meansGoing(const QString& reply) const;
};

}  // namespace corvane::models
