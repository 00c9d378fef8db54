// What a test writes the account with when it sets the office up or checks a write
// itself: a pass of no action, so each of its posts counts itself under its request's name.
// The app has no such ticket: only a user's action started on the page service hands out a pass.
#pragma once

#include "services/page/commands_in_flight.h"
#include "services/page/user_actions.h"

#include <memory>

namespace corvane::testing {

struct TestActions {
    // A ticket of no registry: it counts nothing.
    static services::UserAction none() { return services::UserAction(); }
    // A registry of the test's own, where a test stands in for the page service's count.
    static std::shared_ptr<services::CommandsInFlight> registry() {
        return std::shared_ptr<services::CommandsInFlight>(new services::CommandsInFlight());
    }
};

inline services::ActionPass testPass() {
    const services::UserAction none = TestActions::none();
    return none.pass();
}

// An action a test hands where one is settled: it counts nothing.
inline services::UserAction& noAction() {
    static services::UserAction none = TestActions::none();
    return none;
}

}  // namespace corvane::testing
