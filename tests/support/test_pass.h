// What a test writes the account with when it sets the office up or checks a write
// itself: a pass of no action, so each of its posts counts itself under its request's name.
#pragma once

#include "services/page/user_actions.h"

namespace corvane::testing {

inline services::ActionPass testPass() { return services::UserAction().pass(); }

// An action a test hands where one is settled: it counts nothing.
inline services::UserAction& noAction() {
    static services::UserAction none;
    return none;
}

}  // namespace corvane::testing
