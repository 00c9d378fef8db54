#include "widgets/room_list/room_list_view.h"

#include "models/rooms/room_state_defaults.h"
#include "ui/curves.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/floor/floor_action.h"
#include "widgets/held_press.h"
#include "widgets/room_list/group_header.h"
#include "widgets/room_list/list_body.h"
#include "widgets/room_list/person_row.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace corvane::widgets {

using namespace room_list;
using models::Presence;

namespace {

constexpr int kClockTickMs = 1000;

// A rounded panel: the panel colour inside a 1 px border line.
class PanelFrame final : public QWidget {
public:
    explicit PanelFrame(RoomListView& view, QWidget* parent) : QWidget(parent), _view(view) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(_view.colors().border, 1));
        p.setBrush(_view.colors().panel);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    }

private:
    RoomListView& _view;
};

QScrollArea* clearScrollArea(QWidget* parent, const QString& name) {
    auto* area = new QScrollArea(parent);
    area->setObjectName(name);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    return area;
}

}  // namespace

RoomListView::RoomListView(FloorViewInputs inputs, RoomListViewEnv env, QWidget* parent)
    : QWidget(parent), _in(std::move(inputs)), _env(std::move(env)), _timers(platform::timerSourceOr(_env.timers)) {
    setObjectName(QStringLiteral("roomListView"));
    _colors = ListColors::of(ui::AppThemeLookup::of(this));
    _s.clock = now();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    _bar = new QWidget(this);
    _bar->setObjectName(QStringLiteral("room-list-bar"));
    column->addWidget(_bar);
    _bodyFrame = new QWidget(this);
    _bodyFrame->setObjectName(QStringLiteral("room-list-body-frame"));
    _bodyFrame->installEventFilter(this);
    column->addWidget(_bodyFrame, 1);

    // The list column: a rounded panel that scrolls, clipped.
    auto* listFrame = new PanelFrame(*this, _bodyFrame);
    listFrame->setObjectName(QStringLiteral("room-list-frame"));
    auto* listColumn = new QVBoxLayout(listFrame);
    listColumn->setContentsMargins(1, 1, 1, 1);
    _listArea = clearScrollArea(listFrame, QStringLiteral("room-list"));
    listColumn->addWidget(_listArea);
    _list = new ListBody(*this);
    _listArea->setWidget(_list);
    _list->setAutoFillBackground(false);
    _hint = textLabel(QStringLiteral("Every room, in the order of the Where buttons. Tap a room to open it; tap a "
                                     "person for their actions."),
                      _colors.faint, 12, QFont::Normal, _list);
    _hint->setWordWrap(true);
    _hint->setContentsMargins(12, 10, 4, 6);

    // The pane.
    _pane = new PanelFrame(*this, _bodyFrame);
    _pane->setObjectName(QStringLiteral("room-list-pane"));
    auto* paneColumn = new QVBoxLayout(_pane);
    paneColumn->setContentsMargins(1, 1, 1, 1);
    _paneArea = clearScrollArea(_pane, QStringLiteral("room-list-pane-scroll"));
    paneColumn->addWidget(_paneArea);

    _glow = new QVariantAnimation(this);
    _glow->setStartValue(0.0);
    _glow->setKeyValueAt(0.5, 1.0);
    _glow->setEndValue(0.0);
    _glow->setDuration(2 * kListGlowMs);
    _glow->setLoopCount(-1);
    connect(_glow, &QVariantAnimation::valueChanged, this, [this] { _list->updateHalo(); });

    _s.tickersOn = false;  // until shown
    _syncTicker();
    _redraw();
}

RoomListView::~RoomListView() {
    if (_clockTimer) _clockTimer();
    // No frame of an animation reaches the half-destroyed view.
    _glow->disconnect(this);
    _glow->stop();
    if (_scroll) {
        _scroll->disconnect(this);
        _scroll->stop();
    }
    // The host keeps its emergency button; it is only lent to the toolbar.
    if (_emergency && _emergency->parentWidget() == _bar) {
        _emergency->hide();
        _emergency->setParent(nullptr);
    }
}

