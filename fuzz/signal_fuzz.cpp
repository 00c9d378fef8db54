// Reads any bytes as a hub page and as an acknowledgement.

#include "fuzz_input.h"
#include "models/signals/signal_notification.h"
#include "models/signals/signal_rules.h"

using namespace corvane::models;

namespace corvane::fuzz::signal_fuzz {

// Parses the input once and builds both message types from the same JSON, so a single input
// exercises both readers. Text that does not parse ends the run early with 0, and the results of
// the calls are discarded.
int run(const uint8_t* data, size_t size) {
    const auto json = parseJson(corvane::fuzz::asText(data, size));
    if (!json) return 0;
    const auto page = NotifySignalBroadcasted::fromJson(*json);
    (void)joinSegments(page.composedMessage());
    (void)isOwnSignal(page, QStringLiteral("device"));
    (void)notifications::relativeAge(page.created(), Timestamp::fromMicros(0));
    // The time may be absent, so it is tested before it is dereferenced.
    if (page.created()) (void)page.created()->toIsoUtc();
    const auto ack = NotifySignalAcknowledged::fromJson(*json);
    (void)isOwnSignal(ack, ack.createdOnDevice());
    return 0;
}

}  // namespace corvane::fuzz::signal_fuzz
