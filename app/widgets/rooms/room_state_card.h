#pragma once

// One room at a glance: name, state in its tone, the state's age, the patients
// in it, optionally the last page naming it, and a countdown that turns red and
// pulses when it runs out. It has no actions; hosts wrap it and size it (a fixed
// height in the band, only a width in lists, where it takes its content's height);
// a host that gives it an action derives from it.

#include "widgets/rooms/room_state_card_clock.h"
#include "widgets/rooms/room_state_card_content.h"
#include "widgets/rooms/room_state_card_layout.h"
#include "widgets/rooms/second_ticker.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QVariantAnimation;

namespace corvane::widgets {

class RoomStateCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPulseMs = 900;

    // Live countdowns tick on `ticker` (the screen's shared one); without one the
    // card makes its own when it first needs it.
    explicit RoomStateCard(std::shared_ptr<SecondTicker> ticker = {}, QWidget* parent = nullptr);
    ~RoomStateCard() override;

    const RoomStateCardInputs& inputs() const { return _inputs; }
    void setInputs(RoomStateCardInputs inputs);

    // What the card shows now, by its clock.
    RoomStateCardContent content() const;
    RoomStateCardGeometry geometry() const;

    // The screen's say on animating (covered or minimised: no); with visibility
    // it decides whether the card ticks and pulses.
    void setMayAnimate(bool may);
    bool mayAnimate() const { return _mayAnimate; }

    bool ticking() const { return _tick.active(); }
    bool pulsing() const;
    double pulseValue() const { return _pulse; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void _sync();
    void _syncFlash();
    void _onTick();
    bool _hasDeadline() const;
    bool _over() const;
    bool _shown() const;

    RoomStateCardInputs _inputs;
    std::optional<RoomTimer> _timer;
    bool _lastShape[2] = {false, false};
    std::shared_ptr<SecondTicker> _ticker;
    SecondTicker::Subscription _tick;
    RoomStateCardClockFace _face;
    QVariantAnimation* _pulseAnimation = nullptr;
    double _pulse = 0.0;
    bool _mayAnimate = true;
};

}  // namespace corvane::widgets
