// Texts and spacing every setup tab shares.
#pragma once

#include "models/board/layout_preset.h"

#include <QString>

namespace corvane::screens::setup {

// Space between a tab's sections.
inline constexpr int kSectionGap = 16;
inline const QString kSharedLine = QStringLiteral("Shared. Changes apply to all devices on this account.");
inline const QString kReadError = QStringLiteral("Could not read these settings. Check your connection.");
// An account-wide switch that did not reach the account.
inline const QString kSwitchFailed =
    QStringLiteral("That could not be saved for the account. Check the connection and try again.");

// A switch's change as the log names it: "Several rooms: on".
QString onOff(const QString& what, bool on);

// "Classic", "Four column", … as the setup screen names a preset.
QString presetDisplayName(models::LayoutPreset preset);

}  // namespace corvane::screens::setup
