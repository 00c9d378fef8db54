#pragma once

// The text shown as a page's sender: the sending device's label, joined with the
// person behind the sender's e-mail when that adds anything.

#include "models/layout/account_me.h"

#include <QString>

#include <optional>

namespace corvane::services {

QString attributionLabel(const QString& senderEmail, const QString& label, const std::optional<models::AccountMe>& me);

// "front.desk_two@x" -> "Front Desk Two". Exposed for tests.
QString personFromEmail(const QString& lowerCasedEmail);

}  // namespace corvane::services
