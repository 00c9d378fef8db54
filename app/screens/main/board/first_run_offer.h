#pragma once

// The first-run offer of the main screen: the first time this device shows an
// untouched stock board to a member who may apply starter sets, and no floor
// plan exists yet, the setup dialog is offered once (until answered: an
// emergency that closes it brings it back once it ends), and the chosen starter
// replaces the board and fills the account's settings, as one action of the
// user's from the choice to its last write, whatever the screen does meanwhile.
// A chosen starter marks the offer as made once its apply ended: one a closing
// session cut short is offered again on the next start; one cut (or partly refused)
// after its buttons is offered again to finish, while the board still holds them.

#include "models/layout/first_run_choice.h"
#include "models/layout/layout.h"
#include "models/layout/packs.h"
#include "platform/life_token.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace corvane::platform {
class PreferenceStore;
}
namespace corvane::services {
class SignalRPageService;
}
namespace corvane::ui {
class OverlayHold;
class SnackBarMessenger;
}  // namespace corvane::ui

namespace corvane::screens {

struct FirstRunDeps {
    services::SignalRPageService* page = nullptr;  // required
    platform::PreferenceStore* prefs = nullptr;    // required
    // Whether the signed-in role may apply starter sets; null: no.
    std::function<bool()> canApplyStarter;
    // The current theme pack.
    std::function<models::ThemePack()> themePack;
    // Shows the setup dialog with the kinds of that family first; none when declined.
    std::function<QCoro::Task<std::optional<models::FirstRunChoice>>(models::SoundPack family)> ask;
    // Switches the app's pack (the theme scope's setter); may be null.
    std::function<void(models::ThemePack)> setPack;
    // Sound pack, room-card preferences, account settings and quick replies, the
    // room-state recorder: read again after a starter was applied; may be null.
    std::function<QCoro::Task<void>()> reloadSettings;
    // Loads the board's layout again.
    std::function<QCoro::Task<void>()> reloadLayout;
    std::function<bool()> shown;
    QPointer<ui::SnackBarMessenger> messenger;
    // The window's hold: an offer that an emergency closed is made again once it ends.
    QPointer<ui::OverlayHold> hold;
};

class FirstRunOffer final : public QObject {
    Q_OBJECT

public:
    static inline const QString kChangedElsewhere = QStringLiteral(
        "Your buttons changed on another screen, so nothing was replaced. Starter sets are in Setup, under Get "
        "started.");
    // Said as a starter cut short after its buttons is offered again (%1: its name).
    static inline const QString kUnfinishedNote = QStringLiteral(
        "Starter set %1 was cut short: its buttons are set up, but not all of its rooms, states, replies and "
        "floor plan. Choose it again to finish.");
    static inline const QString kSetupFailed =
        QStringLiteral("The office could not be set up. Check the connection, then use Setup, Get started.");

    explicit FirstRunOffer(FirstRunDeps deps, QObject* parent = nullptr);
    ~FirstRunOffer() override;

    QCoro::Task<void> maybeOfferFirstRun(models::Layout layout);
    QCoro::Task<void> applyFirstRun(models::FirstRunChoice choice);

    bool firstRunOffered() const { return _firstRunOffered; }

signals:
    // A note of this flow (shown for 8 s).
    void noted(const QString& text);

private:
    bool _alive() const;
    void _note(const QString& text);
    QCoro::Task<void> _offerToFinish(models::Layout layout);
    QCoro::Task<void> _askAndApply();

    FirstRunDeps _deps;
    bool _firstRunOffered = false;
    // Whether this device's unfinished starter was looked for; the buttons it left.
    bool _finishChecked = false;
    std::optional<QString> _unfinishedKey;
    platform::LifeToken _life;
};

}  // namespace corvane::screens
