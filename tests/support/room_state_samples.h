#pragma once

// Room-state buttons shared by the tests of their stored forms and of their copies.

#include "models/rooms/room_state.h"

#include <QList>

#include <chrono>

namespace corvane::testing {

// No field at its default, so a road that drops or resets one is seen. A field
// added to the record gets a value here.
inline models::RoomStateButton everyFieldSet() {
    using namespace std::chrono_literals;
    return models::RoomStateButton(
        {.id = QStringLiteral("turning"), .label = QStringLiteral("Old"), .tone = 4, .alerts = true, .countdown = 60s});
}

// The buttons the fixtures of today's stored forms hold, in their order.
inline QList<models::RoomStateButton> storedFormButtons() {
    using namespace std::chrono_literals;
    return {
        models::RoomStateButton(
            {.id = QStringLiteral("turning"), .label = QStringLiteral("Needs turning"), .tone = 2, .countdown = 600s}),
        models::RoomStateButton({.id = QStringLiteral("waiting"),
                                 .label = QStringLiteral(" Guest; \"waiting\" "),
                                 .tone = 3,
                                 .alerts = true,
                                 .countdown = 60s}),
        models::RoomStateButton({.id = QStringLiteral("ready"), .label = QStringLiteral("Bereit für Zimmer 3")}),
        models::RoomStateButton({.id = QStringLiteral("s1"),
                                 .label = QStringLiteral("Late"),
                                 .tone = -4,
                                 .alerts = true,
                                 .countdown = 43200s})};
}

}  // namespace corvane::testing
