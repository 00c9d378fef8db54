#pragma once

// The Rooms tab's "Who's in today" card: the staff register's switches, lunch
// length and away reasons. Each change lands on the register as stored now
// (read fresh, changed, written), one at a time, counted from its click among the
// user's actions: setup's going does not cut it, and one not taken is named once.

#include "models/people/staff_day.h"
#include "platform/life_token.h"
#include "screens/setup/shell/setup_context.h"
#include "services/page/user_actions.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace corvane::screens::setup {

class SectionBody;

class WhosInSection final : public QObject {
    Q_OBJECT

public:
    // `host` is the tab: the dialogs open above it.
    WhosInSection(SetupContext& context, QWidget& host);
    ~WhosInSection() override;

    // The card, for the tab to place (once).
    QWidget* buildCard();
    // Draws the card again from the register.
    void render();

    const std::optional<models::StaffDays>& staffDays() const { return _staffDays; }
    SectionState staffDaysSection() const { return _staffDaysSection; }
    // No register change waits or runs.
    bool staffQuiet() const { return !_staff->saving && _staff->changes.isEmpty(); }

    // `what` names the change in the log when it is not taken.
    void saveStaffDaySettings(std::function<models::StaffDays(const models::StaffDays&)> change,
                              QString what = QStringLiteral("Who's in today"));
    QCoro::Task<void> addAwayReason();
    QCoro::Task<void> loadStaffDays();

signals:
    // What the card shows changed: the tab draws it again.
    void changed();
    // The register changes went quiet, or started.
    void savingChanged();

private:
    QWidget* _buildWhosIn();
    QCoro::Task<void> _drainStaff();

    SetupContext& _context;
    QWidget& _host;
    std::optional<models::StaffDays> _staffDays;
    SectionState _staffDaysSection = SectionState::loading;
    struct StaffChange {
        std::function<models::StaffDays(const models::StaffDays&)> apply;
        QString what;
        std::shared_ptr<services::UserAction> counted;
    };
    // The changes waiting, shared with the drain that writes them one at a time: it
    // outlives the section.
    struct StaffWork {
        QList<StaffChange> changes;
        bool saving = false;
    };
    std::shared_ptr<StaffWork> _staff = std::make_shared<StaffWork>();
    SectionBody* _staffBody = nullptr;
    platform::LifeToken _life;
};

}  // namespace corvane::screens::setup
