#pragma once

// The people operations of a screen over the page service: presence pages go
// out through it and are dated by its clock. Work that outlives the service
// answers "not sent" instead of reaching it.

#include "services/people/floor_people.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace corvane::services {

class SignalRPageService;

std::shared_ptr<FloorPeople> floorPeopleOnPage(SignalRPageService& pageService, PresenceStore& store);

// A presence page through the service; "not sent" once the service is gone.
QCoro::Task<bool> broadcastPresenceIfServiceAlive(QPointer<SignalRPageService> pages, std::optional<QString> channel,
                                                  models::Presence presence);

}  // namespace corvane::services
