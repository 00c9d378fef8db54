#pragma once

// The sample office's texts: the dialog's title and lines, the device line of
// a screen role, and the note after the apply.

#include "models/layout/demo_seed.h"
#include "services/starters/demo_seeder.h"

#include <QString>

#include <optional>

namespace corvane::screens::setup {

// "an" before a vowel (the text trimmed, either case), else "a".
QString article(const QString& text);

// "Set this account up as an eye care practice?"
QString demoDialogTitle(models::StarterKind industry);
QString demoWhoLine(const models::DemoSeed& seed);
QString demoWhatLine(const models::DemoSeed& seed);
QString demoWhereLine(const models::DemoSeed& seed);
// The patient list's name and its states, a countdown in whole minutes.
QString demoPatientLine(const models::DemoSeed& seed);
QString demoEmergencyLine(const models::DemoSeed& seed);
// "Theme Spa Dim, Spa sounds, Big grid layout, Cards view."
QString demoDeviceLine(const models::DemoDeviceSettings& settings);
// The apply's note; `device` is the role whose settings were written, if any.
QString demoResultNote(models::StarterKind industry, const services::DemoSeedReport& report,
                       std::optional<models::DemoScreenRole> device);

}  // namespace corvane::screens::setup
