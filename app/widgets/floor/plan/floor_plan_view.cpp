#include "widgets/floor/plan/floor_plan_view.h"

#include "widgets/floor/plan/floor_state_ids.h"

#include "models/floor/floor_hallways.h"
#include "ui/curves.h"
#include "ui/flow_layout.h"
#include "widgets/floor/plan/floor_pane_handle.h"
#include "widgets/floor/plan/floor_people_layer.h"
#include "widgets/floor/plan/floor_viewport.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace corvane::widgets {

using namespace floor;

namespace {

// Doors move at the screen's frame rate while they swing.
constexpr int kFrameMs = 16;

}  // namespace

FloorPlanView::FloorPlanView(FloorViewInputs data, FloorPlanViewEnv env, QWidget* parent)
    : QWidget(parent), _data(std::move(data)), _env(std::move(env)), _timers(platform::timerSourceOr(_env.timers)) {
    setObjectName(QStringLiteral("floorPlanView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The toolbar's row: its controls come with the toolbar; the emergency button ends it.
    _bar = new QWidget(this);
    _bar->setObjectName(QStringLiteral("floor-plan-bar"));
    auto* barRow = new QHBoxLayout(_bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    barRow->setSpacing(8);
    _barWrap = new QWidget(_bar);
    _barWrap->setObjectName(QStringLiteral("floor-plan-bar-wrap"));
    new ui::FlowLayout(_barWrap, 8, 6);
    _barWrap->layout()->setContentsMargins(0, 0, 0, 0);
    barRow->addWidget(_barWrap, 1);
    column->addWidget(_bar);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _pane = new QScrollArea(this);
    _pane->setObjectName(QStringLiteral("floor-plan-pane"));
    _pane->setWidgetResizable(true);
    _pane->setFrameShape(QFrame::NoFrame);
    _pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _paneBody = new QWidget;
    _paneBody->setObjectName(QStringLiteral("floor-plan-pane-body"));
    auto* paneColumn = new QVBoxLayout(_paneBody);
    paneColumn->setContentsMargins(14, 12, 14, 14);
    paneColumn->addStretch(1);
    _pane->setWidget(_paneBody);
    _handle = new FloorPaneHandle(*this);
    _viewport = new FloorViewport(*this);
    row->addWidget(_pane);
    row->addWidget(_handle);
    row->addWidget(_viewport, 1);
    column->addLayout(row, 1);

    _glow = new QVariantAnimation(this);
    _glow->setStartValue(0.0);
    _glow->setEndValue(1.0);
    _glow->setDuration(kGlowCycleMs);
    _glow->setLoopCount(-1);
    connect(_glow, &QVariantAnimation::valueChanged, this, [this] { _viewport->update(_litRegion()); });
    _doorFrames = new QTimer(this);
    _doorFrames->setInterval(kFrameMs);
    connect(_doorFrames, &QTimer::timeout, this, &FloorPlanView::_tickDoors);

    _refreshCaches();
    _syncDoors(true);
    _s.tickersOn = false;  // until shown
    _syncTicker();
    _syncGlow();
    _loadPaneWidth();
    _build();
}

FloorPlanView::~FloorPlanView() {
    if (_clockTimer) _clockTimer();
    if (_refuseTimer) _refuseTimer();
    if (_gestureTimer) _gestureTimer();
    // The host keeps its emergency button; it is only lent to the toolbar.
    if (_emergency && _emergency->parentWidget() == _bar) {
        _emergency->hide();
        _emergency->setParent(nullptr);
    }
}

models::Timestamp FloorPlanView::_now() const { return _env.now ? _env.now() : models::Timestamp::now(); }

bool FloorPlanView::design() const { return !_data.plan.locked() && _data.canDesign; }

bool FloorPlanView::paneShown() const {
    if (design() || _s.selectedName || _s.selectedPerson || !_data.quickReplyLabels.isEmpty()) return true;
    return _s.locating;
}

bool FloorPlanView::somethingLit() const {
    return _data.incomingRoom.has_value() || !_data.incomingStaff.isEmpty() || _s.locatedKey.has_value() ||
           _anyOverdue();
}

bool FloorPlanView::clockRunning() const { return bool(_clockTimer); }

bool FloorPlanView::glowRunning() const { return _glow->state() == QAbstractAnimation::Running; }

double FloorPlanView::glowValue() const { return glowRunning() ? _glow->currentValue().toDouble() : 1.0; }

void FloorPlanView::setGlowValueForFrame(double value) {
    if (!glowRunning()) {
        _glow->start();
        _glow->pause();
    }
    _glow->setCurrentTime(int(std::clamp(value, 0.0, 1.0) * (kGlowCycleMs - 1)));
}

QPointF FloorPlanView::toWorld(QPointF view) const { return floor::toWorld({_s.zoom, _s.pan}, view); }

void FloorPlanView::_changed() {
    _build();
    emit stateChanged();
}

void FloorPlanView::_refreshCaches() {
    _staff = allStaff(_data);
    _drawn = drawnByRoom(_data, _staff);
    _boardRooms = QSet<QString>(_data.roomNames.begin(), _data.roomNames.end());
    const auto waiting = _data.plan.waitingArea();
    _waitingName = waiting ? std::optional<QString>(waiting->name()) : std::nullopt;
    _buttons.clear();
    _strip.valid = false;
    // Hallway openings change only with the plan: worked out here, not per frame.
    _cuts.clear();
    const QList<models::FloorElement>& elements = _data.plan.elements();
    QList<models::FloorElement> drawable;
    for (const auto& e : elements)
        if (drawableElement(e)) drawable.append(e);
    for (const auto& e : drawable)
        if (e.isHall()) _cuts.insert(e.name(), models::hallCutsFor(e, drawable));
}

void FloorPlanView::setData(FloorViewInputs data) {
    const FloorViewInputs old = std::move(_data);
    _data = std::move(data);
    ++_dataGen;
    _refreshCaches();
    const models::FloorPlan& plan = _data.plan;
    // Elements drawn in another order or added: the kept picture is drawn whole.
    if (old.plan.elements() != plan.elements()) _viewport->dropLayers();
    // The first plan with elements after an empty one is fitted once.
    if (old.plan.isEmpty() && !plan.isEmpty() && !_s.fitted && !_s.viewSize.isEmpty()) fit();
    if (_s.selectedName && !plan.byName(*_s.selectedName)) _s.selectedName.reset();
    if (plan.locked()) _s.selectedDoorOf.reset();
    if (plan.locked() != old.plan.locked()) {
        _s.selectedName.reset();
        _s.selectedPerson.reset();
    }
    if (_s.selectedDoorOf && !plan.byName(*_s.selectedDoorOf)) _s.selectedDoorOf.reset();
    // A drag's element or person that has gone ends the drag, unsaved.
    if (_s.drag && _s.drag->name && !plan.byName(*_s.drag->name)) {
        _s.drag.reset();
        _s.liveElement.reset();
    }
    _syncTicker();
    _syncGlow();
    _syncDoors(false);
    _changed();
}

void FloorPlanView::setMayAnimate(bool may) {
    if (_mayAnimate == may) return;
    _mayAnimate = may;
    _syncTickersOn();
}

void FloorPlanView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _syncTickersOn();
}

void FloorPlanView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    _syncTickersOn();
}

void FloorPlanView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::FontChange)
        _viewport->dropLayers();
}

