#pragma once

// Word rules for replies: whether a free reply means its sender is on the way,
// whether a page is itself a quick reply, which known names a text holds, and the
// guard that keeps personal data out of labels sent for classification.

#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::models {

class NotifySignalBroadcasted;
class QuickReplySet;

// The one room and one staff member a page names.
struct PagedStaffAndRoom {
    QString room;
    QString staff;
    friend bool operator==(const PagedStaffAndRoom&, const PagedStaffAndRoom&) = default;
};

// Lower-cased, curly apostrophes made straight, everything but a-z, 0-9, "'" and
// the space turned into single spaces, trimmed, with one space at either end.
QString normalizeReply(const QString& text);

// Not-going patterns are tried before going ones; blank text is not going.
bool inferReplyMeansGoing(const QString& text);

// A typed text of 1 to 40 characters (trimmed) that the set reads as going.
bool isTypedGoingAnswer(const QString& text, const QuickReplySet& set);

// Whether the message (trimmed, any case, not blank) is one of the replies.
bool isQuickReplyMessage(const QString& message, const QStringList& replies);

// The names found in the text as whole words (ASCII letters and digits bound a
// word), any case, longest names first; each stretch of text is claimed by one
// name only, and a name is listed once per unclaimed occurrence.
QStringList namesInText(const QString& text, const QStringList& names);

// The page's words (its non-blank composed values, or, for a typed page, the staff
// and room names found in its message) must name exactly one staff member and one
// room; a word that is both a staff name and a room name is ignored.
std::optional<PagedStaffAndRoom> pagedStaffAndRoom(const NotifySignalBroadcasted& page, const QStringList& roomNames,
                                                   const QStringList& staffNames);

// A refusal code ("empty", "too_long", "email", "number", "name") for a reply
// label that must not leave the device, or none when it may be sent.
std::optional<QString> replyLabelGuard(const QString& label);

}  // namespace corvane::models
