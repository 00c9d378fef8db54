#pragma once

// What the assistant refuses on this device before anything is sent: empty text,
// text over the limit, and text that looks as if it could hold a patient's
// details (an e-mail address, a number, a date, a title followed by a name).

#include <QString>

#include <optional>

namespace corvane::services {

// "empty", "too_long", "email", "number", "date" or "name"; none when the text may be sent.
std::optional<QString> assistTextGuard(const QString& text, int limit);

// The sentence the setup screen shows for a guard reason.
QString assistGuardMessage(const QString& reason, int limit);

// The fixed sentences of the assistant.
namespace assist_text {
inline constexpr const char* kUnavailable = "This helper is not available right now. The usual way still works.";
inline constexpr const char* kTooMany = "That is enough for today. Try again tomorrow.";
inline constexpr const char* kForbidden = "Only owners and admins can use this.";
inline constexpr const char* kEmpty = "Type a few words first.";
inline constexpr const char* kPatientDetails =
    "That looks like it could contain a patient's details, so it was not sent. Leave out names, phone numbers and "
    "dates.";
inline constexpr const char* kNoSetup = "That did not come out as a setup. Try saying it another way.";
inline constexpr const char* kNoFloorPlan =
    "No floor plan could be read from that picture. Try a straighter photo of a printed plan.";
}  // namespace assist_text

}  // namespace corvane::services
