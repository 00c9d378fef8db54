/*
 * Gives the rooms logging category its single definition, under a dotted name.
 */
#include "services/rooms/rooms_log.h"

namespace corvane::services {

Q_LOGGING_CATEGORY(lcRooms, "corvane.rooms")

}  // namespace corvane::services
