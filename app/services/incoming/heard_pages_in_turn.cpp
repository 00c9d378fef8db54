/*
 * Drains a line of pages by timer: `_next` raises the first one that still comes up and arms one
 * beat, whose end calls `_next` again until the line is empty.
 */
#include "services/incoming/heard_pages_in_turn.h"

#include <utility>

namespace corvane::services {

HeardPagesInTurn::HeardPagesInTurn(std::shared_ptr<platform::TimerSource> timers, Raise raise)
    : _timers(platform::timerSourceOr(std::move(timers))), _raise(std::move(raise)) {}

void HeardPagesInTurn::start(QList<Page> pages) {
    cancel();
    _line = std::move(pages);
    _next();
}

void HeardPagesInTurn::append(Page page) {
    _line.append(std::move(page));
    // With no beat running the page is raised now; otherwise the pending `_next` reaches it in
    // turn.
    if (!_beat.isActive()) _next();
}

void HeardPagesInTurn::cancel() {
    _beat.cancel();
    _line.clear();
}

void HeardPagesInTurn::_next() {
    while (!_line.isEmpty()) {
        const Page page = _line.takeFirst();
        if (!_raise(page)) continue;
        // The next one waits its beat even after the last: one arriving meanwhile joins.
        _beat.startOnce(*_timers, kBeat, [this] { _next(); });
        return;
    }
}

}  // namespace corvane::services
