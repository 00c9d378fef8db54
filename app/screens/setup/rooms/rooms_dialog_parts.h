#pragma once

// What the Rooms tab's dialogs share: the body of the setup dialogs' width
// under a title, and the red of a field's error.

#include <QColor>
#include <QString>

class QVBoxLayout;
class QLabel;

namespace corvane::ui {
class AppDialog;
}

namespace corvane::screens::setup {

inline const QColor kFieldErrorColor = QColor::fromRgba(0xFFE5534B);

// The body column under the title, at the setup dialogs' width.
QVBoxLayout* roomsDialogBody(ui::AppDialog* dialog, const QString& title, QLabel** titleLabel = nullptr);

}  // namespace corvane::screens::setup
