/*
 * Reads from a page whether it asks for a pickup, and which rooms and number it names. Composed
 * values take precedence over the message, which is consulted only when no value is non-blank. For
 * each value, an override collected from the layout's button tags settles the meaning before the
 * word patterns are tried. The pattern lists are built on first use and shared by later calls.
 */
#include "models/signals/pickup_intents.h"

#include "models/layout/layout.h"
#include "models/signals/phrase_rules.h"
#include "models/signals/reply_intents.h"
#include "models/signals/signal_notification.h"
#include "models/signals/signal_rules.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>

namespace corvane::models {

namespace {

// The patterns are written in lower case without case-insensitive matching, so they rely on text
// that went through normalizeRequest.
const QList<QRegularExpression>& pickupPatterns() {
    static const QList<QRegularExpression> patterns = compilePatterns({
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

// These veto the list above: "Room ready" and "not ready" both contain "ready", which alone would
// mean a pickup.
const QList<QRegularExpression>& notPickupPatterns() {
    static const QList<QRegularExpression> patterns = compilePatterns({
        R"(\broom ready\b)",
        R"(\bnot ready\b)",
    });
    return patterns;
}

QStringList nonBlank(const QStringList& values) {
    QStringList out;
    for (const QString& v : values) {
        // Trimming serves only the test; the value is kept as written because later lookups
        // compare its exact text.
        if (!v.trimmed().isEmpty()) out.append(v);
    }
    return out;
}

}  // namespace

QString normalizeRequest(const QString& text) { return normalizeKeeping(text, u'#'); }

bool inferRequestMeansPickup(const QString& text) {
    const QString normalized = normalizeRequest(text);
    // Normalized text always carries its padding, so isEmpty without trimming would never be true.
    if (normalized.trimmed().isEmpty()) return false;
    if (anyPatternMatches(notPickupPatterns(), normalized)) return false;
    return anyPatternMatches(pickupPatterns(), normalized);
}

bool valuesMeanPickup(const QString& message, const QStringList& values, const PickupOverrides& overrides) {
    const QStringList picked = nonBlank(values);
    if (picked.isEmpty()) return inferRequestMeansPickup(message);
    for (const QString& value : picked) {
        const auto it = overrides.constFind(value);
        // An override of false settles this value only, and the loop goes on to the rest. With
        // "Patient ready" overridden to false, the values "Room 2" and "Patient ready" give false,
        // while adding "Next patient" without an override gives true.
        if (it != overrides.constEnd()) {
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
            // A tag with neither mark leaves `pickup` unset, so its label stays out of the map and
            // is judged by its words. The contains test keeps a later button from replacing an
            // earlier one's meaning.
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
    // The closing word boundary refuses longer numbers instead of cutting them: "#42" and "# 42"
    // give 42, "#12345" gives nothing. Four digits at most also keep toInt within range.
    static const QRegularExpression numbered(QStringLiteral(R"(#\s?(\d{1,4})\b)"));
    const auto match = numbered.match(text);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1).toInt();
}

}  // namespace corvane::models
