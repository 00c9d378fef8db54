/*
 * Builds the pane in its constructor: a header with a close button, then a block of chips for
 * staff and one for patients, or a single line when nobody can be found. People and the located
 * key are read from the state role, while taps and closing go to the locating role. Nothing here
 * updates the chips afterwards, so a changed list or located person shows only in a newly built
 * pane.
 */
#include "widgets/floor/plan/floor_locate_pane.h"

#include "models/people/presence_map.h"
#include "widgets/corv_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>

namespace corvane::widgets::floor {

// Roles holds references, so the objects behind them must outlive the pane and its button
// callbacks.
FloorLocatePane::FloorLocatePane(Roles roles, const PaneKit& kit) : _roles(roles), _kit(kit) {
    const FloorPlanState& state = _roles.state;
    const FloorPaneLook& look = _roles.look;
    FloorLocating& locating = _roles.locating;
    QList<QWidget*> parts;
    auto* head = new QWidget;
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel* title = kit.text(QStringLiteral("LOCATE"), ui::TextStyle::small, 700, kit.colors.mutedText);
    QFont font = title->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    title->setFont(font);
    row->addWidget(title, 1);
    CorvButton* close =
        floorBarButton(QStringLiteral("×"), 40, 16, PaneStyle::normal, QStringLiteral("floor-locate-close"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setMinHeight(32);
    // floorBarButton fixes the height at 40, so the header's lower 32 has to be set after it.
    close->setFixedHeight(32);
    close->setOnPressed([&locating] { locating.closeLocating(); });
    row->addWidget(close);
    parts << head;
    const QList<models::Presence> people = state.locatablePeople();
    QList<models::Presence> staff;
    QList<models::Presence> patients;
    for (const models::Presence& p : people) (p.isStaff() ? staff : patients).append(p);
    if (people.isEmpty()) {
        QLabel* none = kit.text(QStringLiteral("Nobody to find yet."), ui::TextStyle::small, 400, kit.colors.faintText);
        none->setObjectName(QStringLiteral("floor-locate-empty"));
        parts << none;
    }
    if (!staff.isEmpty()) parts << kit.section(QStringLiteral("STAFF"), _chips(staff));
    if (!patients.isEmpty()) parts << kit.section(look.nounPlural().toUpper(), _chips(patients));
    layOutColumn(this, parts, 0);
    // Must follow layOutColumn, which creates the layout and zeroes its margins; before that call
    // layout() would be null.
    layout()->setContentsMargins(0, 0, 0, 14);
    setObjectName(QStringLiteral("floor-locate-pane"));
}

QWidget* FloorLocatePane::_chips(const QList<models::Presence>& people) {
    const FloorPlanState& state = _roles.state;
    const FloorPaneLook& look = _roles.look;
    FloorLocating& locating = _roles.locating;
    QList<QWidget*> chips;
    const QString noun = look.noun();
    for (const models::Presence& p : people) {
        // The callback keeps its own copy of the key, since the list the loop runs over is gone by
        // the time of a tap.
        const QString key = p.key();
        CorvButton* chip = _kit.choiceChip(models::personLabel(p, noun), state.selection().locatedKey == key,
                                           [&locating, key] { locating.locate(key); });
        chip->setObjectName(QStringLiteral("floor-locate-chip"));
        chips << chip;
    }
    return _kit.wrap(chips);
}

}  // namespace corvane::widgets::floor
