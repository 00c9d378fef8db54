// The room list's toolbar: the next patient number, the new day, Locate with
// the located line, and the collapse switch; the host's emergency button ends it.

#include "widgets/room_list/room_list_view.h"

#include "models/people/presence_map.h"
#include "ui/flow_layout.h"
#include "widgets/floor/floor_action.h"
#include "widgets/room_list/new_day_dialog.h"

#include <QHBoxLayout>
#include <QLabel>

namespace corvane::widgets {

using namespace room_list;
using models::Presence;

namespace {

constexpr int kBarHeight = 40;
constexpr int kBarLabel = 13;

CorvButton* barButton(const QString& label, ListStyle style, int width, std::function<void()> action,
                      const QString& name) {
    auto* button = new CorvButton(label, styleOf(style));
    button->setObjectName(name);
    button->setFontSize(kBarLabel);
    button->setMinFontSize(9);
    button->setMinHeight(kBarHeight);
    button->setWrapWords(false);
    button->setFixedSize(width, kBarHeight);
    button->setOnPressed(std::move(action));
    return button;
}

}  // namespace

void RoomListView::_buildBar() {
    if (!_bar->layout()) _makeBar();
    const QList<Presence> all(_in.people.begin(), _in.people.end());
    _next->setLabel(QStringLiteral("Next number: ") + QString::number(models::nextPatientNumber(all)));
    _newDay->setVisible(bool(_in.onNewDay));
    _locate->setStyleFor(styleOf(_s.locating ? ListStyle::selected : ListStyle::normal));
    const std::optional<Presence> found = _found();
    _locatedLine->setText(found ? whereIs(*found, noun()) : QString());
    _locatedLine->setVisible(found.has_value());
    _locatedClear->setVisible(found.has_value());
    _collapse->setLabel(_s.collapsed.isEmpty() ? QStringLiteral("Collapse all") : QStringLiteral("Expand all"));
    _collapse->setVisible(!_s.collapsed.isEmpty() || _in.roomNames.size() >= 2);
    _bar->layout()->itemAt(0)->widget()->layout()->invalidate();

    // The host's emergency button, lent to the toolbar.
    if (_emergency != _in.emergencyButton) {
        if (_emergency && _emergency->parentWidget() == _bar) {
            _emergency->hide();
            _emergency->setParent(nullptr);
        }
        _emergency = _in.emergencyButton;
        if (_emergency) {
            _bar->layout()->addWidget(_emergency);
            _emergency->show();
        }
    }
}

void RoomListView::_makeBar() {
    auto* row = new QHBoxLayout(_bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* controls = new QWidget(_bar);
    controls->setObjectName(QStringLiteral("room-list-bar-controls"));
    auto* flow = new ui::FlowLayout(controls, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    row->addWidget(controls, 1);
    QPointer<RoomListView> self(this);
    _next = barButton(
        QStringLiteral("Next number: 1"), ListStyle::send, 170,
        [self] {
            if (self && self->_in.onNextNumber) launchFloorAction(self->_in.onNextNumber());
        },
        QStringLiteral("room-list-next-number"));
    _newDay = barButton(
        QStringLiteral("New day"), ListStyle::normal, 84,
        [self] {
            if (self) launchFloorAction(self->_confirmNewDay());
        },
        QStringLiteral("room-list-new-day"));
    _locate = barButton(
        QStringLiteral("Locate"), ListStyle::normal, 96,
        [self] {
            if (!self) return;
            self->_s.locating = !self->_s.locating;
            if (self->_s.locating) self->_closeChips();
            self->_redraw();
        },
        QStringLiteral("room-list-locate"));
    _locatedLine = textLabel(QString(), _colors.ink, 14, QFont::Bold, controls);
    _locatedLine->setObjectName(QStringLiteral("room-list-located-line"));
    _locatedLine->setFixedHeight(kBarHeight);
    _locatedClear = barButton(
        QStringLiteral("×"), ListStyle::normal, 40,
        [self] {
            if (!self) return;
            self->_s.locatedKey.reset();
            self->_redraw();
            self->_syncGlow();
        },
        QStringLiteral("room-list-located-clear"));
    _locatedClear->setFontSize(16);
    _collapse = barButton(
        QStringLiteral("Collapse all"), ListStyle::normal, 110,
        [self] {
            if (!self) return;
            if (self->_s.collapsed.isEmpty()) {
                for (const QString& room : std::as_const(self->_in.roomNames)) self->_s.collapsed.insert(room);
                self->_s.collapsed.insert(elsewhereKey());
            } else {
                self->_s.collapsed.clear();
            }
            self->_redraw();
        },
        QStringLiteral("room-list-collapse"));
    for (QWidget* w : QList<QWidget*>{_next, _newDay, _locate, _locatedLine, _locatedClear, _collapse})
        flow->addWidget(w);
}

QCoro::Task<void> RoomListView::_confirmNewDay() {
    int patients = 0;
    for (const Presence& p : std::as_const(_live))
        if (p.isPatient()) ++patients;
    const QString body = newDayBody(patients, noun(), nounPlural());
    const platform::LifeWatch life = _life.watch();
    QPointer<RoomListView> self(this);
    const bool yes = co_await askNewDay(this, body, _colors);
    if (!yes || !life.alive() || !self || !self->isVisible()) co_return;
    self->_s.selection.reset();
    self->_closeChips();
    self->_redraw();
    if (!self->_in.onNewDay) co_return;
    auto onNewDay = self->_in.onNewDay;
    co_await onNewDay();
}

}  // namespace corvane::widgets
