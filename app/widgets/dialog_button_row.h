#pragma once

// The Cancel/confirm row at the foot of a dialog, in its two looks: flat text
// buttons at the trailing edge, or two raised buttons sharing the width. The
// caller names the buttons and connects them.

#include "widgets/corv_button.h"

#include <QString>

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace corvane::ui {
class AppTheme;
}

namespace corvane::widgets {

struct TextButtonRow {
    QHBoxLayout* row = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* confirm = nullptr;
};

// "Cancel" in the secondary text colour and the confirm button in the accent colour, after a stretch.
TextButtonRow textButtonRow(const QString& confirmLabel, const ui::AppTheme& theme, QWidget* parent);

struct CorvButtonRow {
    QHBoxLayout* row = nullptr;
    CorvButton* cancel = nullptr;
    CorvButton* confirm = nullptr;
};

// A neutral "Cancel" and the confirm button in `confirmStyle`, each half the width, 8 apart.
CorvButtonRow corvButtonRow(const QString& confirmLabel, CorvStyleFor confirmStyle, QWidget* parent);

}  // namespace corvane::widgets
