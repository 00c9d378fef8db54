#pragma once

#include "screens/stand_ins/stand_in_screen.h"

namespace corvane::services {
class SignalRPageService;
}  // namespace corvane::services

namespace corvane::screens {

// The setup screen, given the page service; the main screen waits until it is closed.
class SetupScreen final : public StandInScreen {
    Q_OBJECT

public:
    explicit SetupScreen(services::SignalRPageService& pageService, QWidget* parent = nullptr);

    services::SignalRPageService& pageService() const { return _pageService; }

private:
    services::SignalRPageService& _pageService;
};

}  // namespace corvane::screens
