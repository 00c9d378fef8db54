// The toolbar over the plan (design lock, zoom, next number, new day, locate
// and the where-is sentence), the LOCATE pane and the new-day question.

#include "widgets/floor/plan/floor_plan_view.h"

#include "models/people/presence_map.h"
#include "widgets/admin/admin_task.h"
#include "widgets/admin/confirm_dialog.h"
#include "widgets/corv_button.h"
#include "widgets/floor/floor_action.h"
#include "widgets/floor/plan/floor_pane_parts.h"
#include "widgets/floor/plan/floor_pane_texts.h"
#include "widgets/floor/plan/floor_people_layer.h"
#include "widgets/held_press.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>

#include <cmath>

namespace corvane::widgets {

using namespace floor;

namespace {

CorvButton* barButton(const QString& label, int width, double font, PaneStyle style, const QString& key) {
    auto* button = new CorvButton(label, paneStyleFor(style));
    button->setObjectName(key);
    button->setProperty("paneStyle", int(style));
    button->setFontSize(font);
    button->setMinFontSize(12);
    button->setFontWeight(QFont::DemiBold);
    button->setMinHeight(40);
    button->setFixedSize(width, 40);
    return button;
}

// Shown at once, not at the next turn of the event loop as a layout would.
void addShown(QLayout* layout, QWidget* widget) {
    layout->addWidget(widget);
    widget->show();
}

QString fitLabel(double zoom) { return QStringLiteral("Fit ") + QString::number(std::lround(zoom * 100)) + "%"; }

}  // namespace

QList<models::Presence> FloorPlanView::locatablePeople() const { return locatable(_data, _allStaff(), _now()); }

std::optional<models::Presence> FloorPlanView::_personFor(const QString& key) const {
    for (const models::Presence& p : locatablePeople())
        if (p.key() == key) return p;
    return std::nullopt;
}

void FloorPlanView::selectPerson(const QString& key) {
    _s.selectedPerson = key;
    _s.selectedName.reset();
    if (design() && key.startsWith(QStringLiteral("s:"))) _loadPaneLists();
    _changed();
}

void FloorPlanView::toggleLocating() {
    _s.locating = !_s.locating;
    if (_s.locating) {
        _s.selectedName.reset();
        _s.selectedPerson.reset();
    }
    _changed();
}

void FloorPlanView::locate(const QString& key) {
    _s.locatedKey = key;
    _s.locating = false;
    _syncGlow();
    _changed();
}

void FloorPlanView::clearLocated() {
    _s.locatedKey.reset();
    _syncGlow();
    _changed();
}

void FloorPlanView::_toggleLock() {
    _s.selectedName.reset();
    _changed();
    if (_data.onSavePlan) launchFloorAction(_data.onSavePlan(_data.plan.copyWith({.locked = !_data.plan.locked()})));
}

void FloorPlanView::_syncFitLabel() {
    if (_fitButton) _fitButton->setLabel(fitLabel(_s.zoom));
}

void FloorPlanView::_buildBar() {
    // What the bar shows, but the zoom (its label is rewritten in place).
    const bool locked = _data.plan.locked();
    const int next = models::nextPatientNumber(_data.people.values());
    const std::optional<models::Presence> located = _s.locatedKey ? _personFor(*_s.locatedKey) : std::nullopt;
    const QString sentence = located ? whereIs(*located, _data.plan, _noun(), _now()) : QString();
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6")
                            .arg(_data.canDesign ? (locked ? 2 : 1) : 0)
                            .arg(next)
                            .arg(bool(_data.onNewDay))
                            .arg(_s.locating)
                            .arg(sentence)
                            .arg(located.has_value());
    if (key == _barKey && _fitButton) {
        _syncFitLabel();
        return;
    }
    // A control held down keeps the bar until it is let go: its tap comes on release.
    if (_fitButton && deferWhilePressed(_barWrap, this, [this] { _build(); })) return;
    _barKey = key;
    QLayout* flow = _barWrap->layout();
    while (QLayoutItem* item = flow->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (_data.canDesign) {
        CorvButton* lock = barButton(locked ? QStringLiteral("Locked") : QStringLiteral("Floor design"), 150, 14,
                                     locked ? PaneStyle::normal : PaneStyle::selected, QStringLiteral("floor-lock"));
        lock->setOnPressed([this] { _toggleLock(); });
        addShown(flow, lock);
    }
    CorvButton* out = barButton(QStringLiteral("−"), 44, 18, PaneStyle::normal, QStringLiteral("floor-zoom-out"));
    out->setOnPressed([this] { zoomCenter(1 / 1.2); });
    addShown(flow, out);
    _fitButton = barButton(fitLabel(_s.zoom), 96, 13, PaneStyle::normal, QStringLiteral("floor-fit"));
    _fitButton->setOnPressed([this] { fit(); });
    addShown(flow, _fitButton);
    CorvButton* in = barButton(QStringLiteral("+"), 44, 18, PaneStyle::normal, QStringLiteral("floor-zoom-in"));
    in->setOnPressed([this] { zoomCenter(1.2); });
    addShown(flow, in);
    CorvButton* number = barButton(QStringLiteral("Next number: ") + QString::number(next), 170, 13, PaneStyle::send,
                                   QStringLiteral("floor-next-number"));
    number->setOnPressed([this] {
        if (_data.onNextNumber) launchFloorAction(_data.onNextNumber());
    });
    addShown(flow, number);
    if (_data.onNewDay) {
        CorvButton* day =
            barButton(QStringLiteral("New day"), 84, 13, PaneStyle::normal, QStringLiteral("floor-new-day"));
        day->setOnPressed([this] { launchFloorAction(confirmNewDay()); });
        addShown(flow, day);
    }
    CorvButton* find = barButton(QStringLiteral("Locate"), 96, 13,
                                 _s.locating ? PaneStyle::selected : PaneStyle::normal, QStringLiteral("floor-locate"));
    find->setOnPressed([this] { toggleLocating(); });
    addShown(flow, find);
    if (located) {
        auto* where = new QWidget;
        where->setObjectName(QStringLiteral("floor-where-is"));
        auto* row = new QHBoxLayout(where);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        QLabel* text = _kit().text(sentence, 14, 700, _kit().colors.ink);
        text->setWordWrap(false);
        text->setObjectName(QStringLiteral("floor-where-is-text"));
        row->addWidget(text);
        CorvButton* clear =
            barButton(QStringLiteral("×"), 40, 16, PaneStyle::normal, QStringLiteral("floor-where-is-clear"));
        clear->setMinHeight(32);
        clear->setFixedHeight(32);
        clear->setOnPressed([this] { clearLocated(); });
        row->addWidget(clear);
        addShown(flow, where);
    }
}

QWidget* FloorPlanView::_paneLocate(const PaneKit& kit) {
    QList<QWidget*> parts;
    auto* head = new QWidget;
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel* title = kit.text(QStringLiteral("LOCATE"), 11.5, 700, kit.colors.mutedText);
    QFont font = title->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    title->setFont(font);
    row->addWidget(title, 1);
    CorvButton* close = barButton(QStringLiteral("×"), 40, 16, PaneStyle::normal, QStringLiteral("floor-locate-close"));
    close->setMinHeight(32);
    close->setFixedHeight(32);
    close->setOnPressed([this] {
        _s.locating = false;
        _changed();
    });
    row->addWidget(close);
    parts << head;
    const QList<models::Presence> people = locatablePeople();
    QList<models::Presence> staff;
    QList<models::Presence> patients;
    for (const models::Presence& p : people) (p.isStaff() ? staff : patients).append(p);
    if (people.isEmpty()) {
        QLabel* none = kit.text(QStringLiteral("Nobody to find yet."), 12, 400, kit.colors.faintText);
        none->setObjectName(QStringLiteral("floor-locate-empty"));
        parts << none;
    }
    if (!staff.isEmpty()) parts << kit.section(QStringLiteral("STAFF"), _locateChips(kit, staff));
    if (!patients.isEmpty()) parts << kit.section(_nounPlural().toUpper(), _locateChips(kit, patients));
    QWidget* pane = kit.column(parts, 0);
    pane->layout()->setContentsMargins(0, 0, 0, 14);
    pane->setObjectName(QStringLiteral("floor-locate-pane"));
    return pane;
}

QWidget* FloorPlanView::_locateChips(const PaneKit& kit, const QList<models::Presence>& people) {
    QList<QWidget*> chips;
    const QString noun = _noun();
    for (const models::Presence& p : people) {
        const QString key = p.key();
        CorvButton* chip = kit.chip(models::personLabel(p, noun), _s.locatedKey == key, [this, key] { locate(key); });
        chip->setObjectName(QStringLiteral("floor-locate-chip"));
        chips << chip;
    }
    return kit.wrap(chips);
}

QCoro::Task<void> FloorPlanView::confirmNewDay() {
    const platform::LifeWatch life = _life.watch();
    ConfirmText text;
    text.title = QStringLiteral("Start a new day?");
    text.text = newDayText(_noun(), _nounPlural(), presentPatients(_data.people));
    text.cancel = QStringLiteral("Not yet");
    text.confirm = QStringLiteral("New day");
    text.confirmColor = _kit().colors.warning;
    text.key = QStringLiteral("floor-new-day-dialog");
    const bool yes = co_await askConfirm(this, text);
    if (!yes || !life.alive()) co_return;
    _s.selectedPerson.reset();
    _s.locatedKey.reset();
    _s.locating = false;
    _syncGlow();
    _changed();
    auto newDay = _data.onNewDay;
    if (newDay) co_await newDay();
}

}  // namespace corvane::widgets
