/*
 * Lays a dark scrim over the window as a child widget, with a scrolling panel at its lower edge.
 * The constructor builds the sheet, fits it to the window and hands over to _appearWhenFree, which
 * shows it now or after the hold ends. A resize of the window reaches eventFilter, which resizes
 * the sheet, and resizeEvent then lets _place set the panel anew. A press on the scrim and Escape
 * both end in close().
 */
#include "ui/bottom_sheet.h"

#include "ui/focus_guard.h"
#include "ui/overlay_hold.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane::ui {

namespace {

constexpr int kRadius = 16;
constexpr int kMargin = 16;

class SheetPanel final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The box reaches one radius below the widget, which cuts it off there, so only the top
        // corners show as round.
        const QRectF box = QRectF(rect()).adjusted(0, 0, 0, kRadius);
        QPainterPath path;
        path.addRoundedRect(box, kRadius, kRadius);
        p.fillPath(path, palette().color(QPalette::Window));
    }
};

}  // namespace

BottomSheet* BottomSheet::open(QWidget* anchor, QWidget* content, double heightFraction) {
    QWidget* window = anchor ? anchor->window() : nullptr;
    if (!window) {
        // The caller gave the content away with the call, so it is deleted even when no sheet
        // opens.
        delete content;
        return nullptr;
    }
    return new BottomSheet(window, content, heightFraction);
}

BottomSheet::BottomSheet(QWidget* window, QWidget* content, double heightFraction)
    : QWidget(window), _fraction(heightFraction), _content(content) {
    setObjectName(QStringLiteral("bottom-sheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    _panel = new SheetPanel(this);
    _panel->setObjectName(QStringLiteral("bottom-sheet-panel"));
    _panel->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(_panel);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    _scroll = new QScrollArea(_panel);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    // The scroll area now owns the content, which goes when the sheet is deleted.
    _scroll->setWidget(content);
    // Both take the focus: a screen reader names them by what the sheet shows.
    setAccessibleName(content->accessibleName());
    _scroll->setAccessibleName(content->accessibleName());
    content->setAutoFillBackground(false);
    column->addWidget(_scroll);
    window->installEventFilter(this);
    setGeometry(window->rect());
    _appearWhenFree(OverlayHold::of(window));
}

void BottomSheet::_appearWhenFree(OverlayHold* hold) {
    if (!hold || !hold->held()) {
        // The control that opened the sheet opens it again on a key: when the sheet goes,
        // the focus goes to the screen's start, not back to it.
        if (QWidget* opener = QApplication::focusWidget(); opener && opener != this && !isAncestorOf(opener))
            FocusGuard::setActing(opener);
        show();
        raise();
        setFocus();
        return;
    }
    // Opened while an emergency holds the window: it comes up once the hold ends.
    hide();
    const QPointer<OverlayHold> held(hold);
    // The hold's next change is its release.
    connect(
        hold, &OverlayHold::heldChanged, this,
        [this, held] {
            // The other receivers of the signal get their turn first. By then the sheet may be
            // closing, or the window held again, so both are checked anew.
            QTimer::singleShot(0, this, [this, held] {
                if (!_closing) _appearWhenFree(held);
            });
        },
        Qt::SingleShotConnection);
}

// A window narrower than both margins, say 30 pixels against 32, gives 0 instead of a negative
// width.
int BottomSheet::contentWidth() const { return std::max(0, width() - 2 * kMargin); }

void BottomSheet::_place() {
    // In a window 800 high with a fraction of 0.5, content 600 high wants 632 with its margins,
    // gets 400 and scrolls; content 100 high gets a panel of 132 at y 668.
    const int maxHeight = int(height() * _fraction);
    int wanted = 2 * kMargin;
    if (_content) {
        // The width comes first because the height of wrapped text depends on it. Content whose
        // height does not follow its width reports no positive value, and its size hint is used.
        _content->setFixedWidth(contentWidth());
        wanted += _content->heightForWidth(contentWidth()) > 0 ? _content->heightForWidth(contentWidth())
                                                               : _content->sizeHint().height();
    }
    const int h = std::min(maxHeight, wanted);
    _panel->setGeometry(0, height() - h, width(), h);
}

void BottomSheet::close() {
    // The sheet lives on until the event loop deletes it, so another call can still arrive.
    if (_closing) return;
    _closing = true;
    if (parentWidget()) parentWidget()->removeEventFilter(this);
    hide();
    deleteLater();
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void BottomSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 120));
}

void BottomSheet::mousePressEvent(QMouseEvent* event) {
    // A press that the panel's widgets ignore arrives here too, and the geometry test keeps it
    // from closing the sheet. The base handler is left out because it would pass the press on to
    // the window behind.
    if (!_panel->geometry().contains(event->position().toPoint())) close();
}

void BottomSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool BottomSheet::focusNextPrevChild(bool next) {
    // Tab goes round the sheet's own stops while it is open, never to the screen behind.
    QWidget* from = QApplication::focusWidget();
    // With the focus outside the sheet, the search starts at the sheet itself.
    if (!from || (from != this && !isAncestorOf(from))) from = this;
    QWidget* stop = from;
    // The focus chain is a ring through the window's widgets, so the walk comes back to its start
    // and ends even when no stop is reachable.
    do {
        stop = next ? stop->nextInFocusChain() : stop->previousInFocusChain();
        const bool reachable = (stop == this || isAncestorOf(stop)) && stop->isVisible() && stop->isEnabled() &&
                               (stop->focusPolicy() & Qt::TabFocus);
        if (reachable) {
            stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (stop != from);
    // True even without a stop, so that the key counts as used.
    return true;
}

void BottomSheet::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _place();
}

}  // namespace corvane::ui
