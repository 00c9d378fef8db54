/*
 * Interprets replies and names in free text by word rules. inferReplyMeansGoing normalizes a text
 * and tries the refusing patterns before the agreeing ones, while isTypedGoingAnswer limits the
 * length and leaves the meaning to the given set. namesInText finds known names without letting
 * two share the same characters, and pagedStaffAndRoom builds on it to accept only an unambiguous
 * pair. replyLabelGuard works apart from these and returns the first reason to refuse a label.
 */
#include "models/signals/reply_intents.h"

#include "models/board/quick_reply_set.h"
#include "models/signals/phrase_rules.h"
#include "models/signals/signal_notification.h"
#include "models/signals/signal_rules.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace corvane::models {

namespace {

// A typed answer longer than this is a message, not a reply.
constexpr qsizetype kMaxReplyLength = 40;

// Matched against normalizeReply's output, so lower case is enough. The last pattern takes a bare
// time as a yes: "5 min" or "10m".
const QList<QRegularExpression>& goingPatterns() {
    static const QList<QRegularExpression> patterns = compilePatterns({
        R"(\bon my way\b)",
        R"(\bomw\b)",
        R"(\bon the way\b)",
        R"(\bcoming\b)",
        R"(\bbe there\b)",
        R"(\bright there\b)",
        R"(\bbe right over\b)",
        R"(\bbe over\b)",
        R"(\bbrt\b)",
        R"(\bheading\b)",
        R"(\bheaded\b)",
        R"(\ben route\b)",
        R"(\bwalking over\b)",
        R"(\bleaving now\b)",
        R"(\bgoing now\b)",
        R"(\bon it\b)",
        R"(\b\d+ ?(m|min|mins|minute|minutes)\b)",
    });
    return patterns;
}

// The optional apostrophe covers both "can't" and "cant", since normalizeReply keeps the mark when
// it is typed.
const QList<QRegularExpression>& notGoingPatterns() {
    static const QList<QRegularExpression> patterns = compilePatterns({
        R"(\bcan'?t\b)",       R"(\bcannot\b)",       R"(\bcan not\b)", R"(\bunable\b)",
        R"(\bno\b)",           R"(\bnope\b)",         R"(\bnot\b)",     R"(\bwon'?t\b)",
        R"(\bsend someone\b)", R"(\bsomeone else\b)", R"(\bbusy\b)",    R"(\blater\b)",
        R"(\blate\b)",         R"(\bwait\b)",         R"(\bhold on\b)", R"(\brunning\b)",
        R"(\bfinishing\b)",    R"(\bstuck\b)",        R"(\bdelayed\b)", R"(\bwith (a )?(patient|client|guest)\b)",
    });
    return patterns;
}

bool isAsciiAlnum(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

}  // namespace

QString normalizeReply(const QString& text) { return normalizeKeeping(text, u'\''); }

bool inferReplyMeansGoing(const QString& text) {
    const QString normalized = normalizeReply(text);
    if (normalized.trimmed().isEmpty()) return false;
    // The order decides mixed answers: "not coming" contains "coming", and "running late, be there
    // in 5 min" also matches a going pattern, yet neither counts as going.
    if (anyPatternMatches(notGoingPatterns(), normalized)) return false;
    return anyPatternMatches(goingPatterns(), normalized);
}

bool isTypedGoingAnswer(const QString& text, const QuickReplySet& set) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > kMaxReplyLength) return false;
    return set.meansGoing(trimmed);
}

bool isQuickReplyMessage(const QString& message, const QStringList& replies) {
    const QString wanted = message.trimmed().toLower();
    // Without this, a blank label in the list would make a blank message a quick reply.
    if (wanted.isEmpty()) return false;
    return std::any_of(replies.begin(), replies.end(),
                       [&wanted](const QString& reply) { return reply.trimmed().toLower() == wanted; });
}

