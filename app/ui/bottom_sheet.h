#pragma once

// A modal bottom sheet: a scrim over the whole window and, at its bottom, a
// panel with rounded top corners at most a given fraction of the window's
// height, whose content scrolls. A tap on the scrim or Escape closes it; Tab goes round
// its own controls while it is open. Opened
// while the window is held (an emergency takeover shows), it stays unseen until
// the hold ends.

#include <QPointer>
#include <QWidget>

class QScrollArea;

namespace corvane::ui {

class OverlayHold;

class BottomSheet final : public QWidget {
    Q_OBJECT

public:
    // Opens over the window of `anchor` and takes ownership of `content`; null
    // when the anchor has no window. The sheet deletes itself once closed.
    static BottomSheet* open(QWidget* anchor, QWidget* content, double heightFraction);

    // Closes it; later calls do nothing.
    void close();
    QWidget* content() const { return _content; }
    // The width the content is laid out in.
    int contentWidth() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    BottomSheet(QWidget* window, QWidget* content, double heightFraction);
    void _place();
    void _appearWhenFree(OverlayHold* hold);

    double _fraction;
    QPointer<QWidget> _content;
    QWidget* _panel;
    QScrollArea* _scroll;
    bool _closing = false;
};

}  // namespace corvane::ui
