#pragma once

// The Rooms tab's account-wide settings: room timers and the two switches of
// signals. Every change is read fresh, applied to what was read and written, one
// at a time, through the setup's one account-settings queue; a read that does
// not answer writes nothing.

#include "models/layout/account_settings.h"
#include "platform/life_token.h"
#include "screens/setup/shell/setup_context.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QWidget;

namespace corvane::screens::setup {

class SectionBody;

class AccountSections final : public QObject {
    Q_OBJECT

public:
    // `host` is the tab: the dialogs open above it and its theme names the people.
    AccountSections(SetupContext& context, QWidget& host);
    ~AccountSections() override;

    // The cards, for the tab to place (each once).
    QWidget* buildTimersCard();
    QWidget* buildPatientsCard();
    QWidget* buildMultipleCard();
    // Draws the cards again from what the account holds.
    void render();

    const std::optional<QList<int>>& roomTimers() const { return _roomTimers; }
    std::optional<bool> pagesPlacePatients() const { return _pagesPlacePatients; }
    std::optional<bool> multipleRooms() const { return _multipleRooms; }
    SectionState roomTimersSection() const { return _roomTimersSection; }
    // No account-settings change waits or runs.
    bool accountQuiet() const;

    QCoro::Task<void> addRoomTimer();
    void removeRoomTimer(int seconds);
    void resetRoomTimers();
    void savePatientsFromSignals(bool on);
    void saveMultipleRooms(bool on);
    QCoro::Task<void> loadRoomTimers();

signals:
    // What the cards show changed: the tab draws them again.
    void changed();
    // The account-settings changes went quiet, or started.
    void savingChanged();

private:
    QWidget* _buildTimers();
    void _changeAccount(std::function<models::AccountSettings(const models::AccountSettings&)> apply,
                        const QString& failText, const QString& what);
    void _onAccountSettings();
    void _showAccount(const models::AccountSettings& settings);
    std::function<void()> _retry();

    SetupContext& _context;
    QWidget& _host;
    std::optional<QList<int>> _roomTimers;
    std::optional<bool> _pagesPlacePatients;
    std::optional<bool> _multipleRooms;
    std::optional<bool> _offerReplies;
    SectionState _roomTimersSection = SectionState::loading;
    SectionBody* _timersBody = nullptr;
    SectionBody* _patientsBody = nullptr;
    SectionBody* _multipleBody = nullptr;
    QPointer<QLabel> _patientsTitle;
    platform::LifeToken _life;
};

}  // namespace corvane::screens::setup
