#pragma once

// What the floor plan shows where: the looks of the elements, the tokens and
// their spots, the strip's people, and what is lit. It reads the view's data,
// camera, selection and gesture, and keeps what is worked out once per data
// (the staff roster, hallway openings, who is drawn in each room).

#include "models/core/timestamp.h"
#include "models/floor/floor_hallways.h"
#include "models/people/presence.h"
#include "models/rooms/room_state.h"
#include "widgets/floor/plan/floor_element_painter.h"
#include "widgets/floor/plan/floor_hit_tests.h"
#include "widgets/floor/plan/floor_token_painter.h"

#include <QHash>
#include <QList>
#include <QRegion>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::widgets::floor {

struct FloorColors;
class FloorPlanState;

class FloorPlanScene {
public:
    explicit FloorPlanScene(const FloorPlanState& state);

    // The view's data changed: what is kept per data is worked out again.
    void refresh();

    const QStringList& staff() const { return _staff; }
    const QHash<QString, QList<models::FloorCut>>& cuts() const { return _cuts; }
    const QHash<QString, QList<models::Presence>>& drawn() const { return _drawn; }
    const QList<models::RoomStateButton>& buttonsFor(const QString& name) const;

    // The plan's drawable elements, the one dragged in its live form.
    QList<models::FloorElement> shownElements() const;
    QList<FloorTokenSpot> tokens() const;
    QList<models::Presence> stripPeople() const;
    bool stripVisible() const;
    bool inStrip(QPointF view) const;
    bool anyOverdue() const;
    bool personLit(const models::Presence& person) const;
    FloorElementLook elementLook(const models::FloorElement& element, const FloorColors& colors) const;
    FloorTokenContext tokenContext(const FloorColors& colors) const;
    // Where lit things are drawn now, in viewport pixels.
    QRegion litRegion() const;
    // How far beyond its box the element may paint, in plan units.
    double elementReach(const models::FloorElement& element, const QList<models::FloorCut>& cuts) const;

private:
    // The strip depends on the data and, with staff days, on the minute: kept per second.
    struct StripMemo {
        bool valid = false;
        qint64 second = 0;
        QList<models::Presence> people;
        bool visible = false;
    };
    const StripMemo& _stripMemo() const;
    bool _overdue(const models::Presence& person) const;

    const FloorPlanState& _state;
    QStringList _staff;
    QHash<QString, QList<models::FloorCut>> _cuts;
    QHash<QString, QList<models::Presence>> _drawn;
    QSet<QString> _boardRooms;
    std::optional<QString> _waitingName;
    mutable QHash<QString, QList<models::RoomStateButton>> _buttons;
    mutable StripMemo _strip;
};

}  // namespace corvane::widgets::floor