void FloorPlanView::_syncTickersOn() {
    const bool on = _mayAnimate && isVisible();
    if (on == _s.tickersOn) return;
    _s.tickersOn = on;
    _syncTicker();
    _syncGlow();
    _syncDoors(false);
    _viewport->update();
}

void FloorPlanView::_syncTicker() {
    const bool needed = _s.tickersOn && clocksShown(_data);
    if (needed && !_clockTimer) {
        const platform::LifeWatch life = _life.watch();
        _clockTimer = _timers->start(std::chrono::milliseconds(kClockTickMs), true, [this, life] {
            if (!life.alive()) return;
            _syncGlow();
            _tickPane();
            _buildBar();
            _viewport->update();
        });
    } else if (!needed && _clockTimer) {
        _clockTimer();
        _clockTimer = nullptr;
    }
}

void FloorPlanView::_syncGlow() {
    // A hidden view runs no animation: the glow then rests at full strength.
    const bool wanted = somethingLit() && _s.tickersOn;
    if (wanted && !glowRunning()) {
        _glow->start();
    } else if (!wanted && _glow->state() != QAbstractAnimation::Stopped) {
        _glow->stop();
        _viewport->update(_litRegion());
    }
}

void FloorPlanView::_syncDoors(bool first) {
    const qint64 nowMs = _now().msecs();
    QHash<QString, DoorSwing> next;
    bool swinging = false;
    for (const models::FloorElement& e : _data.plan.elements()) {
        if (!e.isRoom()) continue;
        const auto entry = _data.roomStates.constFind(e.name());
        const double target = entry != _data.roomStates.constEnd() && entry->stateId() == kInUse ? 0.0 : 1.0;
        const auto was = _doors.constFind(e.name());
        DoorSwing swing{target, target, nowMs};
        if (!first && was != _doors.constEnd()) {
            swing = *was;
            if (swing.to != target) swing = DoorSwing{doorOpenness(e.name()), target, nowMs};
            if (!_s.tickersOn) swing.from = swing.to;
        }
        if (swing.from != swing.to && nowMs - swing.startMs < kDoorSwingMs) swinging = true;
        next.insert(e.name(), swing);
    }
    _doors = std::move(next);
    if (swinging && _s.tickersOn)
        _doorFrames->start();
    else
        _doorFrames->stop();
}

