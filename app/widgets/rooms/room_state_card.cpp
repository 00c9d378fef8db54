/*
 * Paints a room's card and keeps it current with as little repainting as possible. New inputs,
 * showing and the screen's animation switch all lead to `_sync`, which works out the timer and
 * holds or drops the tick subscription; `_syncFlash` then starts or stops the pulse. Each paint
 * tells `_face` what is now on screen, and each tick asks it which parts are out of date.
 */
#include "widgets/rooms/room_state_card.h"

#include "ui/theme/app_theme_scope.h"
#include "widgets/rooms/room_state_card_painter.h"

#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace corvane::widgets {

RoomStateCard::RoomStateCard(std::shared_ptr<SecondTicker> ticker, QWidget* parent)
    : QWidget(parent), _ticker(std::move(ticker)) {
    setObjectName(QStringLiteral("room-state-card"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // One pass forwards and back is two pulse lengths; it repeats until stopped.
    _pulseAnimation = new QVariantAnimation(this);
    _pulseAnimation->setDuration(2 * kPulseMs);
    _pulseAnimation->setStartValue(0.0);
    // With `kPulseMs` at 900 the value reaches 1 after 900 ms and is back at 0 after 1800, so one
    // loop runs into the next without a jump.
    _pulseAnimation->setKeyValueAt(0.5, 1.0);
    _pulseAnimation->setEndValue(0.0);
    _pulseAnimation->setLoopCount(-1);
    connect(_pulseAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _pulse = value.toDouble();
        update();
    });
    _sync();
}

RoomStateCard::~RoomStateCard() {
    // The tick's callback holds `this`, so the subscription ends before the members go.
    _tick.reset();
    _pulseAnimation->stop();
}

void RoomStateCard::setInputs(RoomStateCardInputs inputs) {
    _inputs = std::move(inputs);
    _sync();
    // The two flags that decide the card's natural height. They are read after `_sync`, which
    // refreshes `_timer`, and the parent's layout is bothered only when one flips, such as when a
    // timer bar appears.
    const bool shape[2] = {_inputs.showLastSignal, _timer && !_inputs.timerFill};
    if (shape[0] != _lastShape[0] || shape[1] != _lastShape[1]) {
        _lastShape[0] = shape[0];
        _lastShape[1] = shape[1];
        updateGeometry();
    }
    update();
}

RoomStateCardContent RoomStateCard::content() const {
    return roomStateCardContent(_inputs, roomStateCardNow(_inputs),
                                ui::AppThemeLookup::of(const_cast<RoomStateCard*>(this)).pack());
}

RoomStateCardGeometry RoomStateCard::geometry() const {
    // `_timer` dates from the last `_sync`, while `content()` works its timer out anew; both use
    // the same inputs, so `setInputs` must sync whenever those change.
    return roomStateCardGeometry(QSizeF(size()), _inputs.showLastSignal, _timer && !_inputs.timerFill);
}

bool RoomStateCard::pulsing() const { return _pulseAnimation->state() == QAbstractAnimation::Running; }

int RoomStateCard::heightForWidth(int) const {
    // The width plays no part: the height follows from which rows are present, rounded up so that
    // no fraction is cut off.
    return int(std::ceil(roomStateCardNaturalHeight(_inputs.showLastSignal, _timer && !_inputs.timerFill)));
}

QSize RoomStateCard::sizeHint() const { return QSize(220, heightForWidth(220)); }

QSize RoomStateCard::minimumSizeHint() const { return QSize(120, heightForWidth(120)); }

void RoomStateCard::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Taken once and used for both the painting and the note to `_face`. A second call could read
    // a later time and record words that were never drawn.
    const RoomStateCardContent c = content();
    const QRegion exposed = event->region();
    RoomStateCardPainter(ui::AppThemeLookup::of(this), c, _pulse).paint(painter, QSizeF(size()), exposed);
    _face.painted(roomStateCardClockParts(c, geometry()), exposed);
}

void RoomStateCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _sync();
}

void RoomStateCard::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hidden card neither ticks nor pulses; showing it again resumes both.
    _tick.reset();
    _syncFlash();
}

bool RoomStateCard::_hasDeadline() const { return _timer.has_value(); }

bool RoomStateCard::_over() const { return _timer && timerOver(timerRemaining(*_timer, roomStateCardNow(_inputs))); }

bool RoomStateCard::_shown() const { return _mayAnimate && isVisible(); }

void RoomStateCard::setMayAnimate(bool may) {
    if (_mayAnimate == may) return;
    _mayAnimate = may;
    _sync();
}

void RoomStateCard::_sync() {
    _timer = roomTimer(_inputs.entry, _inputs.stateButtons, _inputs.people, _inputs.patientStates);
    if (!_hasDeadline() || _inputs.preview || !_shown()) {
        _tick.reset();
        _syncFlash();
        return;
    }
    // A live subscription is kept, as `_sync` runs again on every change of inputs.
    if (!_tick.active()) {
        if (!_ticker) _ticker = std::make_shared<SecondTicker>();
        _tick = _ticker->subscribe([this] { _onTick(); });
    }
    _syncFlash();
}

void RoomStateCard::_syncFlash() {
    const bool flash = _hasDeadline() && !_inputs.preview && _shown() && _over();
    if (flash) {
        if (_pulseAnimation->state() != QAbstractAnimation::Running) _pulseAnimation->start();
        return;
    }
    if (_pulseAnimation->state() != QAbstractAnimation::Stopped) _pulseAnimation->stop();
    // Stopping can leave the value mid-pulse, say at 0.6; without this the card would stay tinted
    // by it.
    if (_pulse != 0.0) {
        _pulse = 0.0;
        update();
    }
}

void RoomStateCard::_onTick() {
    if (!_shown()) return;
    // A countdown can run out with no new inputs, so the tick has to be what starts the pulse.
    _syncFlash();
    // Only what the clock moved repaints (the countdown, the bar, an age), never
    // the whole card and never its size.
    const QRegion stale = _face.stale(roomStateCardClockParts(content(), geometry()));
    if (!stale.isEmpty()) update(stale);
}

}  // namespace corvane::widgets
