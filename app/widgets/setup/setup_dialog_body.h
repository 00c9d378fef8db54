#pragma once

// The frame every setup dialog shares, the first-run dialog's too: padding, the
// title, the gaps of its column, and scrolling lists that are as tall as their
// rows up to a bound.

#include <QColor>
#include <QString>
#include <QWidget>

#include <algorithm>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace corvane::ui {
class AppDialog;
}

namespace corvane::widgets {

inline constexpr int kDialogWidth = 420;
// Room kept on each side of a dialog's body when the window is narrower than the dialog.
inline constexpr int kDialogNarrowInset = 24;

// The dialogs' body width: their own width, or the window's less the inset on a narrow
// window, so nothing in them is cut off.
inline int dialogBodyWidth(const QWidget* parent, int width = kDialogWidth) {
    const QWidget* window = parent ? parent->window() : nullptr;
    if (!window || window->width() <= 0) return width;
    return std::clamp(window->width() - 2 * kDialogNarrowInset, 200, width);
}
inline constexpr int kDialogListMaxHeight = 340;
// The red of a field's error in a setup dialog.
inline const QColor kFieldErrorColor = QColor::fromRgba(0xFFE5534B);

// Room around a setup dialog's body, between its title and what follows, and between the rows of its column.
inline constexpr int kDialogPadding = 20;
inline constexpr int kDialogTitleGap = 16;
inline constexpr int kDialogRowGap = 8;
// Between a dialog's list and its lone "Cancel".
inline constexpr int kDialogCancelGap = 12;

// The body column of a setup dialog under its title (which also names the
// window), at the dialogs' width (or `width`); `titleLabel` receives the title.
QVBoxLayout* setupDialogBody(ui::AppDialog* dialog, const QString& title, QLabel** titleLabel = nullptr,
                             int width = kDialogWidth);
// Makes the space between the last item of `column` and the next exactly `gap`.
void addDialogGap(QVBoxLayout* column, int gap);
// A borderless area scrolling `inner` up and down: as tall as `inner` wants at the area's width, at most `maxHeight`.
QScrollArea* dialogScrollArea(QWidget* inner, QWidget* parent, int maxHeight = kDialogListMaxHeight);

}  // namespace corvane::widgets
