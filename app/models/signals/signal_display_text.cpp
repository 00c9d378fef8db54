/*
 * Cleans and shortens page text for display and builds the banner, takeover and replacement
 * wordings from it. safeDisplayText filters the text in one pass and uses cutPoint if the result
 * is too long. signalDisplayText runs it on the message, then on the joined segments, and the
 * remaining functions add their fallback or surrounding sentence.
 */
#include "models/signals/signal_display_text.h"

#include "models/signals/signal_rules.h"

#include <QTextBoundaryFinder>

namespace corvane::models {
namespace {

bool isDirectionControl(char32_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

// The mask catches the last two code points of every plane, such as U+1FFFE and U+1FFFF, besides
// the U+FDD0 block.
bool isNonCharacter(char32_t c) { return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE; }

bool isBlankLike(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0x85;
}

// The start of the character (grapheme) that holds position `at`, so a cut
// never splits a pair or a base from its marks; a single giant cluster is cut
// at a code point instead.
qsizetype cutPoint(const QString& text, qsizetype at) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(at);
    if (!finder.isAtBoundary()) {
        const qsizetype before = finder.toPreviousBoundary();
        if (before > 0) return before;
    }
    // A position still inside a cluster gets here only when that cluster opens the text; stepping
    // back one unit then keeps a surrogate pair whole.
    if (at > 0 && text.at(at - 1).isHighSurrogate()) return at - 1;
    return at;
}

}  // namespace

QString safeDisplayText(const QString& text, qsizetype maxChars) {
    maxChars = std::max<qsizetype>(1, maxChars);
    QString out;
    out.reserve(std::min(text.size(), maxChars + 2));
    bool pendingBlank = false;
    const qsizetype n = text.size();
    // One extra character tells whether anything was cut.
    for (qsizetype i = 0; i < n && out.size() <= maxChars; ++i) {
        const QChar ch = text.at(i);
        char32_t code = ch.unicode();
        bool pair = false;
        if (ch.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(ch, text.at(i + 1));
            pair = true;
        } else if (ch.isSurrogate()) {
            code = 0xFFFD;
        }
        if (isBlankLike(code) || QChar::isSpace(code)) {
            // A blank is only noted here and written before the next kept character, so leading
            // and trailing blanks vanish and "  a \n b " becomes "a b".
            pendingBlank = !out.isEmpty();
        } else if (!isDirectionControl(code) && !isNonCharacter(code)) {
            if (pendingBlank) out.append(QLatin1Char(' '));
            pendingBlank = false;
            if (pair) {
                out.append(ch);
                out.append(text.at(i + 1));
            } else {
                out.append(QChar(char16_t(code)));
            }
        }
        // The low half was consumed together with its high half; without this step it would be
        // read again as a lone surrogate.
        if (pair) ++i;
    }
    if (out.size() <= maxChars) return out;
    // Trimming keeps a blank from standing before the ellipsis: "abcd efgh" with a limit of 5 is
    // cut to "abcd " and ends as "abcd…". The ellipsis comes on top of the limit.
    QString cut = out.left(cutPoint(out, maxChars)).trimmed();
    cut.append(QChar(0x2026));
    return cut;
}

QString signalDisplayText(const NotifySignalBroadcasted& page, const QString& fallback) {
    QString text = safeDisplayText(page.message());
    // Emptiness is tested after cleaning, so a message made only of blanks or dropped characters
    // also falls through to the segments.
    if (text.isEmpty()) text = safeDisplayText(joinSegments(page.composedMessage()));
    return text.isEmpty() ? fallback : text;
}

QString incomingBannerText(const NotifySignalBroadcasted& page) {
    return signalDisplayText(page, QStringLiteral("(incoming signal)"));
}

QString emergencyTakeoverText(const NotifySignalBroadcasted& page) {
    return signalDisplayText(page, QStringLiteral("EMERGENCY"));
}

QString pageReplacedText(const NotifySignalBroadcasted& page, bool emergency) {
    // An emergency without text reads "A newer emergency replaced the one shown: EMERGENCY.
    // Nothing was answered."
    const QString text = emergency ? emergencyTakeoverText(page) : incomingBannerText(page);
    return (emergency ? QStringLiteral("A newer emergency replaced the one shown: ")
                      : QStringLiteral("A new page replaced the one shown: ")) +
           text + QStringLiteral(". Nothing was answered.");
}

}  // namespace corvane::models
