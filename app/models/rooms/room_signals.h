#pragma once

// Rooms and staff names of a board, and room-state changes travelling as pages
// with a status tag on one of their composed items.

#include "models/board/composed_item.h"
#include "models/layout/layout.h"
#include "models/signals/signal_notification.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace corvane::models {

// The room names of a board.
struct RoomNames {
    // Where-button names no button of another purpose uses.
    QStringList rooms;
    // Where-button names that a button of another purpose also carries.
    QStringList sharedNames;

    friend bool operator==(const RoomNames&, const RoomNames&) = default;
};

// Room names compare as stored; "notaroom" buttons and blank names are skipped.
RoomNames roomNamesFrom(int roomColumn, const Layout& layout);
// Who-button names (trimmed, once each) that are no Where-button's name.
QStringList staffNamesFrom(int roomColumn, const Layout& layout);

// The composed tags of a room-state page: none for the name, and
// "status;id=<wire id>;" (plus "alert;") for the label.
QStringList roomStateComposedTags(bool alerts, const QString& wireId);

// The item's tag, lower-cased, contains "status".
bool isStatusChangeItem(const notifications::LayoutItem& item);
// A status item whose tag holds the bare token "alert".
bool isAlertingStatusItem(const notifications::LayoutItem& item);
bool isStatusSignal(const NotifySignalBroadcasted& page);
bool isAlertingStatusSignal(const NotifySignalBroadcasted& page);
// (wire id, label) of the first status item with an "id" value.
std::optional<std::pair<QString, QString>> stateOfStatusSignal(const NotifySignalBroadcasted& page);
// The first non-blank composed value that is exactly one of the names.
std::optional<QString> roomOfStatusSignal(const NotifySignalBroadcasted& page, const QStringList& names);
// Each room to the newest page that named it (a page without a time counts as
// made at the epoch; among equal times the later in the list wins).
QMap<QString, NotifySignalBroadcasted> lastSignalByRoom(const QList<NotifySignalBroadcasted>& pages,
                                                        const QStringList& rooms);

}  // namespace corvane::models
