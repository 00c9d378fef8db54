#pragma once

// Works through the account's own quick replies that no one has classified yet, a
// few per start of the main screen, and stores what the service says about each:
// a going override when it disagrees with the word list, a read mark otherwise.

#include "models/board/quick_reply_set.h"
#include "services/assistant/reply_intent_service.h"

#include <QCoroTask>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::services {

class ReplyReadPass {
public:
    // How many labels one pass reads at most.
    static constexpr int kPerPass = 8;

    // What the pass marks, applied onto the replies as the account holds them when the
    // write starts; none when nothing is left to mark.
    using Change = std::function<std::optional<models::QuickReplySet>(const models::QuickReplySet&)>;
    // The account's quick replies, read and changed through the page service. A read
    // the backend did not answer is empty, and then nothing is written; `change` reads
    // them again as it writes, so edits made elsewhere meanwhile stay.
    struct Access {
        std::function<QCoro::Task<std::optional<models::QuickReplySet>>()> load;
        std::function<QCoro::Task<bool>(Change change)> change;
    };
    using Factory = std::function<std::unique_ptr<ReplyIntentService>()>;

    ReplyReadPass(Access access, Factory factory);

    // True when no reply is left to read.
    QCoro::Task<bool> run();

    // Replies, in order and each words once, that are not built in and have neither an override nor a read mark.
    static QStringList candidates(const models::QuickReplySet& set);
    // The built-in replies, never sent for reading.
    static const QStringList& defaults();

private:
    Access _access;
    Factory _factory;
};

}  // namespace corvane::services
