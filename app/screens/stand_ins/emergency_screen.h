#pragma once

#include "screens/stand_ins/stand_in_screen.h"

namespace corvane::services {
class SignalRPageService;
}  // namespace corvane::services

namespace corvane::screens {

// The emergency buttons screen, made with the page service only.
class EmergencyScreen final : public StandInScreen {
    Q_OBJECT

public:
    explicit EmergencyScreen(services::SignalRPageService& pageService, QWidget* parent = nullptr);

    services::SignalRPageService& pageService() const { return _pageService; }

private:
    services::SignalRPageService& _pageService;
};

}  // namespace corvane::screens
