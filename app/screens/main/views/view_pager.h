#pragma once

// The pager of the main screen's five views. Each page builds its content
// lazily (at once when it is the current view, else after its pre-build delay)
// and keeps it for the life of the screen; a page with inputs is refreshed only
// when they change. The pager moves by jumps from the toggle and the header
// swipe, or by the user dragging it sideways where that is allowed.

#include "models/core/main_view.h"
#include "platform/timers/timer_source.h"
#include "widgets/board/page_inputs.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvane::screens {

class ViewPage final : public QWidget {
    Q_OBJECT

public:
    // Gives the page's content; handed the content of the last build (null the
    // first time) so it may refresh and return that same widget.
    using Builder = std::function<QWidget*(QWidget* previous)>;

    // An inactive page starts its pre-build timer at once.
    ViewPage(models::MainView view, Builder builder, bool active, std::chrono::milliseconds delay,
             std::shared_ptr<platform::TimerSource> timers, QWidget* parent = nullptr);
    ~ViewPage() override;

    models::MainView view() const { return _view; }
    bool active() const { return _active; }
    // The values the content depends on; none for a page that refreshes whenever active.
    void setInputs(std::optional<widgets::PageInputs> inputs) { _inputs = std::move(inputs); }
    void setActive(bool active);
    // The screen is going: no build from now on (the parts a builder reads go first).
    void stopBuilding();
    // The page's build step: builds or refreshes the content when the rules ask for it.
    void refresh();
    // A new builder; the content is built again at the next build step that builds.
    void setBuilder(Builder builder) {
        _builder = std::move(builder);
        _builtInputs.reset();
    }
    // Builds the content now when nothing is built yet (the warm-up).
    void buildNow() {
        if (!built()) _build();
    }
    void rebuild() { _build(); }

    QWidget* content() const { return _content; }
    bool built() const { return _content != nullptr; }
    int builds() const { return _builds; }
    bool timerPending() const { return static_cast<bool>(_cancelTimer); }

private:
    void _build();

    models::MainView _view;
    Builder _builder;
    std::shared_ptr<platform::TimerSource> _timers;
    platform::TimerSource::Cancel _cancelTimer;
    bool _stopped = false;
    std::optional<widgets::PageInputs> _inputs;
    std::optional<widgets::PageInputs> _builtInputs;
    QPointer<QWidget> _content;
    bool _active = false;
    int _builds = 0;
};

class ViewPager final : public QWidget {
    Q_OBJECT

public:
    explicit ViewPager(int initialPage, QWidget* parent = nullptr);

    // Takes the page; pages are laid side by side in the order added.
    void addPage(ViewPage* page);
    ViewPage* page(int index) const { return _pages.value(index); }
    int count() const { return int(_pages.size()); }
    int currentPage() const { return _current; }
    // Moves to a page without animation and without pageChanged.
    void jumpTo(int index);
    // Whether the user may drag the pager sideways.
    void setScrollable(bool scrollable);
    bool scrollable() const { return _scrollable; }
    // The pager is laid out and its pages placed.
    bool attached() const { return _attached; }

signals:
    // The user dragged the pager to another page.
    void pageChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void _place();

    QList<ViewPage*> _pages;
    int _current = 0;
    bool _scrollable = true;
    bool _attached = false;
    // Drag state.
    std::optional<QPointF> _pressAt;
    bool _dragging = false;
    double _offset = 0;
    QElapsedTimer _dragClock;
};

// The page to settle on after a drag of `deltaX` ending at `velocityX` (px/s):
// past a third of the width, or flung faster than the swipe speed, moves one page.
int settledPage(int current, int count, double deltaX, double velocityX, double width);

}  // namespace corvane::screens
