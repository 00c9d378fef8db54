#pragma once

// How many requests of all the process's HTTP clients wait for their answer. A
// process with none and nothing else ready has settled: nothing it sent can still
// come back and change what it shows.

namespace corvane::platform {

int httpRequestsInFlight();

}  // namespace corvane::platform
