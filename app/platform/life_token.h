#pragma once

#include <memory>

namespace corvane::platform {

// What work that may outlive its owner holds of it (a coroutine between awaits, a
// timer or reply callback): ask alive() after every wait, before touching the owner.
// Cheap to copy; a default one is never alive.
class LifeWatch {
public:
    LifeWatch() = default;

    bool alive() const { return _flag && *_flag; }

private:
    friend class LifeToken;
    explicit LifeWatch(std::shared_ptr<const bool> flag) : _flag(std::move(flag)) {}

    std::shared_ptr<const bool> _flag;
};

// An owner's life, as a member: its watches stop being alive when it goes, or at end().
class LifeToken {
public:
    LifeToken() = default;
    LifeToken(const LifeToken&) = delete;
    LifeToken& operator=(const LifeToken&) = delete;
    ~LifeToken() { end(); }

    LifeWatch watch() const { return LifeWatch(_flag); }
    bool alive() const { return *_flag; }

    // Ends the life early: called first in an owner's destructor, so work resumed
    // while its members go finds it gone.
    void end() { *_flag = false; }

private:
    std::shared_ptr<bool> _flag = std::make_shared<bool>(true);
};

}  // namespace corvane::platform
