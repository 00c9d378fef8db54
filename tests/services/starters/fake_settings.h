#pragma once

// The account's settings layouts in memory: reads that can fail, saves that
// can be refused, and a record of what was written.

#include "services/starters/settings_ops.h"

namespace corvane::testing {

struct FakeSettings {
    // An engaged default stands for a read that works and finds nothing special. Call reset() to
    // make that read fail, which differs from an empty list.
    std::optional<models::RoomStateConfig> config = models::RoomStateConfig();
    std::optional<QList<models::StatusList>> lists = QList<models::StatusList>();
    std::optional<models::FloorPlan> plan = models::FloorPlan();
    bool refuseRoomStates = false;
    bool refuseReplies = false;
    bool refuseLists = false;
    bool refusePlan = false;

    // Empty until a save is accepted, so an empty value after a run means refused or not
    // attempted. The channel and column may also be saved as nullopt; check savedStates to tell
    // whether that save happened.
    std::optional<QList<models::RoomStateButton>> savedStates;
    std::optional<QString> savedChannel;
    std::optional<QString> savedColumn;
    std::optional<QStringList> savedReplies;
    std::optional<QList<models::StatusList>> savedLists;
    std::optional<models::FloorPlan> savedPlan;

    services::SettingsOps ops() {
        services::SettingsOps o;
        // The callbacks hold a bare pointer to this object, so it must outlive the returned ops
        // and any task started from them. Fields are read when the callback runs, so changes made
        // after ops() still count.
        o.roomStateConfig = [this]() -> QCoro::Task<std::optional<models::RoomStateConfig>> {
            std::optional<models::RoomStateConfig> answer = config;
            co_return answer;
        };
        o.saveRoomStateList = [this](QList<models::RoomStateButton> buttons, std::optional<QString> channel,
                                     std::optional<QString> column) -> QCoro::Task<bool> {
            const bool ok = !refuseRoomStates;
            if (ok) {
                savedStates = buttons;
                savedChannel = channel;
                savedColumn = column;
            }
            co_return ok;
        };
        o.saveQuickReplies = [this](QStringList replies) -> QCoro::Task<bool> {
            const bool ok = !refuseReplies;
            if (ok) savedReplies = replies;
            co_return ok;
        };
        o.statusLists = [this]() -> QCoro::Task<std::optional<QList<models::StatusList>>> {
            std::optional<QList<models::StatusList>> answer = lists;
            co_return answer;
        };
        o.saveStatusLists = [this](QList<models::StatusList> written) -> QCoro::Task<bool> {
            const bool ok = !refuseLists;
            if (ok) savedLists = written;
            co_return ok;
        };
        o.floorPlan = [this]() -> QCoro::Task<std::optional<models::FloorPlan>> {
            std::optional<models::FloorPlan> answer = plan;
            co_return answer;
        };
        o.saveFloorPlan = [this](models::FloorPlan written) -> QCoro::Task<bool> {
            const bool ok = !refusePlan;
            if (ok) savedPlan = written;
            co_return ok;
        };
        return o;
    }
};

}  // namespace corvane::testing
