#pragma once

// The toolbar over the floor plan: the design lock, zoom, next number, new day,
// locate and the where-is sentence, then the host's emergency button, lent to
// the row while the view shows it. It is rebuilt only when what it shows
// changes; the zoom's label is rewritten in place.

#include "models/people/presence.h"
#include "widgets/floor/floor_view_inputs.h"
#include "widgets/focus_hold.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLayout;

namespace corvane::widgets {
class CorvButton;
}  // namespace corvane::widgets

namespace corvane::widgets::floor {

class FloorCameraCommands;
class FloorLocating;
class FloorPaneLook;
class FloorPlanEdits;
class FloorPlanState;

class FloorPlanBar final : public QWidget {
    Q_OBJECT

public:
    // A child of `owner`; `rebuildView` runs when a held control is let go and the bar
    // may change again.
    FloorPlanBar(QWidget& owner, const FloorPlanState& state, const FloorDayActions& day, const FloorPaneLook& look,
                 FloorLocating& locating, FloorPlanEdits& edits, FloorCameraCommands& camera,
                 std::function<void()> rebuildView);
    ~FloorPlanBar() override;

    // Shows what the view holds now, unless that is already shown.
    void rebuild();
    void syncFitLabel();
    // Puts the host's emergency button at the row's end (none: gives it back).
    void lendEmergency(QWidget* button);
    // Where the focus goes when a rebuild removed the focused control (the plan).
    void setFocusHome(QWidget* home) { _focusHome = home; }

protected:
    bool focusNextPrevChild(bool next) override;

private:
    void _giveBackEmergency();
    // The person found, while they can still be found.
    std::optional<models::Presence> _located() const;
    void _addButtons(QLayout* flow, int next);
    QWidget* _whereIs(const QString& sentence);

    const FloorPlanState& _state;
    const FloorDayActions& _day;
    const FloorPaneLook& _look;
    FloorLocating& _locating;
    FloorPlanEdits& _edits;
    FloorCameraCommands& _camera;
    std::function<void()> _rebuildView;
    QWidget* _wrap = nullptr;
    QString _key;
    CorvButton* _fitButton = nullptr;
    QPointer<QWidget> _emergency;
    QPointer<QWidget> _focusHome;
    FocusHold _focusHold;
};

}  // namespace corvane::widgets::floor
