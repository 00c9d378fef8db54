// Reads any bytes as a quick-replies settings layout, writes the replies back and
// runs the reply and pickup word rules over every label it read.

#include "fuzz_input.h"
#include "models/board/quick_reply_layout.h"
#include "models/signals/pickup_intents.h"
#include "models/signals/reply_intents.h"

using namespace corvane::models;

namespace corvane::fuzz::quick_reply_fuzz {

int run(const uint8_t* data, size_t size) {
    const auto json = parseJson(corvane::fuzz::asText(data, size));
    if (!json) return 0;
    const Layout layout = Layout::fromJson(*json);
    const QuickReplySet set = quickReplySetFromLayout(&layout);
    corvane::fuzz::dumpAll(quickRepliesItemSet(set.replies(), set.goingOverrides(), set.read()).toJson());
    (void)pickupOverridesFromLayout(&layout);

    const QString all = set.replies().join(u' ');
    (void)namesInText(all, set.replies());
    (void)roomsNamed(all, {}, set.replies());
    for (const QString& label : set.replies()) {
        (void)set.meansGoing(label);
        (void)isTypedGoingAnswer(label, set);
        (void)isQuickReplyMessage(label, set.replies());
        (void)replyLabelGuard(label);
        (void)valuesMeanPickup(label, {label}, {});
        (void)numberNamedIn(label);
    }
    return 0;
}

}  // namespace corvane::fuzz::quick_reply_fuzz