double FloorPlanView::doorOpenness(const QString& name) const {
    const auto it = _doors.constFind(name);
    if (it == _doors.constEnd()) return 1.0;
    const double t = std::clamp(double(_now().msecs() - it->startMs) / kDoorSwingMs, 0.0, 1.0);
    static const QEasingCurve curve = ui::easeInOutCurve();
    return it->from + (it->to - it->from) * curve.valueForProgress(t);
}

void FloorPlanView::_tickDoors() {
    const qint64 nowMs = _now().msecs();
    bool swinging = false;
    for (const DoorSwing& s : std::as_const(_doors))
        if (s.from != s.to && nowMs - s.startMs < kDoorSwingMs) swinging = true;
    if (!swinging || !_s.tickersOn) _doorFrames->stop();
    _viewport->update();
}

void FloorPlanView::_loadPaneWidth() {
    if (!_env.loadPaneWidth) return;
    auto load = _env.loadPaneWidth;
    const platform::LifeWatch life = _life.watch();
    QPointer<FloorPlanView> self(this);
    [](std::function<QCoro::Task<double>()> load, platform::LifeWatch life,
       QPointer<FloorPlanView> self) -> QCoro::Task<void> {
        double width = kPaneWidth;
        try {
            QCoro::Task<double> reading = load();
            width = co_await std::move(reading);
        } catch (...) {
            // An unreadable width opens the pane at its default.
        }
        if (!life.alive() || !self) co_return;
        self->_setPaneWidth(std::isfinite(width) ? width : kPaneWidth);
    }(std::move(load), life, self);
}

void FloorPlanView::_setPaneWidth(double width) {
    _s.paneWidth = std::clamp(width, kPaneMinWidth, kPaneMaxWidth);
    _build();
}

void FloorPlanView::_paneDragEnded() {
    _s.refitPending = true;
    if (_env.savePaneWidth) _env.savePaneWidth(_s.paneWidth);
    _changed();
}

void FloorPlanView::_build() {
    // The toolbar's emergency button, lent by the host.
    if (_emergency != _data.emergencyButton) {
        if (_emergency && _emergency->parentWidget() == _bar) {
            _emergency->hide();
            _emergency->setParent(nullptr);
        }
        _emergency = _data.emergencyButton;
        if (_emergency) {
            _bar->layout()->addWidget(_emergency);
            _emergency->show();
        }
    }
    _syncGlow();
    const bool shown = paneShown();
    if (shown != _s.paneWasShown) {
        _s.paneWasShown = shown;
        _s.refitPending = true;
    }
    _buildBar();
    _buildPane();
    _pane->setFixedWidth(int(std::lround(_s.paneWidth)));
    _pane->setVisible(shown);
    _handle->setVisible(shown);
    _viewport->setCursor(design() ? Qt::OpenHandCursor : Qt::ArrowCursor);
    if (layout()) layout()->activate();
    if (_s.refitPending) _layoutViewport(QSizeF(_viewport->size()));
    _viewport->update();
}

void FloorPlanView::_layoutViewport(QSizeF size) {
    if (size == _s.viewSize && !_s.refitPending) return;
    const bool pending = _s.refitPending;
    const bool sameSize = size == _s.viewSize;
    _s.viewSize = size;
    _s.refitPending = false;
    if (_data.plan.isEmpty()) return;
    if (!pending && _s.fitted && (sameSize || _s.userMoved)) return;
    if (size.isEmpty()) return;
    fit();
}

}  // namespace corvane::widgets
