#pragma once

// The header's chip that shrinks the window to the compact panel or brings it
// back: "Mini" in the full window, "Full" in the panel; no word on narrow windows.

#include <QToolButton>

namespace corvane::screens {

class MiniButton final : public QToolButton {
    Q_OBJECT

public:
    explicit MiniButton(QWidget* parent = nullptr);
    void setState(bool panelShows, bool narrow);
};

}  // namespace corvane::screens
