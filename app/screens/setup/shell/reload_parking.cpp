/*
 * Holds a list of reloads and a count of open dialogs, and starts the parked reloads on request or
 * when a scope that asks for it closes. Each live scope adds one to the count and takes it off
 * once, so nested dialogs hold reloads back until the last one closes.
 */
#include "screens/setup/shell/reload_parking.h"

#include <utility>

namespace corvane::screens::setup {

// The id is the list position; entries are never removed, so it stays valid.
int ReloadParking::add(std::function<bool()> blocked, std::function<void()> run) {
    _entries.append(Entry{std::move(blocked), std::move(run), false});
    return int(_entries.size()) - 1;
}

void ReloadParking::park(int id) {
    if (id >= 0 && id < _entries.size()) _entries[id].parked = true;
}

bool ReloadParking::isParked(int id) const { return id >= 0 && id < _entries.size() && _entries[id].parked; }

void ReloadParking::maybeApply() {
    if (dialogOpen()) return;
    for (int i = 0; i < _entries.size(); ++i) {
        if (!_entries[i].parked || (_entries[i].blocked && _entries[i].blocked())) continue;
        // Cleared before the run, so a reload that parks itself again while running stays marked
        // for a later pass.
        _entries[i].parked = false;
        // A copy: the reload may add entries or destroy nothing it runs on.
        const std::function<void()> run = _entries[i].run;
        if (run) run();
    }
}

void ReloadParking::_dialogClosed(bool applyAfter) {
    if (_dialogs > 0) --_dialogs;
    if (_dialogs == 0) emit dialogOpenChanged(false);
    if (applyAfter) maybeApply();
}

ReloadParking::DialogScope::DialogScope(ReloadParking* parking, bool applyAfter)
    : _parking(parking), _applyAfter(applyAfter) {
    if (!_parking) return;
    if (_parking->_dialogs++ == 0) emit _parking->dialogOpenChanged(true);
}

ReloadParking::DialogScope::DialogScope(DialogScope&& other) noexcept
    : _parking(std::exchange(other._parking, nullptr)), _applyAfter(other._applyAfter) {}

ReloadParking::DialogScope& ReloadParking::DialogScope::operator=(DialogScope&& other) noexcept {
    if (this != &other) {
        // When both scopes share one parking, the incoming one is already counted here, so the
        // count stays above zero and no reload starts in between.
        close();
        _parking = std::exchange(other._parking, nullptr);
        _applyAfter = other._applyAfter;
    }
    return *this;
}

ReloadParking::DialogScope::~DialogScope() { close(); }

void ReloadParking::DialogScope::close() {
    // Emptied first, so a second close or the destructor does nothing. A parking destroyed earlier
    // reads as null.
    if (QPointer<ReloadParking> parking = std::exchange(_parking, nullptr)) parking->_dialogClosed(_applyAfter);
}

}  // namespace corvane::screens::setup
