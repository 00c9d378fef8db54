#pragma once

// Test seam: how many requests of all the process's HTTP clients wait for their answer.
// Only the tests' settle step reads it (a process with none and nothing else ready has
// settled: nothing it sent can still come back and change what it shows); the app never
// decides anything on it, and counting is all the request path does for it.

namespace corvane::platform {

int httpRequestsInFlight();

}  // namespace corvane::platform
