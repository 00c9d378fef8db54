#pragma once

namespace corvane::services {

// Why the backend no longer takes this login at this computer: its token ran out (or a
// command of its own was refused), or the hub closed its link because the computer was
// signed in with another login. Either way the session ends and the user signs in again.
enum class SessionEndReason { expired, signedInElsewhere };

}  // namespace corvane::services
