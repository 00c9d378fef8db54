/*
 * Decides whether a page asks for a pickup, and which rooms or number a request names. A page's
 * message and composed values go through valuesMeanPickup, where an override for a value beats its
 * wording. Wording is tested on normalised text, first against a veto list, then against the
 * pickup phrases. The overrides are read from the layout's button tags beforehand and passed in.
 * For pickup and room names alike, the message is read only when no composed value is non-blank.
 */
#include "models/pickup_intents.h"

#include "models/layout.h"
#include "models/reply_intents.h"
#include "models/signal_notification.h"
#include "models/signal_rules.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>

namespace corvane::models {

namespace {

// No case-insensitive option is set, so the patterns rely on normalizeRequest having lower-cased
// the text.
QList<QRegularExpression> compileAll(std::initializer_list<const char*> patterns) {
    QList<QRegularExpression> out;
    for (const char* p : patterns) out.append(QRegularExpression(QString::fromLatin1(p)));
    return out;
}

const QList<QRegularExpression>& pickupPatterns() {
    static const QList<QRegularExpression> patterns = compileAll({
        R"(\bpatient ready\b)",
        R"(\bclient ready\b)",
        R"(\bguest ready\b)",
        R"(\bpet ready\b)",
        R"(\bready\b)",
        R"(\bpick ?up\b)",
        R"(\bpull (them |him |her |patient |pt )?back\b)",
        R"(\bbring (them |him |her |patient |pt )?back\b)",
        R"(\broom (the )?(patient|pt)\b)",
        R"(\bnext (patient|pt|client|guest)\b)",
        R"(\bcome get\b)",
        R"(\bpatient (is )?(here|waiting|arrived|checked in)\b)",
    });
    return patterns;
}

// These veto a match: the bare "ready" pattern would otherwise accept "room ready" and "not
// ready".
const QList<QRegularExpression>& notPickupPatterns() {
    static const QList<QRegularExpression> patterns = compileAll({
        R"(\broom ready\b)",
        R"(\bnot ready\b)",
    });
    return patterns;
}

bool anyMatches(const QList<QRegularExpression>& patterns, const QString& text) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&text](const QRegularExpression& re) { return re.match(text).hasMatch(); });
}

QStringList nonBlank(const QStringList& values) {
    QStringList out;
    for (const QString& v : values) {
        if (!v.trimmed().isEmpty()) out.append(v);
    }
    return out;
}

}  // namespace

// Each run of characters outside a-z, 0-9, # and space becomes one space, so "Pick-up, Room #4!"
// gives " pick up room #4 ". Input with nothing to keep gives two spaces, which is why
// inferRequestMeansPickup trims before its empty check.
QString normalizeRequest(const QString& text) {
    QString lower = text.toLower();
    lower.replace(QChar(0x2019), u'\'');
    QString kept;
    kept.reserve(lower.size());
    bool inRun = false;
    for (QChar c : lower) {
        const char16_t u = c.unicode();
        const bool keep = (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'#' || u == u' ';
        if (keep) {
            kept.append(c);
            inRun = false;
        } else if (!inRun) {
            kept.append(u' ');
            inRun = true;
        }
    }
    return u' ' + kept.simplified() + u' ';
}

bool inferRequestMeansPickup(const QString& text) {
    const QString normalized = normalizeRequest(text);
    if (normalized.trimmed().isEmpty()) return false;
    // The veto covers the whole text: "room ready, bring patient back" is no pickup although its
    // second half matches.
    if (anyMatches(notPickupPatterns(), normalized)) return false;
    return anyMatches(pickupPatterns(), normalized);
}

bool valuesMeanPickup(const QString& message, const QStringList& values, const PickupOverrides& overrides) {
    const QStringList picked = nonBlank(values);
    if (picked.isEmpty()) return inferRequestMeansPickup(message);
    for (const QString& value : picked) {
        const auto it = overrides.constFind(value);
        if (it != overrides.constEnd()) {
            // An override of false silences only its own value. With Ready set to false, the
            // values Ready and Pick up still mean pickup through the second one.
            if (it.value()) return true;
        } else if (inferRequestMeansPickup(value)) {
            return true;
        }
    }
    return false;
}

bool pageMeansPickup(const NotifySignalBroadcasted& page, const PickupOverrides& overrides) {
    return valuesMeanPickup(page.message(), segmentValues(page.composedMessage()), overrides);
}

PickupOverrides pickupOverridesFromLayout(const Layout* layout) {
    PickupOverrides out;
    if (!layout) return out;
    for (const LayoutItemSet& set : layout->itemSets()) {
        for (const LayoutItem& item : set.items()) {
            // A plain search in the tag text, as the buttons' dialog writes it.
            const QString tag = item.tag().toLower();
            std::optional<bool> pickup;
            if (tag.contains(QLatin1String("pickup=1"))) {
                pickup = true;
            } else if (tag.contains(QLatin1String("pickup=0"))) {
                pickup = false;
            }
            const QString label = item.value().trimmed();
            // The first tagged button of a label wins; a label with neither tag gets no entry, so
            // its wording decides.
            if (pickup && !label.isEmpty() && !out.contains(label)) out.insert(label, *pickup);
        }
    }
    return out;
}

QStringList roomsNamed(const QString& message, const QStringList& values, const QStringList& roomNames) {
    const QStringList picked = nonBlank(values);
    if (picked.isEmpty()) return namesInText(message, roomNames);
    QStringList out;
    for (const QString& value : picked) {
        if (roomNames.contains(value)) out.append(value);
    }
    return out;
}

std::optional<int> numberNamedIn(const QString& text) {
    // The closing word boundary rejects longer numbers instead of cutting them: "#12345" gives
    // none, "# 12" gives 12. Four digits also keep toInt within range.
    static const QRegularExpression numbered(QStringLiteral(R"(#\s?(\d{1,4})\b)"));
    const auto match = numbered.match(text);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1).toInt();
}

}  // namespace corvane::models