models::Timestamp RoomListView::now() const { return _env.now ? _env.now() : models::Timestamp::now(); }

QString RoomListView::noun() const {
    return models::personNoun(ui::AppThemeLookup::of(const_cast<RoomListView*>(this)).pack());
}

QString RoomListView::nounPlural() const {
    return models::personNounPlural(ui::AppThemeLookup::of(const_cast<RoomListView*>(this)).pack());
}

bool RoomListView::glowRunning() const { return _glow->state() == QAbstractAnimation::Running; }

double RoomListView::pulse() const {
    if (_glow->state() == QAbstractAnimation::Stopped) return 0.9;
    static const QEasingCurve curve = ui::easeInOutCurve();
    const double t = _glow->currentValue().toDouble();
    return 0.45 + 0.45 * (0.35 + 0.65 * curve.valueForProgress(t));
}

void RoomListView::setGlowValueForFrame(double value) {
    if (_glow->state() == QAbstractAnimation::Stopped) {
        _glow->start();
        _glow->pause();
    }
    _glow->setCurrentTime(int(std::clamp(value, 0.0, 1.0) * (kListGlowMs - 1)));
    _list->updateHalo();
}

const QList<models::RoomStateButton>& RoomListView::_buttonsFor(const QString& name) const {
    auto it = _buttons.find(name);
    if (it == _buttons.end())
        it = _buttons.insert(name, _in.stateButtonsFor ? _in.stateButtonsFor(name) : QList<models::RoomStateButton>{});
    return *it;
}

QString RoomListView::rowClockText(const Presence& person) const { return rowClock(person, _in, _s.clock); }

std::optional<Presence> RoomListView::_personOf(const QString& key) const {
    const auto it = _in.people.constFind(key);
    if (it != _in.people.constEnd()) return *it;
    return std::nullopt;
}

// Host rebuild.
void RoomListView::setInputs(FloorViewInputs inputs) {
    _in = std::move(inputs);
    _buttons.clear();
    _syncTicker();
    if (const auto key = _s.selectedPerson(); key && !_in.people.contains(*key)) _s.selection.reset();
    if (_s.locatedKey && !_in.people.contains(*_s.locatedKey)) {
        QString name = *_s.locatedKey;
        if (name.startsWith(QStringLiteral("s:"))) name.remove(0, 2);
        if (!_in.staffNames.contains(name)) _s.locatedKey.reset();
    }
    _syncGlow();
    _redraw();
}

void RoomListView::setMayAnimate(bool may) {
    if (_mayAnimate == may) return;
    _mayAnimate = may;
    _syncTickersOn();
}

void RoomListView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _syncTickersOn();
}

void RoomListView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    _syncTickersOn();
}

void RoomListView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::ParentChange) {
        const ListColors colors = ListColors::of(ui::AppThemeLookup::of(this));
        if (colors.panel != _colors.panel || colors.ink != _colors.ink || colors.row != _colors.row) {
            _colors = colors;
            // The labels made once follow the theme here; the rest is painted or rebuilt.
            for (auto [label, colour] : {std::pair<QLabel*, QColor>{_hint, _colors.faint},
                                         std::pair<QLabel*, QColor>{_locatedLine, _colors.ink}})
                if (label) {
                    QPalette p = label->palette();
                    p.setColor(QPalette::WindowText, colour);
                    label->setPalette(p);
                }
            _redraw();
        }
    }
}

bool RoomListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _bodyFrame && event->type() == QEvent::Resize) _applyBody();
    return QWidget::eventFilter(watched, event);
}

void RoomListView::_syncTickersOn() {
    const bool on = _mayAnimate && isVisible();
    if (on == _s.tickersOn) return;
    _s.tickersOn = on;
    _syncTicker();
    _syncGlow();
}

