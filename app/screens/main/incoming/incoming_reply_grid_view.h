#pragma once

// The quick-reply grid as the arrivals desk offers it: it lies over its
// host (the board's place) while an ordinary page may be answered with quick
// replies, and is hidden otherwise, leaving the host its pointer.

#include <QPointer>
#include <QWidget>

namespace corvane::widgets {
class QuickReplyGrid;
}

namespace corvane::services {
class ArrivalsDesk;
}  // namespace corvane::services

namespace corvane::screens {

class IncomingReplyGridView final : public QWidget {
    Q_OBJECT

public:
    // Covers `host` and follows its size.
    IncomingReplyGridView(services::ArrivalsDesk& controller, QWidget* host);

    widgets::QuickReplyGrid* grid() const { return _grid; }
    // Covers `place` (a descendant of the host) instead of the whole host; while
    // `place` is hidden or empty, the host below `above`'s bottom edge.
    void coverPlace(QWidget* place, QWidget* above);
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect _coveredRect() const;
    void _follow();

    services::ArrivalsDesk& _controller;
    QWidget* _host;
    QPointer<QWidget> _place;
    QPointer<QWidget> _above;
    widgets::QuickReplyGrid* _grid;
};

}  // namespace corvane::screens
