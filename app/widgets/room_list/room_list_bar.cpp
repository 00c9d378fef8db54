/*
 * Builds the room list's toolbar once and then brings it up to date from the shared context. The
 * constructor makes the buttons and wires them: most taps go to the view's actions, while the next
 * number goes straight to the host's handler. refresh reads the host's inputs and the list state
 * to set labels and visibility, so it has to be called after either changes. The emergency button
 * belongs to the host and is only borrowed, which is why it is tracked by a QPointer and handed
 * back.
 */
#include "widgets/room_list/room_list_bar.h"

#include "models/people/presence_map.h"
#include "ui/flow_layout.h"
#include "widgets/corv_button.h"
#include "widgets/floor/floor_action.h"
#include "widgets/room_list/room_list_rules.h"

#include <QHBoxLayout>
#include <QLabel>

namespace corvane::widgets::room_list {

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
    // The size is fixed, so a new label, such as "Next number: 10" after "Next number: 9", doesn't
    // push the neighbours along.
    button->setFixedSize(width, kBarHeight);
    button->setOnPressed(std::move(action));
    return button;
}

}  // namespace

RoomListBar::RoomListBar(const ListContext& context, QWidget* parent) : QWidget(parent), _ctx(context) {
    setObjectName(QStringLiteral("room-list-bar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    _controls = new QWidget(this);
    _controls->setObjectName(QStringLiteral("room-list-bar-controls"));
    auto* flow = new ui::FlowLayout(_controls, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_controls, 1);
    QPointer<RoomListBar> self(this);
    RoomListActions* actions = &_ctx.actions;
    _next = barButton(
        QStringLiteral("Next number: 1"), ListStyle::send, 170,
        [self] {
            // The handler is looked up at the tap and not when the button is made, so one the host
            // sets or removes later is respected.
            if (self && self->_ctx.in.onNextNumber) launchFloorAction(self->_ctx.in.onNextNumber());
        },
        QStringLiteral("room-list-next-number"));
    _newDay = barButton(
        QStringLiteral("New day"), ListStyle::normal, 84, [actions] { actions->newDay(); },
        QStringLiteral("room-list-new-day"));
    _locate = barButton(
        QStringLiteral("Locate"), ListStyle::normal, 96, [actions] { actions->toggleLocating(); },
        QStringLiteral("room-list-locate"));
    _locatedLine = textLabel(QString(), _ctx.colors.ink, ui::TextStyle::body, QFont::Bold, _controls);
    _locatedLine->setObjectName(QStringLiteral("room-list-located-line"));
    _locatedLine->setFixedHeight(kBarHeight);
    _locatedClear = barButton(
        QStringLiteral("×"), ListStyle::normal, 40, [actions] { actions->clearLocated(); },
        QStringLiteral("room-list-located-clear"));
    _locatedClear->setFontSize(16);
    _locatedClear->setAccessibleName(QStringLiteral("Clear"));
    _collapse = barButton(
        QStringLiteral("Collapse all"), ListStyle::normal, 110, [actions] { actions->toggleCollapseAll(); },
        QStringLiteral("room-list-collapse"));
    // The buttons were made without a parent; adding them to the layout gives them to _controls,
    // which then owns them. This order is also their order on screen.
    for (QWidget* w : QList<QWidget*>{_next, _newDay, _locate, _locatedLine, _locatedClear, _collapse})
        flow->addWidget(w);
}

RoomListBar::~RoomListBar() {
    // The host keeps its emergency button; it is only lent to the toolbar.
    if (_emergency && _emergency->parentWidget() == this) {
        _emergency->hide();
        _emergency->setParent(nullptr);
    }
}

QWidget* RoomListBar::locateButton() const { return _locate; }

void RoomListBar::retint() {
    QPalette p = _locatedLine->palette();
    p.setColor(QPalette::WindowText, _ctx.colors.ink);
    _locatedLine->setPalette(p);
}

void RoomListBar::refresh() {
    const FloorViewInputs& in = _ctx.in;
    const RoomListState& s = _ctx.state;
    const QList<Presence> all(in.people.begin(), in.people.end());
    _next->setLabel(QStringLiteral("Next number: ") + QString::number(models::nextPatientNumber(all)));
    _newDay->setVisible(bool(in.onNewDay));
    _locate->setStyleFor(styleOf(s.locating ? ListStyle::selected : ListStyle::normal));
    std::optional<Presence> found;
    // The key is looked up again among those who can be located now. If the person is no longer
    // there, the line and its clear button hide, while the key in the state stays as it was.
    if (s.locatedKey)
        for (const Presence& p : locatable(_ctx.build.live, in, _ctx.now()))
            if (p.key() == *s.locatedKey) {
                found = p;
                break;
            }
    _locatedLine->setText(found ? whereIs(*found, listNoun(this)) : QString());
    _locatedLine->setVisible(found.has_value());
    _locatedClear->setVisible(found.has_value());
    _collapse->setLabel(s.collapsed.isEmpty() ? QStringLiteral("Collapse all") : QStringLiteral("Expand all"));
    // One collapsed group is enough to turn the button into "Expand all" and keep it in sight.
    // With nothing collapsed it takes at least two rooms to show it.
    _collapse->setVisible(!s.collapsed.isEmpty() || in.roomNames.size() >= 2);
    _controls->layout()->invalidate();
    _lendEmergency();
}

void RoomListBar::_lendEmergency() {
    // Repeated refreshes with the same button stop here. A different one first sends the old one
    // back, and a null one only does that.
    if (_emergency == _ctx.in.emergencyButton) return;
    if (_emergency && _emergency->parentWidget() == this) {
        _emergency->hide();
        _emergency->setParent(nullptr);
    }
    _emergency = _ctx.in.emergencyButton;
    if (_emergency) {
        // Adding it to the layout makes the bar its parent, which is what the parent checks here
        // and in the destructor rely on.
        layout()->addWidget(_emergency);
        _emergency->show();
    }
}

}  // namespace corvane::widgets::room_list
