#pragma once

#include <algorithm>
#include <coroutine>
#include <vector>

namespace corvane::platform {

// Coroutines suspended until something is over, resumed in their order of arrival when it is.
// No QObject here: a caller, once resumed, may drop the last reference to whatever holds this
// list inside that very call, so whoever calls release() keeps the holder alive until it returns.
class WaitingCallers {
public:
    class Awaiter {
    public:
        explicit Awaiter(WaitingCallers& callers) : _callers(&callers) {}
        // The coroutine machinery may copy an awaiter before it suspends; only the one that
        // suspended is listed.
        Awaiter(const Awaiter& other) : _callers(other._callers) {}
        Awaiter& operator=(const Awaiter&) = delete;
        // A caller destroyed while it waits leaves the list, so it is never resumed.
        ~Awaiter() {
            if (_listed) std::erase(_callers->_waiting, this);
        }
        bool await_ready() const noexcept { return _callers->_released; }
        void await_suspend(std::coroutine_handle<> caller) {
            _caller = caller;
            _listed = true;
            _callers->_waiting.push_back(this);
        }
        void await_resume() const noexcept {}

    private:
        friend class WaitingCallers;
        WaitingCallers* _callers;
        std::coroutine_handle<> _caller;
        bool _listed = false;
    };

    WaitingCallers() = default;
    WaitingCallers(const WaitingCallers&) = delete;
    WaitingCallers& operator=(const WaitingCallers&) = delete;

    // co_await wait(): goes on at once after release(), else when release() comes.
    Awaiter wait() { return Awaiter(*this); }
    bool released() const { return _released; }

    // Lets every caller go on, one by one in arrival order; later waits go on at once.
    void release() {
        _released = true;
        while (!_waiting.empty()) {
            Awaiter* next = _waiting.front();
            _waiting.erase(_waiting.begin());
            next->_listed = false;
            next->_caller.resume();
        }
    }

private:
    bool _released = false;
    std::vector<Awaiter*> _waiting;
};

}  // namespace corvane::platform
