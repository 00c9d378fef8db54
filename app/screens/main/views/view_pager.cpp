/*
 * Builds page content when it is due and slides the pages sideways under the mouse. A ViewPage
 * calls its builder from refresh, from its timer or on request, and _build then swaps the widget
 * or keeps it. In ViewPager, _place derives each position from the current page and the drag
 * offset. Press, move and release share the drag state, and the release picks the page with
 * settledPage.
 */
#include "screens/main/views/view_pager.h"

#include "screens/main/views/view_mode_rules.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace corvane::screens {

ViewPage::ViewPage(models::MainView view, Builder builder, bool active, std::chrono::milliseconds delay,
                   std::shared_ptr<platform::TimerSource> timers, QWidget* parent)
    : QWidget(parent),
      _view(view),
      _builder(std::move(builder)),
      _timers(platform::timerSourceOr(std::move(timers))),
      _active(active) {
    setObjectName(QStringLiteral("view-page-") + models::mainViewId(view));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // An active page gets no timer and builds nothing here; its first refresh does.
    if (!_active) {
        QPointer<ViewPage> self(this);
        _cancelTimer = _timers->start(delay, false, [self] {
            if (!self) return;
            // Cleared first, so that the destructor does not cancel a timer that has already
            // fired.
            self->_cancelTimer = nullptr;
            if (!self->built()) self->_build();
        });
    }
}

ViewPage::~ViewPage() {
    if (_cancelTimer) _cancelTimer();
}

void ViewPage::stopBuilding() {
    if (_cancelTimer) std::exchange(_cancelTimer, nullptr)();
    _stopped = true;
}

void ViewPage::setActive(bool active) {
    if (_active == active) return;
    _active = active;
    refresh();
}

void ViewPage::refresh() {
    if (!built()) {
        // An inactive page stays an empty box until its delay has passed.
        if (_active) _build();
        return;
    }
    // With inputs, a page is built again when they differ from the last build, even while
    // inactive; without them, on each refresh while active.
    if (_inputs ? _inputs != _builtInputs : _active) _build();
}

void ViewPage::_build() {
    if (_stopped) return;
    QWidget* previous = _content;
    QWidget* next = _builder ? _builder(previous) : nullptr;
    ++_builds;
    _builtInputs = _inputs;
    // The same widget means the builder refreshed it in place. Null after null also ends here, and
    // the page stays unbuilt, so a later refresh can try again.
    if (next == previous) return;
    if (previous) previous->deleteLater();
    _content = next;
    if (next) layout()->addWidget(next);
}

// In a pager 900 wide, a drag of -310 passes the third of 300 and moves on one page; one of -100
// does so only at 250 px/s or more.
int settledPage(int current, int count, double deltaX, double velocityX, double width) {
    int step = 0;
    if (width > 0 && std::abs(deltaX) > width / 3)
        step = deltaX < 0 ? 1 : -1;
    else if (std::abs(velocityX) >= kSwipeMinSpeed && std::abs(deltaX) > 0)
        step = velocityX < 0 ? 1 : -1;
    return std::clamp(current + step, 0, std::max(0, count - 1));
}

ViewPager::ViewPager(int initialPage, QWidget* parent) : QWidget(parent), _current(initialPage) {
    setObjectName(QStringLiteral("view-pager"));
}

void ViewPager::addPage(ViewPage* page) {
    page->setParent(this);
    _pages << page;
    _place();
}

void ViewPager::jumpTo(int index) {
    index = std::clamp(index, 0, std::max(0, count() - 1));
    if (index == _current) return;
    _current = index;
    _offset = 0;
    _place();
}

void ViewPager::setScrollable(bool scrollable) {
    _scrollable = scrollable;
    if (!scrollable && _dragging) {
        _dragging = false;
        _pressAt.reset();
        _offset = 0;
        _place();
    }
}

void ViewPager::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _place();
}

void ViewPager::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _place();
}

void ViewPager::_place() {
    const int w = width();
    for (int i = 0; i < count(); ++i) {
        ViewPage* p = _pages[i];
        // At width 800 on page 1 with offset -200, page 1 lies at -200 and page 2 at 600, both in
        // sight, while page 3 at 1400 is hidden.
        const double x = (i - _current) * w + _offset;
        p->setGeometry(int(std::lround(x)), 0, w, height());
        // Pages out of sight are hidden: their content stays, its timers and paints stop.
        p->setVisible(std::abs(x) < w);
    }
    // ViewModes::syncPager reads this: while the pager is hidden or has no width, it checks the
    // page once more on a later turn.
    _attached = isVisible() && w > 0;
}

void ViewPager::mousePressEvent(QMouseEvent* event) {
    if (!_scrollable || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    _pressAt = event->position();
    _dragging = false;
    _dragClock.start();
    event->accept();
}

void ViewPager::mouseMoveEvent(QMouseEvent* event) {
    if (!_pressAt || !_scrollable) return QWidget::mouseMoveEvent(event);
    const QPointF delta = event->position() - *_pressAt;
    if (!_dragging && std::abs(delta.x()) > QApplication::startDragDistance() &&
        std::abs(delta.x()) > std::abs(delta.y()))
        _dragging = true;
    if (!_dragging) return;
    // The first and last pages do not move past their edge.
    double offset = delta.x();
    if (_current == 0) offset = std::min(offset, 0.0);
    if (_current == count() - 1) offset = std::max(offset, 0.0);
    _offset = offset;
    _place();
}

void ViewPager::mouseReleaseEvent(QMouseEvent* event) {
    if (!_pressAt) return QWidget::mouseReleaseEvent(event);
    const QPointF delta = event->position() - *_pressAt;
    const bool dragged = _dragging;
    _pressAt.reset();
    _dragging = false;
    _offset = 0;
    if (!dragged) return _place();
    // The speed is the average since the press; the floor of 1 ms avoids a division by zero.
    const double seconds = std::max(0.001, _dragClock.elapsed() / 1000.0);
    const int target = settledPage(_current, count(), delta.x(), delta.x() / seconds, width());
    const bool changed = target != _current;
    _current = target;
    _place();
    // Emitted last, so a slot that asks for currentPage already gets the new page.
    if (changed) emit pageChanged(target);
}

}  // namespace corvane::screens
