#include "screens/setup/start/demo_apply.h"

#include "models/layout/starter_set.h"
#include "platform/exception_text.h"
#include "screens/setup/start/demo_copy.h"
#include "screens/setup/start/demo_dialog.h"
#include "screens/setup/start/start_tab.h"
#include "services/device/pack_stores.h"
#include "services/page/page_ops.h"
#include "services/page/page_service.h"
#include "services/stores/device_choice_stores.h"
#include "ui/theme/app_theme_scope.h"

#include <QPointer>
#include <QScopeGuard>

#include <functional>

namespace corvane::screens::setup {

DemoApply::DemoApply(SetupContext& context, StartTab& tab) : QObject(&tab), _context(context), _tab(tab) {}

DemoApply::~DemoApply() { _life.end(); }

QCoro::Task<void> DemoApply::openDialog(models::StarterKind industry) {
    const platform::LifeWatch life = _life.watch();
    std::optional<DemoChoice> choice;
    {
        ReloadParking::DialogScope dialog = _context.parking().openDialog();
        choice = co_await askDemo(&_tab, industry);
        if (!life.alive()) co_return;
    }
    if (!choice) co_return;
    co_await apply(industry, choice->role);
}

QCoro::Task<void> DemoApply::apply(models::StarterKind industry, std::optional<models::DemoScreenRole> role) {
    const std::optional<QString> selected =
        _tab.host().selectedChannelId ? _tab.host().selectedChannelId() : std::nullopt;
    // A starter apply writes the same board and lists: the two never overlap.
    if (!selected || _tab.applyingDemo() || _tab.applyingStarter()) co_return;
    // The lists are read again afterwards: edits not saved yet would be lost.
    if (_tab.host().sectionsBusy && _tab.host().sectionsBusy()) co_return;
    const SectionEdits since = _tab.host().sectionEdits ? _tab.host().sectionEdits() : SectionEdits{};
    const QString channelId = *selected;
    const models::DemoSeed seed = models::demoSeedFor(industry);
    const platform::LifeWatch life = _life.watch();
    const QPointer<StartTab> tab(&_tab);
    // The user's action from the click: the account's part is written whether setup
    // stays or not, and named once when it is not taken.
    const QString name = QStringLiteral("Sample office ") + models::StarterKindInfo::label(industry);
    services::UserAction counted = _context.pageService().userActions().start(name);
    _tab.setApplyingDemo(true);
    const auto scope = qScopeGuard([tab] {
        if (tab) tab->setApplyingDemo(false);
    });
    // The lists' edits made meanwhile wait, then go on top of what the sample office
    // wrote (released before the apply counts as ended, so a leaving setup waits for them).
    const std::function<void(bool)> hold = _tab.host().holdSections;
    if (hold) hold(true);
    const auto release = qScopeGuard([hold] {
        if (hold) hold(false);
    });
    // Reloads asked for meanwhile wait until the tabs have read everything again.
    const ReloadParking::DialogScope holdReloads = _context.parking().openDialog();

    const bool boardSettled = co_await _tab.whenBoardSettled();
    if (!boardSettled) {
        // Setup went before the board's edits settled: nothing of it was written.
        counted.giveUp(services::GiveUpReason::screenWent);
        co_return;
    }
    // The stores are views of the preference store, made here so that a screen
    // closed mid-write leaves the seeder nothing of its own to touch.
    platform::PreferenceStore& prefs = _context.prefs();
    services::ThemeStore themes(prefs);
    services::SoundStore sounds(prefs);
    services::LayoutPresetStore presets(prefs);
    services::DeviceStore device(prefs);
    services::DemoSeeder seeder =
        services::demoSeederOf(_context.pageService(), counted.pass(), themes, sounds, presets, device, prefs);
    services::DemoSeedReport report = co_await seeder.applyAccount(seed, channelId);
    if (!report.ok()) {
        QStringList missed;
        for (const services::DemoSeedStep& step : report.failed()) missed << step.title;
        counted.retell(name + QStringLiteral(": not written: ") + missed.join(QStringLiteral(", ")));
        counted.giveUp(services::GiveUpReason::refused);
    }
    counted.release();
    if (!life.alive()) co_return;

    std::optional<models::DemoScreenRole> applied;
    if (role && seed.devices.contains(*role)) {
        const models::DemoDeviceSettings settings = seed.devices.value(*role);
        // A failed write is one gap of the note; the tabs are read again either way.
        std::exception_ptr failure;
        try {
            co_await seeder.applyDevice(settings, channelId);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!life.alive()) co_return;
        if (failure) {
            report.steps.append({QStringLiteral("This device"), false,
                                 platform::exceptionText(failure, QStringLiteral("Something went wrong."))});
        } else {
            applied = role;
        }
        // The look this device now has stored, which is the seed's unless its write failed.
        const models::ThemePack pack = co_await themes.pack();
        if (!life.alive()) co_return;
        if (ui::AppThemeScope* theme = ui::AppThemeScope::maybeOf(&_tab)) theme->setPack()(pack);
    }

    if (_tab.host().reloadAfterDemo) {
        const auto reload = _tab.host().reloadAfterDemo;
        co_await reload(since);
        if (!life.alive()) co_return;
    }
    const QString kept = _tab.host().sectionEdits ? editsKeptLine(since, _tab.host().sectionEdits()) : QString();
    _tab.note(demoResultNote(industry, report, applied) + kept, !report.ok());
}

}  // namespace corvane::screens::setup
