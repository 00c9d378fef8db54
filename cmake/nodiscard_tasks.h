// Force-included into every file of the project (CMakeLists.txt), ahead of QCoro's own headers:
// a QCoro::Task that is neither awaited nor handed on is a dropped task, and whatever it
// throws is lost unlogged, so the compiler reports every call whose task is let fall.
#pragma once

namespace QCoro {
template <typename T>
class [[nodiscard, gnu::warn_unused]] Task;
}  // namespace QCoro

// moc's code calls a method by name (an invokable, a slot, a signal: QMetaObject::invokeMethod,
// a string connection) and lets what it gives fall, so a task in a meta-object's methods does
// not compile. moc names each type of them through this template.
namespace QtPrivate {
template <typename T, typename ForceComplete_>
struct TypeAndForceComplete;

template <typename T>
inline constexpr bool taskCalledByName = false;

template <typename T, typename ForceComplete_>
struct TypeAndForceComplete<QCoro::Task<T>, ForceComplete_> {
    static_assert(taskCalledByName<T>,
                  "a task in a method moc can call by name (Q_INVOKABLE, a slot, a signal): moc's code would drop it; "
                  "make the method start the task (platform::startUnawaited) and give nothing, or take it out of "
                  "the meta-object");
    using type = QCoro::Task<T>;
    using ForceComplete = ForceComplete_;
};
}  // namespace QtPrivate
