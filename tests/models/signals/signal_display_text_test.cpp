/*
 * Pins the text shown for an incoming page and the cleaning it goes through. The message comes
 * first, then the composed values, then a fixed fallback that differs between banner and takeover.
 * Cleaning repairs broken surrogates, drops direction overrides, folds white space and limits the
 * length, so the display gets bounded, well-formed text.
 */
#include "models/signals/signal_display_text.h"

#include <gtest/gtest.h>

using namespace corvane::models;

namespace {

NotifySignalBroadcasted shownPage(const QString& message, const QStringList& values = {}) {
    SignalFields f;
    f.signalId = QStringLiteral("s1");
    f.message = message;
    qint64 order = 0;
    // Sort orders run 0, 1, 2 in list order, so the values have distinct, rising positions.
    for (const QString& v : values) f.composedMessage.append(notifications::LayoutItem(order++, v, {}, {}));
    return NotifySignalBroadcasted(f, f.signalId);
}

}  // namespace

TEST(SignalDisplayText, MessageThenComposedValuesThenTheFallback) {
    struct Row {
        QString message;
        QStringList values;
        QString banner;
        QString takeover;
    };
    // A message wins over values. A blank message counts as none, and a blank value is skipped
    // without leaving a double space.
    const Row rows[] = {
        {"Room 3 please", {"Anna", "Room 1"}, "Room 3 please", "Room 3 please"},
        {"", {"Anna", " ", "Room 1"}, "Anna Room 1", "Anna Room 1"},
        {"", {}, "(incoming signal)", "EMERGENCY"},
        {" \t\n", {}, "(incoming signal)", "EMERGENCY"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(incomingBannerText(shownPage(r.message, r.values)), r.banner) << r.message.toStdString();
        EXPECT_EQ(emergencyTakeoverText(shownPage(r.message, r.values)), r.takeover) << r.message.toStdString();
    }
}

TEST(SignalDisplayText, HostileCharactersAreCleaned) {
    const QChar lone = QChar(char16_t(0xD800));
    const QChar lowAlone = QChar(char16_t(0xDC00));
    const QString smile = QString::fromUcs4(U"\U0001F600");
    struct Row {
        QString in;
        QString out;
    };
    // An unpaired surrogate becomes U+FFFD and a true pair stays. Embedding and isolate controls
    // vanish, while the plain marks U+200E and U+200F stay because right-to-left text needs them.
    // Control characters act as spaces: the three after "a" fold into one, and "[31m" remains as
    // ordinary text.
    const Row rows[] = {
        {QStringLiteral("a") + lone + QStringLiteral("b"), QStringLiteral("a\uFFFDb")},
        {lowAlone + QStringLiteral("x"), QStringLiteral("\uFFFDx")},
        {QStringLiteral("x") + lone, QStringLiteral("x\uFFFD")},
        {smile + QStringLiteral(" ok"), smile + QStringLiteral(" ok")},
        {QStringLiteral("\u202Egnp.exe\u202C done\u2066x\u2069"), QStringLiteral("gnp.exe donex")},
        {QStringLiteral("\u200Fשלום\u200E ok"), QStringLiteral("\u200Fשלום\u200E ok")},
        {QStringLiteral("a\x01\x07\x1b[31mb\r\n\tc\u0085d\u2028e\x7f"), QStringLiteral("a [31mb c d e")},
        {QStringLiteral("  lead  and   trail  "), QStringLiteral("lead and trail")},
        {QStringLiteral("x\uFFFEy\uFDD0z"), QStringLiteral("xyz")},
    };
    for (const Row& r : rows) EXPECT_EQ(safeDisplayText(r.in), r.out) << r.out.toStdString();
}

TEST(SignalDisplayText, LongTextIsCutAtACharacterBoundaryWithAnEllipsis) {
    EXPECT_EQ(safeDisplayText(QString(10, QLatin1Char('a')), 10), QString(10, QLatin1Char('a')));
    // The limit excludes the ellipsis, so the result is 11 characters long.
    EXPECT_EQ(safeDisplayText(QString(11, QLatin1Char('a')), 10), QString(10, QLatin1Char('a')) + QChar(0x2026));

    // Pairs are never split, whatever the cut point.
    const QString smile = QString::fromUcs4(U"\U0001F600");
    // Each face takes two code units, so odd caps fall inside a pair: a cap of 3 would end after
    // the first half of the second face.
    for (qsizetype cap = 1; cap < 8; ++cap) {
        const QString cut = safeDisplayText(smile.repeated(10), cap);
        EXPECT_TRUE(cut.endsWith(QChar(0x2026)));
        for (qsizetype i = 0; i + 1 < cut.size(); ++i) {
            if (cut.at(i).isHighSurrogate()) {
                EXPECT_TRUE(cut.at(i + 1).isLowSurrogate()) << cap;
            }
        }
        // The guard protects the index below, since a cap of 1 has no room for a whole pair and
        // may leave the ellipsis alone.
        if (cut.size() >= 2) {
            EXPECT_FALSE(cut.at(cut.size() - 2).isHighSurrogate());
        }
    }
    // A base letter keeps its combining mark.
    EXPECT_EQ(safeDisplayText(QStringLiteral("ee\u0301e"), 2), QStringLiteral("e\u2026"));
}

TEST(SignalDisplayText, AHundredThousandHostileCharactersGiveBoundedText) {
    QString hostile;
    // Each repeat mixes a direction override, a control character, a mark and an unpaired
    // surrogate with plain letters, so cleaning and cutting are tested together.
    const QString chunk = QStringLiteral("\u202E\x01\u200F") + QChar(char16_t(0xD800)) + QStringLiteral("AB ");
    while (hostile.size() < 100000) hostile += chunk;
    const QString shown = incomingBannerText(shownPage(hostile));
    EXPECT_LE(shown.size(), kMaxDisplayChars + 1);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    EXPECT_FALSE(shown.contains(QChar(0x202E)));
    EXPECT_FALSE(shown.contains(QChar(0x01)));
    for (QChar c : shown) EXPECT_FALSE(c.isSurrogate());

    // A single word as long, composed values included.
    const QString word(100000, QLatin1Char('W'));
    // With no space near the limit, the cut still falls exactly at the cap, plus one for the
    // ellipsis.
    EXPECT_EQ(incomingBannerText(shownPage({}, {word, word})).size(), kMaxDisplayChars + 1);
}
