/*
 * Turns a sample office's seed data into the sentences a person reads before and after applying
 * it. The functions keep no state and write nothing: each builds its string from its arguments and
 * looked-up display names. One group feeds the confirmation dialog, where the title relies on the
 * article helper and the list lines share one separator. The result note works on a finished
 * seeding report instead.
 */
#include "screens/setup/start/demo_copy.h"

#include "models/core/main_view.h"
#include "models/layout/packs.h"
#include "screens/setup/shell/setup_texts.h"

#include <QStringList>

namespace corvane::screens::setup {

namespace {
const QString kDemoDot = QStringLiteral(" · ");
}

QString article(const QString& text) {
    // Trimming first makes a label with leading spaces judged by its first letter, and the empty
    // check keeps front() off an empty string, which falls back to "a". The test goes by spelling,
    // not by sound.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return QStringLiteral("a");
    return QStringLiteral("aeiou").contains(trimmed.front().toLower()) ? QStringLiteral("an") : QStringLiteral("a");
}

QString demoDialogTitle(models::StarterKind industry) {
    const QString label = models::StarterKindInfo::label(industry);
    // The article is chosen from the label as stored, which works because article() ignores case;
    // only the shown label is lowered, and as a whole, so capitals inside it are lowered too.
    return QStringLiteral("Set this account up as ") + article(label) + QLatin1Char(' ') + label.toLower() +
           QLatin1Char('?');
}

QString demoWhoLine(const models::DemoSeed& seed) { return QStringLiteral("Who: ") + seed.who.join(kDemoDot); }
QString demoWhatLine(const models::DemoSeed& seed) { return QStringLiteral("What: ") + seed.what.join(kDemoDot); }
QString demoWhereLine(const models::DemoSeed& seed) { return QStringLiteral("Where: ") + seed.where.join(kDemoDot); }

QString demoPatientLine(const models::DemoSeed& seed) {
    QStringList states;
    // The countdown is divided as whole numbers, so a count of 300 shows "(5 min)" and 90 shows
    // "(1 min)". A state without a countdown is named alone.
    for (const models::StarterState& state : seed.patientStates)
        states << (state.countdown ? state.label + QStringLiteral(" (") +
                                         QString::number(state.countdown->count() / 60) + QStringLiteral(" min)")
                                   : state.label);
    return seed.patientListName + QStringLiteral(": ") + states.join(kDemoDot);
}

QString demoEmergencyLine(const models::DemoSeed& seed) {
    return QStringLiteral("Emergency: ") + seed.emergencyButtons.join(kDemoDot) + QStringLiteral(". Adds the ") +
           seed.channelName + QStringLiteral(" channel.");
}

QString demoDeviceLine(const models::DemoDeviceSettings& settings) {
    return QStringLiteral("Theme ") + models::themePackDisplayName(settings.themePack) + QStringLiteral(", ") +
           models::soundPackDisplayName(settings.soundPack) + QStringLiteral(" sounds, ") +
           presetDisplayName(settings.layoutPreset) + QStringLiteral(" layout, ") +
           viewWord(models::parseMainView(settings.mainView)) + QStringLiteral(" view.");
}

QString demoResultNote(models::StarterKind industry, const services::DemoSeedReport& report,
                       std::optional<models::DemoScreenRole> device) {
    // The device role is named only on full success. With any failed step, the note lists each one
    // as title and detail, joined by semicolons.
    if (report.ok()) {
        QString note = QStringLiteral("This account is now the ") + models::StarterKindInfo::label(industry) +
                       QStringLiteral(" demo");
        if (device)
            note += QStringLiteral(", and this device is its ") + models::DemoScreenRoleInfo::label(*device).toLower();
        return note + QLatin1Char('.');
    }
    QStringList gaps;
    for (const services::DemoSeedStep& step : report.failed())
        gaps << step.title + QStringLiteral(" (") + step.detail + QLatin1Char(')');
    return QStringLiteral("Applied with gaps: ") + gaps.join(QStringLiteral("; ")) +
           QStringLiteral(". Press it again to retry.");
}

}  // namespace corvane::screens::setup
