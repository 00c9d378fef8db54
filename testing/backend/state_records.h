// The change records the state file appends after its snapshot, one per change, so a
// change costs a write of its own size, not of everything the office stores.
#pragma once

#include "backend/office_state.h"

namespace corvane::backend {

// A page as it now is (new, or with a new acknowledgement).
Json pageRecord(const Account& account, const Signal& page);
// One device as it now is.
Json deviceRecord(const Account& account, const Device& device);
// A device row let go of (to make room, or for silence), as it was.
Json deviceRemovedRecord(const Account& account, const Device& device);
// One channel as it now is.
Json channelRecord(const Account& account, const Channel& channel);
// A channel deleted, with every device's choice of it (replayed by Account::removeChannel).
Json channelDeletedRecord(const Account& account, const QString& channelId);
// One layout as it now is.
Json layoutRecord(const Account& account, const Layout& layout);
// Activity events as they were kept.
Json activityRecord(const Account& account, const QList<ActivityEvent>& events);

// The state file's whole content for this state: the state without its activity on the
// first line, then the activity in records of a bounded number of events, so no document
// of everything is built at once.
QByteArray snapshotOf(const OfficeState& state);

// Applies a record read back from the state file (also the whole-setup records of older files). False, with the reason,
// when it does not fit this state; nothing is changed then.
bool applyRecord(OfficeState& state, const Json& record, QString* why);

}  // namespace corvane::backend
