/*
 * Lays out and paints a single bar, and computes where it sits in its host. The view only reports
 * presses through its signals; whoever owns it decides what follows and moves it, using
 * `heightForWidth` for the height and `snackBarRect` for the position. The two free functions keep
 * no state, so the same input gives the same place on each animation step.
 */
#include "ui/snack_bar_view.h"

#include "ui/theme/text_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace corvane::ui {
namespace {

constexpr int kMargin = 16;
constexpr int kMaxWidth = 640;
const QColor kDefaultBackground = QColor::fromRgba(0xFF323232);
const QColor kActionColour = QColor::fromRgba(0xFF8AB4F8);

}  // namespace

// A host 1000 wide gives 640, one 400 wide gives 368, and one narrower than both margins gives 0
// instead of a negative width.
int snackBarWidth(int hostWidth) { return std::max(0, std::min(kMaxWidth, hostWidth - 2 * kMargin)); }

// `shown` runs from 0, just below the host's bottom edge, to 1, in place above the margin. In an
// 800 by 600 host a bar 48 high ends at y = 536; at 0.5 it is at 568, with x = 80.
QRect snackBarRect(QSize host, int barHeight, double shown) {
    const int width = snackBarWidth(host.width());
    const double t = std::clamp(shown, 0.0, 1.0);
    const int inPlace = host.height() - kMargin - barHeight;
    const int below = host.height();
    const int y = int(below + (inPlace - below) * t);
    return QRect((host.width() - width) / 2, y, width, barHeight);
}

SnackBarView::SnackBarView(const SnackBar& bar, QWidget* parent) : QFrame(parent) {
    setObjectName(bar.key.isEmpty() ? QStringLiteral("snack-bar") : bar.key);
    _background = bar.background.value_or(kDefaultBackground);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 8, 6);
    row->setSpacing(8);

    _text = new QLabel(bar.text, this);
    _text->setObjectName(QStringLiteral("snack-bar-text"));
    _text->setWordWrap(true);
    // Together with the row's margins of 6 above and below, this makes the 48 that
    // `heightForWidth` has as its minimum.
    _text->setMinimumHeight(36);
    QFont font = ui::textFont(TextStyle::body, _text->font());
    if (bar.textPixelSize) font.setPixelSize(*bar.textPixelSize);
    _text->setFont(font);
    _text->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    row->addWidget(_text, 1);

    if (bar.action) {
        _action = new QPushButton(bar.action->label, this);
        _action->setObjectName(QStringLiteral("snack-bar-action"));
        _action->setFlat(true);
        _action->setCursor(Qt::PointingHandCursor);
        // On a background of the caller's choosing the label is white, as the blue is meant for
        // the default grey.
        _action->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; "
                                              "font-weight: 600; padding: 8px; }")
                                   .arg((bar.background ? QColor(Qt::white) : kActionColour).name()));
        connect(_action, &QPushButton::clicked, this, [this] {
            // One press only: the bar is on its way out.
            _action->setEnabled(false);
            emit actionPressed();
        });
        row->addWidget(_action, 0, Qt::AlignVCenter);
    }
    // A timed bar gets no close button, since it leaves by itself.
    if (bar.stays()) {
        _close = new QToolButton(this);
        _close->setObjectName(QStringLiteral("snack-bar-close"));
        _close->setText(QStringLiteral("✕"));
        _close->setToolTip(QStringLiteral("Dismiss"));
        _close->setAutoRaise(true);
        _close->setStyleSheet(QStringLiteral("QToolButton { color: white; background: transparent; border: none; }"));
        connect(_close, &QToolButton::clicked, this, [this] {
            _close->setEnabled(false);
            emit closePressed();
        });
        row->addWidget(_close, 0, Qt::AlignVCenter);
    }
}

QColor SnackBarView::background() const { return _background; }

void SnackBarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_background);
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
}

// Wrapped text makes the bar taller as the width shrinks, so the height must be asked for with the
// width the bar will really get.
int SnackBarView::heightForWidth(int width) const { return std::max(48, layout()->totalHeightForWidth(width)); }

}  // namespace corvane::ui
