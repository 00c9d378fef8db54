#pragma once

#include "ui/snack_bar.h"

#include <QFrame>

class QLabel;
class QPushButton;
class QToolButton;

namespace corvane::ui {

// How one bar looks: its text, the action on the right and, for a bar that
// stays, a close button so the user can always get rid of it.
class SnackBarView final : public QFrame {
    Q_OBJECT

public:
    SnackBarView(const SnackBar& bar, QWidget* parent);

    // The bar's height at a given width (the text wraps).
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

    QPushButton* actionButton() const { return _action; }
    QToolButton* closeButton() const { return _close; }
    QColor background() const;

signals:
    void actionPressed();
    void closePressed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _background;
    QLabel* _text = nullptr;
    QPushButton* _action = nullptr;
    QToolButton* _close = nullptr;
};

// Where a bar of the given height sits in a host of the given size, at a point
// of its entrance (0 below the bottom edge, 1 in place): floating 16 above the
// bottom edge, at most 640 wide, centred, 16 clear of the sides.
int snackBarWidth(int hostWidth);
QRect snackBarRect(QSize host, int barHeight, double shown);

}  // namespace corvane::ui
