/*
 * Reduces free text to a plain form and tests it against lists of regular expressions. Rule sets
 * compile their list once, pass text through normalizeKeeping and then ask anyPatternMatches.
 */
#include "models/signals/phrase_rules.h"

#include <algorithm>

namespace corvane::models {

QList<QRegularExpression> compilePatterns(std::initializer_list<const char*> patterns) {
    QList<QRegularExpression> out;
    for (const char* p : patterns) out.append(QRegularExpression(QString::fromLatin1(p)));
    return out;
}

bool anyPatternMatches(const QList<QRegularExpression>& patterns, const QString& text) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&text](const QRegularExpression& re) { return re.match(text).hasMatch(); });
}

QString normalizeKeeping(const QString& text, char16_t extra) {
    QString lower = text.toLower();
    // Must come before the filter, which would otherwise turn a curly apostrophe into a space and
    // split "can’t" in two.
    lower.replace(QChar(0x2019), u'\'');
    QString kept;
    kept.reserve(lower.size());
    bool inRun = false;
    for (QChar c : lower) {
        const char16_t u = c.unicode();
        const bool keep = (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == extra || u == u' ';
        if (keep) {
            kept.append(c);
            inRun = false;
        } else if (!inRun) {
            kept.append(u' ');
            inRun = true;
        }
    }
    // "Room 4 -- Ready!" comes out as " room 4 ready "; blank text comes out as two spaces, not as
    // an empty string.
    return u' ' + kept.simplified() + u' ';
}

}  // namespace corvane::models
