#pragma once

// The account-wide settings kept as six named layouts: finding each (by its
// name or the tag of one of its sets), reading it, and saving it (creating the
// layout on its first save). A lookup the backend did not answer is never taken
// for a missing layout: saves then answer false and write nothing, and the
// checked readers answer none, so no caller writes defaults over data it could
// not read.

#include "models/board/quick_reply_set.h"
#include "models/floor/floor_plan.h"
#include "models/layout/account_settings.h"
#include "models/layout/layout.h"
#include "models/layout/layout_item_set.h"
#include "models/people/staff_day.h"
#include "models/people/status_list.h"
#include "models/rooms/room_state.h"
#include "services/page/page_link.h"
#include "services/page/user_actions.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace corvane::services {

class PageLayouts;
class QueryService;
class QuickReplyCacheStore;

// The lookup's answer: the layout found, and whether the backend answered with any layout.
struct SettingsLookup {
    std::optional<models::Layout> layout;
    bool reached = false;
};

// The name and the tag word of each settings layout.
struct SettingsKind {
    QString name;
    QString tagWord;

    static SettingsKind accountSettings();
    static SettingsKind staffDays();
    static SettingsKind floorPlan();
    static SettingsKind roomStates();
    static SettingsKind statusLists();
    static SettingsKind quickReplies();
};

class SettingsLayouts {
public:
    SettingsLayouts(PageLink link, QueryService& queries, PageLayouts& layouts, QuickReplyCacheStore& quickReplyCache);

    // The first layout, in the backend's order, named exactly so or with a set tag
    // holding the tag word in any letter case; a layout named for another kind is not
    // taken for its tags.
    static std::optional<models::Layout> pickSettingsLayout(const QList<models::Layout>& layouts,
                                                            const SettingsKind& kind);

    QCoro::Task<SettingsLookup> lookupSettingsLayout(QString name, QString tagWord);

    QCoro::Task<std::optional<models::Layout>> findStaffDayLayout();

    // Throws AccountSettingsUnreachable when the backend did not answer.
    QCoro::Task<models::AccountSettings> accountSettingsChecked();
    // The defaults when the backend did not answer.
    QCoro::Task<models::AccountSettings> accountSettings();

    // The readers' defaults when the backend did not answer; for display only.
    QCoro::Task<models::StaffDays> staffDays();
    QCoro::Task<models::FloorPlan> floorPlan();
    QCoro::Task<QList<models::StatusList>> statusLists();
    QCoro::Task<models::RoomStateConfig> roomStateConfig();
    // The device's cached copy when the backend did not answer.
    QCoro::Task<models::QuickReplySet> quickReplySet();

    // Checked readers for read-modify-write: none when the backend did not answer,
    // the readers' defaults only when it answered without such a layout.
    QCoro::Task<std::optional<models::StaffDays>> staffDaysChecked();
    QCoro::Task<std::optional<models::FloorPlan>> floorPlanChecked();
    QCoro::Task<std::optional<QList<models::StatusList>>> statusListsChecked();
    QCoro::Task<std::optional<models::RoomStateConfig>> roomStateConfigChecked();
    QCoro::Task<std::optional<models::QuickReplySet>> quickReplySetChecked();

    // The writes, each for the user's action whose pass it takes.
    QCoro::Task<bool> saveAccountSettings(ActionPass pass, models::AccountSettings settings);
    QCoro::Task<bool> saveStaffDays(ActionPass pass, models::StaffDays days);
    QCoro::Task<bool> saveFloorPlan(ActionPass pass, models::FloorPlan plan);
    QCoro::Task<bool> saveStatusLists(ActionPass pass, QList<models::StatusList> lists);
    QCoro::Task<bool> saveRoomStateList(ActionPass pass, QList<models::RoomStateButton> states,
                                        std::optional<QString> channelId, std::optional<QString> roomColumnTitle);
    QCoro::Task<bool> saveQuickReplies(ActionPass pass, QStringList labels, QMap<QString, bool> goingOverrides = {},
                                       QSet<QString> read = {});
    // A change of the quick replies applied onto what the account holds as the write
    // starts (read then, not earlier): what another computer saved before stays. The
    // change answers none when nothing is left to change; false when the replies could
    // not be read or the write was not taken.
    using QuickReplyChange = std::function<std::optional<models::QuickReplySet>(const models::QuickReplySet&)>;
    QCoro::Task<bool> changeQuickReplies(ActionPass pass, QuickReplyChange change);

    // The local time for pruning the staff register; replaceable for tests.
    std::function<models::Timestamp()> localNow;

private:
    // Only the layout: none also when the backend did not answer.
    QCoro::Task<std::optional<models::Layout>> _findSettingsLayout(QString name, QString tagWord);
    QCoro::Task<std::optional<models::Layout>> _findFloorPlanLayout();
    QCoro::Task<std::optional<models::Layout>> _findRoomStateLayout();
    QCoro::Task<std::optional<models::Layout>> _findStatusListLayout();
    // Kept for offline use and told to the other screens.
    void _quickRepliesWritten(const models::QuickReplySet& set);
    struct Saved {
        bool ok = false;
        QString layoutId;
    };
    // Looks the layout up, creates it when missing, then replaces its sets. Nothing
    // is written when the lookup was not answered, nor when no layout exists and
    // `nothingToKeep` (an empty value needs no layout).
    QCoro::Task<Saved> _save(ActionPass pass, SettingsKind kind, QList<models::LayoutItemSet> sets, bool nothingToKeep);
    QCoro::Task<Saved> _write(ActionPass pass, SettingsKind kind, std::optional<models::Layout> found,
                              QList<models::LayoutItemSet> sets);
    // The account's sounds laid over the channel list's.
    void _adoptChannelSounds(const models::AccountSettings& settings);

    PageLink _link;
    QueryService& _queries;
    PageLayouts& _layouts;
    QuickReplyCacheStore& _quickReplyCache;
};

}  // namespace corvane::services
