#pragma once

// Where the arrivals desk's decisions meet the screen: the hold over the screen and
// the linger after an emergency go to the navigator, the takeover's reveal closes what
// is open above the screen, and the desk's notes go to the bars (failure notes to the
// screen's bar queue, so undo bars wait behind them; the rest to the window's messenger,
// which outlives the screen). The desk is told when the screen is on the navigator's
// stack and when it leaves it.

#include <QObject>
#include <QPointer>

namespace corvane::services {
class ArrivalsDesk;
struct ArrivalNote;
}  // namespace corvane::services
namespace corvane::ui {
class BottomBars;
class Navigator;
class SnackBarMessenger;
}  // namespace corvane::ui

class QWidget;

namespace corvane::screens {

struct IncomingStageParts {
    // The navigator and the screen it shows; either may be null (then nothing is held).
    ui::Navigator* navigator = nullptr;
    QPointer<QWidget> screen;
    // The window's messenger and the screen's bar queue; either may be null.
    ui::SnackBarMessenger* messenger = nullptr;
    ui::BottomBars* bars = nullptr;
};

class IncomingStage final : public QObject {
    Q_OBJECT

public:
    IncomingStage(services::ArrivalsDesk& desk, IncomingStageParts parts, QObject* parent = nullptr);
    ~IncomingStage() override;

private:
    void _hold(bool hold);
    void _linger(bool linger);
    void _reveal();

    IncomingStageParts _parts;
};

}  // namespace corvane::screens
