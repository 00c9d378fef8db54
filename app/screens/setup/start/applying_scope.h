#pragma once

#include <functional>

namespace corvane::screens::setup {

// Clears an apply's busy flag on every way out, errors included.
class ApplyingScope {
public:
    explicit ApplyingScope(std::function<void()> done) : _done(std::move(done)) {}
    ~ApplyingScope() {
        if (_done) _done();
    }
    ApplyingScope(const ApplyingScope&) = delete;
    ApplyingScope& operator=(const ApplyingScope&) = delete;

private:
    std::function<void()> _done;
};

}  // namespace corvane::screens::setup
