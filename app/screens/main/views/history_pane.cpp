/*
 * Provides a fixed-width pane around a board from a factory, a strip that turns mouse drags into
 * horizontal steps, and a checkable button for the pane's state. These widgets do not act on each
 * other: close requests and drags leave as signals, while width and button state come in through
 * setSpan and setState.
 */
#include "screens/main/views/history_pane.h"

#include "screens/main/views/view_mode_rules.h"
#include "ui/theme/text_styles.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace corvane::screens {

namespace {
const QString kHide = QStringLiteral("Hide history");
const QString kShow = QStringLiteral("Show history");
}  // namespace

HistoryPane::HistoryPane(const HistoryBoardFactory& boards, HistoryBoardOptions options, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("history-pane"));
    // Has no parent yet; the board adopts it through headerEnd, as the placeholder does.
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("history-pane-close"));
    close->setText(QStringLiteral("\u2715"));
    close->setToolTip(kHide);
    close->setAccessibleName(kHide);
    connect(close, &QToolButton::clicked, this, &HistoryPane::closeRequested);
    // These three settings belong to the pane and replace whatever the caller passed.
    options.embedded = true;
    options.pane = true;
    options.headerEnd = close;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _board = boards ? boards(options, this) : nullptr;
    if (_board) layout->addWidget(_board);
    setSpan(kHistoryPaneDefaultWidth);
}

// Rounds to the nearest pixel, so 319.6 becomes 320. A fixed width also keeps the layout from
// stretching the pane.
void HistoryPane::setSpan(double width) { setFixedWidth(int(std::lround(width))); }

HistoryPaneHandle::HistoryPaneHandle(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("history-pane-handle"));
    setFixedWidth(int(kHistoryPaneHandleWidth));
    setCursor(Qt::SplitHCursor);
}

void HistoryPaneHandle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor grip = palette().color(QPalette::WindowText);
    grip.setAlphaF(0.35);
    p.setPen(Qt::NoPen);
    p.setBrush(grip);
    // Centres a 4 by 48 grip: at width 12 it starts at x 4 and leaves 4 on each side.
    const QRectF rect((width() - 4) / 2.0, (height() - 48) / 2.0, 4, 48);
    p.drawRoundedRect(rect, 2, 2);
}

void HistoryPaneHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Global coordinates are needed because the strip itself moves when the pane is resized, which
    // would distort local ones.
    _lastX = event->globalPosition().x();
    event->accept();
}

void HistoryPaneHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!_lastX) return;
    const double x = event->globalPosition().x();
    const double delta = x - *_lastX;
    _lastX = x;
    // Each step counts from the previous move: a press at 500 followed by moves to 490 and 487
    // reports -10, then -3. Purely vertical moves report nothing.
    if (delta != 0) emit dragged(delta);
}

void HistoryPaneHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (!_lastX) return QWidget::mouseReleaseEvent(event);
    _lastX.reset();
    emit dragEnded();
}

HistoryPaneButton::HistoryPaneButton(QWidget* parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("history-pane-toggle"));
    setCheckable(true);
    setMinimumSize(44, 30);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setState(false, false);
}

void HistoryPaneButton::setState(bool shown, bool showsWords) {
    const QString words = shown ? kHide : kShow;
    // A split-view glyph, then the words on very wide windows.
    setText(showsWords ? QStringLiteral("\u25EB  ") + words : QStringLiteral("\u25EB"));
    if (showsWords)
        ui::setTextStyle(this, ui::TextStyle::body, QFont::DemiBold);
    else
        ui::setTextStyle(this, ui::TextStyle::title, QFont::Normal);
    setToolTip(words);
    setAccessibleName(words);
    setChecked(shown);
}

}  // namespace corvane::screens
