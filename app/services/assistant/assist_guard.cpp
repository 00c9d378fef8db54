/*
 * Puts trimmed text through a fixed sequence of tests and returns the first reason that applies,
 * which assistGuardMessage turns into a sentence. The assistant service also uses these sentences
 * for refusals the server reports, so a reason unknown here must still give a usable text.
 */
#include "services/assistant/assist_guard.h"

#include <QRegularExpression>
#include <QSet>

namespace corvane::services {

std::optional<QString> assistTextGuard(const QString& text, int limit) {
    static const QRegularExpression longNumber(QStringLiteral(R"(\d{4,})"));
    // Catches short groups too: "555 123" matches, and so does a range such as "101-102".
    static const QRegularExpression phone(QStringLiteral(R"(\d{3}[\s.-]\d{3,4})"));
    static const QRegularExpression areaCode(QStringLiteral(R"(\(\d{3}\))"));
    static const QRegularExpression date(QStringLiteral(R"(\b\d{1,4}[/.-]\d{1,2}[/.-]\d{1,4}\b)"));
    // Case is ignored for the title, so this pattern cannot tell whether the next word has a
    // capital; the case-sensitive pattern below does that.
    static const QRegularExpression titled(
        QStringLiteral(R"(\b(?:mr|mrs|ms|miss|mx|patient|pt|client|guest)\b\.?\s+([A-Za-z]+))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression capitalised(QStringLiteral("^[A-Z][a-z]"));
    // Words that follow a title in ordinary office talk ("patient ready").
    static const QSet<QString> stateWords = {
        QStringLiteral("ready"),  QStringLiteral("waiting"), QStringLiteral("here"),    QStringLiteral("in"),
        QStringLiteral("is"),     QStringLiteral("done"),    QStringLiteral("room"),    QStringLiteral("rooms"),
        QStringLiteral("needs"),  QStringLiteral("checked"), QStringLiteral("arrived"), QStringLiteral("seated"),
        QStringLiteral("out"),    QStringLiteral("leaving"), QStringLiteral("flow"),    QStringLiteral("check"),
        QStringLiteral("care"),   QStringLiteral("intake"),  QStringLiteral("list"),    QStringLiteral("lists"),
        QStringLiteral("states"), QStringLiteral("pickup"),  QStringLiteral("and"),     QStringLiteral("or"),
        QStringLiteral("with"),   QStringLiteral("for"),     QStringLiteral("to"),      QStringLiteral("the"),
    };

    const QString t = text.trimmed();
    if (t.isEmpty()) return QStringLiteral("empty");
    // A text of exactly `limit` characters passes. size() counts UTF-16 units, so most emoji count
    // as two.
    if (t.size() > limit) return QStringLiteral("too_long");
    if (t.contains(u'@')) return QStringLiteral("email");
    // Numbers are tested before dates, so a date with a four-digit year is reported as "number"
    // and 1/2/24 as "date".
    if (longNumber.match(t).hasMatch() || phone.match(t).hasMatch() || areaCode.match(t).hasMatch())
        return QStringLiteral("number");
    if (date.match(t).hasMatch()) return QStringLiteral("date");
    for (auto it = titled.globalMatch(t); it.hasNext();) {
        const QString word = it.next().captured(1);
        // "patient Smith" gives "name", while "Patient Ready" passes because "ready" is a state
        // word.
        if (capitalised.match(word).hasMatch() && !stateWords.contains(word.toLower())) return QStringLiteral("name");
    }
    return std::nullopt;
}

QString assistGuardMessage(const QString& reason, int limit) {
    if (reason == u"empty") return QString::fromUtf8(assist_text::kEmpty);
    if (reason == u"too_long") return QStringLiteral("That is a bit long. Keep it under %1 characters.").arg(limit);
    // The remaining reasons, and any unknown one, share this sentence.
    return QString::fromUtf8(assist_text::kPatientDetails);
}

}  // namespace corvane::services
