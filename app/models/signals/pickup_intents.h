#pragma once

// Whether a page asks someone to fetch the next waiting patient, which rooms it
// names and which patient number a text names.

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::models {

class Layout;
class NotifySignalBroadcasted;

// The meaning a board button's tag fixes for its (trimmed) label: true asks for a pickup.
using PickupOverrides = QMap<QString, bool>;

// Lower-cased, curly apostrophes made straight, everything but a-z, 0-9, "#" and
// the space turned into single spaces, trimmed, with one space at either end.
QString normalizeRequest(const QString& text);

// Not-pickup patterns are tried first; blank text is no pickup.
bool inferRequestMeansPickup(const QString& text);

// With non-blank values, one value meaning a pickup (its override, else its words)
// is enough and the message plays no part; without any, the message decides.
bool valuesMeanPickup(const QString& message, const QStringList& values, const PickupOverrides& overrides);

// valuesMeanPickup of the page's message and its composed values.
bool pageMeansPickup(const NotifySignalBroadcasted& page, const PickupOverrides& overrides);

// Every button whose tag holds "pickup=1" (true) or "pickup=0" (false), by its
// trimmed, non-empty label; the first button of a label decides. No layout: none.
PickupOverrides pickupOverridesFromLayout(const Layout* layout);

// The non-blank values that are room names (exact text, in value order); without
// any non-blank value, the room names found in the message.
QStringList roomsNamed(const QString& message, const QStringList& values, const QStringList& roomNames);

// The 1 to 4 digits after the first "#" (one white-space character may follow it).
std::optional<int> numberNamedIn(const QString& text);

}  // namespace corvane::models
