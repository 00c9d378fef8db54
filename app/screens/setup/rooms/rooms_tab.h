#pragma once

// The Rooms & staff tab: the account's room states and status lists with their
// two save loops, the room timers and the options read from the account
// settings, and the staff register. Reads use the checked readers: a section
// the backend did not answer for shows its error with Retry, offers no editing
// and keeps its loop off, so nothing is written over data that was not read.
// Every account-settings and register change is read fresh, changed in its one
// field and written, one change at a time.
//
// The tab places the sections and draws them again when one changes; each
// section owns its state: RoomStatesSection (drawn by RoomStatesView, changed
// through StatusListActions), AccountSections and WhosInSection.

#include "models/core/role.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace corvane::screens::setup {

class AccountSections;
class RoomStatesSection;
class RoomStatesView;
class SetupContext;
class StatusListActions;
class WhosInSection;

class RoomsTab final : public QWidget {
    Q_OBJECT

public:
    RoomsTab(SetupContext& context, QWidget* parent = nullptr);
    ~RoomsTab() override;

    RoomStatesSection& states() const { return *_states; }
    StatusListActions& listActions() const { return *_listActions; }
    AccountSections& account() const { return *_account; }
    WhosInSection& whosIn() const { return *_whosIn; }

    // Draws every section again.
    void refresh();

signals:
    void changed();
    // The account-settings or register changes went quiet, or started.
    void savingChanged();

private:
    void _buildSections();
    QWidget* _gated(QWidget* section, models::Capability capability, bool hide, std::optional<QString> message);

    SetupContext& _context;
    RoomStatesSection* _states = nullptr;
    StatusListActions* _listActions = nullptr;
    RoomStatesView* _statesView = nullptr;
    AccountSections* _account = nullptr;
    WhosInSection* _whosIn = nullptr;
    QVBoxLayout* _sections = nullptr;
};

}  // namespace corvane::screens::setup
