#pragma once

// What the account service reads in a label's words, asked by the button
// dialog when an office types its own wording: whether a board button asks to
// come and get the waiting patient, whether a reply means the sender is on the
// way. One service per question, disposed after it, also when it failed: that
// ends its own request only, the session's HTTP client stays open.

#include "services/assistant/reply_intent_service.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::screens::setup {

// A fresh client for one question; null: setup asks nothing and the words decide.
using ReplyIntentFactory = std::function<std::unique_ptr<services::ReplyIntentService>()>;

// True or false when the service is sure, none when it is not or could not be asked.
QCoro::Task<std::optional<bool>> classifyPickup(ReplyIntentFactory make, QString label);
// A reply's reading: its meaning when sure, and whether the question was settled (a read mark).
QCoro::Task<services::ReplyReading> readReplyMeaning(ReplyIntentFactory make, QString label);

}  // namespace corvane::screens::setup