void RoomListView::_syncTicker() {
    const bool needed = _s.tickersOn && anybodyPresent(_in);
    if (needed && !_clockTimer) {
        const platform::LifeWatch life = _life.watch();
        _clockTimer = _timers->start(std::chrono::milliseconds(kClockTickMs), true, [this, life] {
            if (life.alive()) _tick();
        });
    } else if (!needed && _clockTimer) {
        _clockTimer();
        _clockTimer = nullptr;
    }
}

void RoomListView::_syncGlow() {
    const bool wanted = _s.locatedKey.has_value() && _s.tickersOn;
    if (wanted && _glow->state() != QAbstractAnimation::Running) {
        _glow->start();
    } else if (!wanted && _glow->state() != QAbstractAnimation::Stopped) {
        _glow->stop();
        _list->updateHalo();
    }
}

void RoomListView::_tick() {
    if (!isVisible()) return;
    _s.clock = now();
    const QSet<QString> overdue = overdueKeys(_live, _in, _s.clock);
    if (minuteOf(_s.clock) != _s.minuteAtBuild || overdue != _s.overdueAtBuild) {
        _redraw();
        return;
    }
    _tickClocks();
}

void RoomListView::_tickClocks() {
    // Only rows in sight repaint; the others read the clock when they are scrolled to.
    if (_listArea->isVisible()) {
        const QRect sight(0, _listArea->verticalScrollBar()->value(), _list->width(), _listArea->viewport()->height());
        for (PersonRow* row : std::as_const(_rows))
            if (!row->isHidden() && row->geometry().intersects(sight)) row->updateClock();
    }
    for (const auto& [label, text] : std::as_const(_paneLive))
        if (label) label->setText(text(_s.clock));
}

// Full build.
void RoomListView::_redraw() {
    // A control held down keeps the list and the pane until it is let go: its tap
    // comes on release, and a rebuild would delete it first.
    if (deferWhilePressed(this, this, [this] {
            if (_redrawHeld) _redraw();
        })) {
        _redrawHeld = true;
        return;
    }
    _redrawHeld = false;
    ++_fullBuilds;
    _s.clock = now();
    _live = livePeople(_in);
    _s.minuteAtBuild = minuteOf(_s.clock);
    _s.overdueAtBuild = overdueKeys(_live, _in, _s.clock);
    _buildBar();
    _applyBody();
    _buildList();
    _buildPane(_body.paneFull);
    emit stateChanged();
}

void RoomListView::_applyBody() {
    const QSize size = _bodyFrame->size();
    const bool paneWanted = _s.selection.has_value() || _s.locating;
    const BodyLayout layout = bodyLayout(size.width(), paneWanted);
    const bool compactChanged = layout.compact != _s.compact;
    const bool fullChanged = layout.paneFull != _body.paneFull;
    _body = layout;
    _s.compact = layout.compact;
    if (compactChanged) {
        for (PersonRow* row : std::as_const(_rows)) row->setLook(row->look(), _s.compact);
        for (GroupHeader* header : std::as_const(_headers)) header->setLook(header->look(), _s.compact);
    }
    QWidget* listFrame = _listArea->parentWidget();
    listFrame->setVisible(layout.listShown);
    _pane->setVisible(layout.paneShown);
    if (layout.listShown) listFrame->setGeometry(0, 0, layout.listWidth, size.height());
    if (layout.paneFull)
        _pane->setGeometry(0, 0, size.width(), size.height());
    else if (layout.paneShown)
        _pane->setGeometry(size.width() - kPaneWidth, 0, kPaneWidth, size.height());
    if (compactChanged) _list->relayout();
    // "‹ Back to list" comes and goes with the full-width pane.
    if (fullChanged && _paneContent) _buildPane(layout.paneFull);
}

// Transitions.
void RoomListView::_select(std::optional<Sel> selection) {
    _s.selection = std::move(selection);
    _redraw();
}

