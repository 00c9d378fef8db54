#pragma once

// The main screen's incoming pages: the controller over the screen's services,
// the banner in the frame's banner slot, the takeover in the overlay slot and
// the quick-reply grid over the view slot, fed by the screen's streams and its
// settings loaders. The page in the banner is the controller's (`incoming()`,
// changed signal `incomingChanged`).

#include "screens/main/incoming/incoming_controller.h"

#include <QObject>

namespace corvane::screens {

class IncomingBannerView;
class IncomingController;
class IncomingReplyGridView;
class IncomingTakeoverView;
class MainShell;

class MainIncoming final : public QObject {
    Q_OBJECT

public:
    // The desktop window's and the floor's parts attach theirs to the controller once made.
    explicit MainIncoming(MainShell& screen);
    ~MainIncoming() override;

    IncomingController& controller() const { return *_controller; }
    IncomingBannerView* bannerView() const { return _banner; }
    IncomingTakeoverView* takeoverView() const { return _takeover; }
    IncomingReplyGridView* replyGridView() const { return _grid; }

private:
    void _applyDeviceOptions();
    void _coverForTakeover();

    MainShell& _screen;
    IncomingController* _controller;
    // The views live in the frame's slots, which go with the screen.
    IncomingBannerView* _banner;
    IncomingTakeoverView* _takeover;
    IncomingReplyGridView* _grid;
};

}  // namespace corvane::screens
