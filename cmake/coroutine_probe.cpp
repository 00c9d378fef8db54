// Run at configure time (cmake/coroutine_probe.cmake): does this compiler destroy each
// temporary of a statement that awaits exactly once? GCC 12 destroys an aggregate built by
// braces twice when the statement that builds it also awaits (as an argument, in a ternary,
// beside the await, in a plain call inside the awaited one, as a default argument), and the
// program's heap corrupts. Each spelling runs on its own; the exit status is the number of
// spellings whose objects were not destroyed once each.
#include <coroutine>
#include <cstdio>
#include <exception>
#include <utility>

namespace {

int alive = 0;

struct Counted {
    Counted() { ++alive; }
    Counted(const Counted&) { ++alive; }
    Counted(Counted&&) noexcept { ++alive; }
    Counted& operator=(const Counted&) = default;
    ~Counted() { --alive; }
};

struct Parcel {
    Counted held;
    int n = 0;
};

struct Wrapped {
    Parcel parcel;
};

// A lazily started task that resumes its awaiter when it ends.
struct Task {
    struct promise_type {
        std::coroutine_handle<> awaiter;
        bool value = false;
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct Final {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> done) noexcept {
                const std::coroutine_handle<> next = done.promise().awaiter;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        Final final_suspend() noexcept { return {}; }
        void return_value(bool v) { value = v; }
        void unhandled_exception() { std::terminate(); }
    };
    explicit Task(std::coroutine_handle<promise_type> h) : handle(h) {}
    Task(Task&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Task(const Task&) = delete;
    ~Task() {
        if (handle) handle.destroy();
    }
    bool await_ready() { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> waiting) {
        handle.promise().awaiter = waiting;
        return handle;
    }
    bool await_resume() { return handle.promise().value; }
    std::coroutine_handle<promise_type> handle;
};

Task send(Parcel parcel) { co_return parcel.n == 0; }
Task sendRef(const Parcel& parcel) { co_return parcel.n == 0; }
Task sendWrapped(Wrapped wrapped) { co_return wrapped.parcel.n == 0; }
Task sendCount(int n) { co_return n == 0; }
Task sendOr(int n, Parcel parcel = Parcel{}) { co_return parcel.n == n; }
bool sendNow(Parcel parcel) { return parcel.n == 0; }
int size(Parcel parcel) { return parcel.n; }
Parcel pick(Parcel parcel) { return parcel; }

Task asArgument() { co_return co_await send({}); }
Task asCast() { co_return co_await send(Parcel{}); }
Task designated() { co_return co_await send({.held = {}, .n = 0}); }
Task nested() { co_return co_await sendWrapped({{}}); }
Task byReference() { co_return co_await sendRef({}); }
Task moved() { co_return co_await send(std::move(Parcel{})); }
bool chosen = true;
Task inTernary() { co_return co_await send(chosen ? Parcel{} : Parcel{}); }
Task besideTheAwait() { co_return sendNow({}) && co_await sendCount(0); }
Task inPlainCall() { co_return co_await sendCount(size({})); }
Task throughPlainCall() { co_return co_await send(pick({})); }
Task asDefaultArgument() { co_return co_await sendOr(0); }
Task namedFirst() {
    Parcel parcel{};
    co_return co_await send(std::move(parcel));
}

// Runs the task to its end; true when every object it made is gone again.
bool destroysOnce(Task (*spelling)()) {
    const int before = alive;
    {
        Task running = spelling();
        while (!running.handle.done()) running.handle.resume();
    }
    return alive == before;
}

}  // namespace

int main() {
    const struct {
        const char* name;
        Task (*run)();
    } spellings[] = {
        {"send({...})", asArgument},
        {"send(T{...})", asCast},
        {"send({.field = ...})", designated},
        {"send({{...}})", nested},
        {"send(const T& = {...})", byReference},
        {"send(std::move(T{...}))", moved},
        {"send(flag ? T{...} : T{})", inTernary},
        {"plain({...}) && co_await", besideTheAwait},
        {"co_await send(plain({...}))", inPlainCall},
        {"co_await send(pick({...}))", throughPlainCall},
        {"default argument T{}", asDefaultArgument},
        {"named first", namedFirst},
    };
    int failed = 0;
    for (const auto& spelling : spellings) {
        if (destroysOnce(spelling.run)) continue;
        std::printf("destroyed twice: %s\n", spelling.name);
        ++failed;
    }
    return failed;
}
