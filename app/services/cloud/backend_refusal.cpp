/*
 * Turns backend status codes into a two-state refusal flag and signals only when that flag
 * actually flips.
 */
#include "services/cloud/backend_refusal.h"

namespace corvane::services {

void BackendRefusal::noteBackendStatus(int status) {
    bool next = _refuses;
    if (status == 403)
        next = true;
    else if (status == 200)
        next = false;
    if (next == _refuses) return;
    _refuses = next;
    emit changed(_refuses);
}

}  // namespace corvane::services
