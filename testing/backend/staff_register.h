// The staff register of who is in today: the one board every device of the office writes,
// members included, so what a member may write there is only what the register holds.
#pragma once

#include "backend/http_message.h"
#include "backend/json_util.h"

#include <QString>
#include <optional>

namespace corvane::backend {

inline const QString staffRegisterBoard = QStringLiteral("Corvane Who Is In");

// A register written by a member stays this small: its staff and their day, its reasons.
inline constexpr qint64 maxStaffRegisterBytes = 128 * 1024;

// The refusal of a member's item sets for the register, or nullopt when they are its own:
// at most its staff set and its reasons set, neither tagged for another kind of board.
std::optional<HttpResponse> staffRegisterRefusal(const QString& name, const Json& itemSets);

}  // namespace corvane::backend
