/*
 * Holds the construction of the quick-reply value and its one decision: whether a reply means
 * going.
 */
#include "models/board/quick_reply_set.h"

#include "models/signals/reply_intents.h"

namespace corvane::models {

QuickReplySet::QuickReplySet() = default;

QuickReplySet::QuickReplySet(const QStringList& replies, const QMap<QString, bool>& goingOverrides,
                             const QSet<QString>& read, bool customized, const std::optional<QString>& layoutId)
    : SharedRecord(QuickReplySetData{replies, goingOverrides, read, customized, layoutId}) {}

bool QuickReplySet::meansGoing(const QString& reply) const {
    // Overrides are keyed by trimmed label, so " On My Way " finds "On My Way"; case must still
    // match. The inference below gets the text untrimmed.
    const auto it = _d().goingOverrides.constFind(reply.trimmed());
    if (it != _d().goingOverrides.constEnd()) return it.value();
    return inferReplyMeansGoing(reply);
}

}  // namespace corvane::models