void RoomListView::_closeChips() {
    _s.stateChipsRoom.reset();
    _s.callChipsRoom.reset();
    _s.stateChipsPerson.reset();
    _s.moveChipsPerson.reset();
    _s.dayChipsPerson.reset();
}

void RoomListView::_tapGroup(const QString& key, const std::optional<QString>& room) {
    if (_s.collapsed.contains(key))
        _s.collapsed.remove(key);
    else
        _s.collapsed.insert(key);
    if (room) _s.selection = SelRoom{*room};
    _redraw();
}

void RoomListView::_toggleRoomChips(const QString& room, bool call) {
    std::optional<QString>& row = call ? _s.callChipsRoom : _s.stateChipsRoom;
    const bool wasOpen = row == room;
    _closeChips();
    if (!wasOpen) {
        row = room;
        if (call) {
            _s.composeWho.reset();
            _s.composeWhat.reset();
        }
    }
    _s.selection = SelRoom{room};
    _redraw();
}

void RoomListView::_toggleRowChips(std::optional<QString> RoomListState::*row, const QString& key) {
    const bool wasOpen = _s.*row == key;
    _closeChips();
    if (!wasOpen) _s.*row = key;
    _s.selection = SelPerson{key};
    _redraw();
}

void RoomListView::_afterChip(std::optional<QString> RoomListState::*row) {
    (_s.*row).reset();
    _redraw();
}

void RoomListView::_send(const QString& room) {
    if (!_s.composeWho || !_s.composeWhat) return;
    const QString who = *_s.composeWho;
    const QString what = *_s.composeWhat;
    _s.callChipsRoom.reset();
    _s.composeWho.reset();
    _s.composeWhat.reset();
    _redraw();
    if (_in.onSendFromPlan) launchFloorAction(_in.onSendFromPlan(room, who, what));
}

void RoomListView::_checkout(const QString& key) {
    const std::optional<Presence> person = _personOf(key);
    if (_s.personSelected(key)) _s.selection.reset();
    _closeChips();
    _redraw();
    if (person && _in.onCheckout) launchFloorAction(_in.onCheckout(*person));
}

QList<Presence> RoomListView::_locatable() const { return locatable(_live, _in, now()); }

std::optional<Presence> RoomListView::_found() const {
    if (!_s.locatedKey) return std::nullopt;
    for (const Presence& p : _locatable())
        if (p.key() == *_s.locatedKey) return p;
    return std::nullopt;
}

void RoomListView::_pickLocate(const Presence& person) {
    _s.locatedKey = person.key();
    _s.locating = false;
    _s.selection = SelPerson{person.key()};
    if (person.room()) {
        _s.collapsed.remove(*person.room());
        if (!_in.roomNames.contains(*person.room())) _s.collapsed.remove(elsewhereKey());
    } else {
        _s.collapsed.remove(elsewhereKey());
    }
    _redraw();
    _syncGlow();
    // After the next frame, when the row has its place.
    QPointer<RoomListView> self(this);
    const QString key = person.key();
    QTimer::singleShot(0, this, [self, key] {
        if (self) self->_scrollToRow(key);
    });
}

void RoomListView::_scrollToRow(const QString& key) {
    PersonRow* row = _rows.value(key);
    if (!row || !_list->holds(row) || !isVisible() || !_listArea->isVisible()) return;
    QScrollBar* bar = _listArea->verticalScrollBar();
    const int viewport = _listArea->viewport()->height();
    const int target = std::clamp(row->y() - int(viewport * kLocateScrollFraction), bar->minimum(), bar->maximum());
    _scrollTarget = target;
    if (!_scroll) {
        _scroll = new QVariantAnimation(this);
        _scroll->setDuration(kLocateScrollMs);
        _scroll->setEasingCurve(ui::easeOutCurve());
        connect(_scroll, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { _listArea->verticalScrollBar()->setValue(v.toInt()); });
    }
    _scroll->stop();
    _scroll->setStartValue(bar->value());
    _scroll->setEndValue(target);
    _scroll->start();
}

}  // namespace corvane::widgets
