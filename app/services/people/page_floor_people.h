#pragma once

// The people operations of a screen over the page service: presence pages go
// out through it and are dated by its clock. Work that outlives the service
// answers "not sent" instead of reaching it.

#include "services/people/floor_people.h"

#include <memory>

namespace corvane::services {

class SignalRPageService;

std::shared_ptr<FloorPeople> floorPeopleOnPage(SignalRPageService& pageService, PresenceStore& store);

}  // namespace corvane::services
