#pragma once

// How many requests of all the process's HTTP clients wait for their answer, or for
// their caller to resume with it. The tests' settle step reads it (a process with none
// and nothing else ready has settled: nothing it sent can still come back and change
// what it shows), and so does the end of a run, which gives them the turns of the loop
// they need before it stops; counting is all the request path does for it.

namespace corvane::platform {

int httpRequestsInFlight();

}  // namespace corvane::platform
