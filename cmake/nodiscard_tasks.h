// Force-included into every file of the project (CMakeLists.txt), ahead of QCoro's own headers:
// a QCoro::Task that is neither awaited nor handed on is a dropped task, and whatever it
// throws is lost unlogged, so the compiler reports every call whose task is let fall.
#pragma once

namespace QCoro {
template <typename T>
class [[nodiscard, gnu::warn_unused]] Task;
}  // namespace QCoro
