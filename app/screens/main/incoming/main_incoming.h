#pragma once

// The main screen's incoming pages: the banner in the frame's banner slot, the
// takeover in the overlay slot and the quick-reply grid over the view slot show what
// the session's arrivals desk decides (`incoming()`, changed signal `incomingChanged`);
// the stage carries its holds and notes to the navigator and the bars. The screen's
// deferred streams and settings loaders tell the desk what changed.

#include "services/incoming/arrivals_desk.h"

#include <QObject>

namespace corvane::screens {

class IncomingBannerView;
class IncomingReplyGridView;
class IncomingStage;
class IncomingTakeoverView;
class MainShell;

class MainIncoming final : public QObject {
    Q_OBJECT

public:
    explicit MainIncoming(MainShell& screen);
    ~MainIncoming() override;

    services::ArrivalsDesk& desk() const { return _desk; }
    IncomingBannerView* bannerView() const { return _banner; }
    IncomingTakeoverView* takeoverView() const { return _takeover; }
    IncomingReplyGridView* replyGridView() const { return _grid; }

private:
    void _applyDeviceOptions();
    void _coverForTakeover();

    MainShell& _screen;
    services::ArrivalsDesk& _desk;
    IncomingStage* _stage;
    // The views live in the frame's slots, which go with the screen.
    IncomingBannerView* _banner;
    IncomingTakeoverView* _takeover;
    IncomingReplyGridView* _grid;
};

}  // namespace corvane::screens