QStringList namesInText(const QString& text, const QStringList& names) {
    QStringList ordered;
    QSet<QString> seen;
    for (const QString& name : names) {
        // Blank names must go: an empty needle would match everywhere and never move the search
        // forward. Duplicates are dropped by exact text, so spellings that differ in case both
        // stay.
        if (name.trimmed().isEmpty() || seen.contains(name)) continue;
        seen.insert(name);
        ordered.append(name);
    }
    // Longest first by the text actually searched; equal lengths keep their given order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const QString& a, const QString& b) { return a.trimmed().size() > b.trimmed().size(); });

    // One flag per character of the text. For the names "Ann" and "Ann Lee" in "Ann Lee, Ann", the
    // longer name claims 0 to 6; "Ann" then finds 0 taken, moves on and claims 9 to 11, so the
    // result is "Ann Lee", "Ann".
    QList<bool> claimed(text.size(), false);
    QStringList out;
    for (const QString& name : ordered) {
        const QString needle = name.trimmed();
        qsizetype from = 0;
        while (from <= text.size()) {
            const qsizetype at = text.indexOf(needle, from, Qt::CaseInsensitive);
            if (at < 0) break;
            const qsizetype end = at + needle.size();
            // A letter or digit on either side means the hit lies inside a longer word: "Room 1"
            // is not found in "Room 12". The checks for start and end of text keep the indexes in
            // range.
            const bool bounded =
                (at == 0 || !isAsciiAlnum(text[at - 1])) && (end >= text.size() || !isAsciiAlnum(text[end]));
            if (!bounded) {
                // Moves a single character, not the whole needle, because a properly bounded hit
                // may overlap the rejected one.
                from = at + 1;
                continue;
            }
            const bool free = std::none_of(claimed.begin() + at, claimed.begin() + end, [](bool c) { return c; });
            if (free) {
                std::fill(claimed.begin() + at, claimed.begin() + end, true);
                out.append(name);
            }
            // Moves past the hit even when it was already claimed, since the same name may occur
            // again further on.
            from = end;
        }
    }
    return out;
}

std::optional<PagedStaffAndRoom> pagedStaffAndRoom(const NotifySignalBroadcasted& page, const QStringList& roomNames,
                                                   const QStringList& staffNames) {
    // Staff names go first, so between a staff name and a room name of equal length that match the
    // same stretch, the staff name claims it.
    const QStringList candidates = page.composedMessage().isEmpty()
                                       ? namesInText(page.message(), staffNames + roomNames)
                                       : segmentValues(page.composedMessage());
    // Sets make a repeated name count once: "Ann", "Room 2", "Ann" still names one staff member
    // and one room.
    QSet<QString> staff;
    QSet<QString> rooms;
    for (const QString& word : candidates) {
        const bool isStaff = staffNames.contains(word);
        const bool isRoom = roomNames.contains(word);
        if (isStaff && isRoom) continue;
        if (isStaff) staff.insert(word);
        if (isRoom) rooms.insert(word);
    }
    // Also guards the dereferences below, which need a non-empty set.
    if (staff.size() != 1 || rooms.size() != 1) return std::nullopt;
    return PagedStaffAndRoom{*rooms.constBegin(), *staff.constBegin()};
}

std::optional<QString> replyLabelGuard(const QString& label) {
    static const QRegularExpression longNumber(QStringLiteral(R"(\d{3,})"));
    static const QRegularExpression digits(QStringLiteral(R"(\d+)"));
    static const QRegularExpression joinedDigits(QStringLiteral(R"(\d+[/.\-]\d+)"));
    static const QRegularExpression titled(
        QStringLiteral(R"(\b(?:mr|mrs|ms|miss|mx|patient|pt|client|guest)\b\.?\s+([A-Za-z]+))"),
        QRegularExpression::CaseInsensitiveOption);
    // Kept apart from `titled`, which ignores case and so cannot tell a capitalized word from a
    // plain one.
    static const QRegularExpression capitalized(QStringLiteral("^[A-Z][a-z]"));
    // Words that may follow "patient" or "client" with a capital without being a name. They are
    // held in lower case, so the captured word is lowered before the lookup.
    static const QSet<QString> stateWords = {
        QStringLiteral("ready"),   QStringLiteral("waiting"), QStringLiteral("here"),   QStringLiteral("in"),
        QStringLiteral("is"),      QStringLiteral("done"),    QStringLiteral("room"),   QStringLiteral("needs"),
        QStringLiteral("checked"), QStringLiteral("arrived"), QStringLiteral("seated"), QStringLiteral("out"),
        QStringLiteral("leaving"),
    };

    const QString t = label.trimmed();
    if (t.isEmpty()) return QStringLiteral("empty");
    if (t.size() > kMaxReplyLength) return QStringLiteral("too_long");
    if (t.contains(u'@')) return QStringLiteral("email");
    if (longNumber.match(t).hasMatch()) return QStringLiteral("number");
    {
        auto it = digits.globalMatch(t);
        int runs = 0;
        // Two separate numbers are enough to refuse, so counting stops there: "5 min" passes,
        // "Room 2 in 5" is refused.
        while (it.hasNext() && runs < 2) {
            it.next();
            ++runs;
        }
        if (runs > 1) return QStringLiteral("number");
    }
    if (joinedDigits.match(t).hasMatch()) return QStringLiteral("number");
    auto it = titled.globalMatch(t);
    // Looks at each titled word, not just the first: in "Patient Ready, Mrs Jones" the word
    // "Ready" passes as a state word and "Jones" then refuses the label.
    while (it.hasNext()) {
        const QString word = it.next().captured(1);
        if (capitalized.match(word).hasMatch() && !stateWords.contains(word.toLower())) return QStringLiteral("name");
    }
    return std::nullopt;
}

}  // namespace corvane::models
