#pragma once

#include "screens/stand_ins/stand_in_screen.h"

namespace corvane::screens {

// The about screen; takes nothing.
class AboutScreen final : public StandInScreen {
    Q_OBJECT

public:
    explicit AboutScreen(QWidget* parent = nullptr);
};

}  // namespace corvane::screens
