/*
 * Works out a new set of columns whose room buttons follow a list of names, writes it to the main
 * board, and can then save a floor plan within the same user action. roomColumnWith only
 * calculates, while writeRoomButtons reads the board and its room settings, calls it and sends the
 * result. setRoomButtons turns that outcome into the fate of the counted action. setRoomsThenPlan
 * builds on it and reaches the plan only after the buttons were written, so a failed plan save
 * leaves the new buttons in place.
 */
#include "services/boards/room_buttons.h"

#include "models/board/button_purpose.h"
#include "models/layout/layout_purposes.h"
#include "services/boards/boards_log.h"

#include <QLoggingCategory>
#include <QSet>

#include <algorithm>

namespace corvane::services {

using models::ButtonPurpose;
using models::LayoutItem;
using models::LayoutItemSet;

namespace {

// Name, colours and tag kept; size is the number of buttons, sort orders renumbered.
LayoutItemSet rebuilt(const LayoutItemSet& set, const QList<LayoutItem>& items) {
    // The position in the list becomes the sort order, whatever the items held before: 0, 5 and 9
    // come out as 0, 1 and 2.
    QList<LayoutItem> renumbered;
    renumbered.reserve(items.size());
    for (int i = 0; i < items.size(); ++i)
        renumbered.append(LayoutItem(items.at(i).value(), i, items.at(i).sound(), items.at(i).tag()));
    return LayoutItemSet(set.name(), renumbered.size(), set.foregroundColor(), set.backgroundColor(), set.tag(),
                         renumbered);
}

// Duplicates are found without regard to case and the first spelling wins, so " Hall", "hall" and
// "" give just "Hall".
QStringList wantedNames(const QStringList& names) {
    QStringList wanted;
    QSet<QString> seen;
    for (const QString& name : names) {
        const QString t = name.trimmed();
        if (t.isEmpty() || seen.contains(t.toLower())) continue;
        seen.insert(t.toLower());
        wanted.append(t);
    }
    return wanted;
}

}  // namespace

std::optional<QList<LayoutItemSet>> roomColumnWith(const models::Layout& board, int roomColumn,
                                                   const QStringList& names, bool replace) {
    const QList<LayoutItemSet>& sets = board.itemSets();
    const auto purposes = models::LayoutPurposes::infer(sets, roomColumn);
    const int target = purposes.mainColumnOf(ButtonPurpose::where);
    if (target < 0 || target >= sets.size()) return std::nullopt;

    const QStringList wanted = wantedNames(names);
    // Rooms of the whole board by trimmed label, so that a room in another column is not added a
    // second time. When a label occurs twice, the later button replaces the earlier one in the
    // map.
    QMap<QString, LayoutItem> known;
    for (int s = 0; s < sets.size(); ++s) {
        const auto& items = sets.at(s).items();
        for (int i = 0; i < items.size(); ++i)
            if (purposes.at(s, i) == ButtonPurpose::where) known.insert(items.at(i).value().trimmed(), items.at(i));
    }

    // The purpose is looked up by an item's position in the set, so it is stored beside the item
    // before the sort moves it.
    struct Button {
        LayoutItem item;
        bool where;
    };
    QList<Button> column;
    const auto& targetItems = sets.at(target).items();
    for (int i = 0; i < targetItems.size(); ++i)
        column.append({targetItems.at(i), purposes.at(target, i) == ButtonPurpose::where});
    std::stable_sort(column.begin(), column.end(),
                     [](const Button& a, const Button& b) { return a.item.sortOrder() < b.item.sortOrder(); });
    QSet<QString> roomsHere;
    for (const auto& b : column)
        if (b.where) roomsHere.insert(b.item.value().trimmed());

    // The sort order 0 is only a placeholder, since rebuilt numbers the items by position. The
    // purpose is set explicitly only where the column's default is a different one.
    const auto fresh = [&](const QString& name) {
        LayoutItem item(name, 0, QStringLiteral("none"), QString());
        if (purposes.defaultFor(target) != ButtonPurpose::where) item = item.withPurpose(ButtonPurpose::where);
        return item;
    };

    QList<LayoutItem> items;
    // The column's other buttons come first, then the rooms in the order of the names. With
    // Kitchen, Desk and Bath here, Desk not being a room, the names Bath and Hall give Desk, Bath,
    // Hall. If Hall already sits in another column, it stays there and is not added here.
    if (replace) {
        for (const auto& b : column)
            if (!b.where) items.append(b.item);
        for (const QString& name : wanted) {
            if (roomsHere.contains(name))
                items.append(known.value(name));
            else if (!known.contains(name))
                items.append(fresh(name));
        }
    } else {
        for (const auto& b : column) items.append(b.item);
        for (const QString& name : wanted)
            if (!known.contains(name)) items.append(fresh(name));
    }
    // The target column may not end up empty, as it would when replace is set with no names and
    // the column holds only rooms.
    if (items.isEmpty()) return std::nullopt;

    QList<LayoutItemSet> result;
    for (int s = 0; s < sets.size(); ++s) {
        if (s == target) {
            result.append(rebuilt(sets.at(s), items));
            continue;
        }
        // Other columns only lose unwanted rooms and gain none. One that loses nothing is passed
        // on untouched, with its own sort orders.
        if (replace) {
            const auto& own = sets.at(s).items();
            QList<LayoutItem> kept;
            for (int i = 0; i < own.size(); ++i) {
                const bool unwantedRoom =
                    purposes.at(s, i) == ButtonPurpose::where && !wanted.contains(own.at(i).value().trimmed());
                if (!unwantedRoom) kept.append(own.at(i));
            }
            if (kept.size() != own.size()) {
                result.append(rebuilt(sets.at(s), kept));
                continue;
            }
        }
        result.append(sets.at(s));
    }
    return result;
}

namespace {

// Why nothing was sent, when a check here refused it.
struct RoomButtonsOutcome {
    bool written = false;
    QString refusedHere;
};

QCoro::Task<RoomButtonsOutcome> writeRoomButtons(BoardOps ops, QStringList names, bool replace) {
    RoomButtonsOutcome outcome;
    try {
        QCoro::Task<std::optional<models::Layout>> reading = ops.mainLayout();
        const std::optional<models::Layout> board = co_await std::move(reading);
        if (!board) co_return outcome;
        QCoro::Task<models::RoomStateConfig> configReading = ops.roomStateConfig();
        const models::RoomStateConfig config = co_await std::move(configReading);
        QStringList titles;
        for (const auto& set : board->itemSets()) titles.append(set.name());
        const int roomColumn = models::resolveRoomColumn(titles, config.roomColumnTitle());
        const auto sets = roomColumnWith(*board, roomColumn, names, replace);
        if (!sets) {
            // roomColumnWith returns nothing for two reasons. Looking up the target again from the
            // same board and column tells them apart: either there is no valid target, or the
            // rebuilt column was empty.
            const int target =
                models::LayoutPurposes::infer(board->itemSets(), roomColumn).mainColumnOf(ButtonPurpose::where);
            outcome.refusedHere = target < 0 || target >= board->itemSets().size()
                                      ? QStringLiteral("The buttons have no column for rooms.")
                                      : QStringLiteral("The rooms' column would have no buttons left.");
            co_return outcome;
        }
        const QString id = board->layoutId();
        // The new sets are not compared with the old ones, so a board that already matches is
        // written and announced too.
        QCoro::Task<bool> writing = ops.replaceLayoutItemSets(id, *sets);
        outcome.written = co_await std::move(writing);
        if (outcome.written && ops.announceLayoutChanged) ops.announceLayoutChanged(id);
    } catch (...) {
        // Callers only learn whether the board follows the plan now.
        qCWarning(lcBoards) << "room buttons not written: the board could not be read or written";
        outcome.written = false;
    }
    co_return outcome;
}

}  // namespace

// The action is held by reference across the wait, so its owner must keep it alive until this task
// ends. On success it is left unsettled for the caller.
QCoro::Task<bool> setRoomButtons(CORVANE_HELD UserAction& counted, BoardOps ops, QStringList names, bool replace) {
    const QString what = counted.pass().action();
    QCoro::Task<RoomButtonsOutcome> writing = writeRoomButtons(std::move(ops), std::move(names), replace);
    const RoomButtonsOutcome outcome = co_await std::move(writing);
    if (outcome.written) {
        // The action goes on.
    } else if (!outcome.refusedHere.isEmpty()) {
        counted.retell(what + QStringLiteral(": ") + outcome.refusedHere);
        counted.giveUp(GiveUpReason::declined);
    } else {
        counted.giveUp(GiveUpReason::refused);
    }
    co_return outcome.written;
}

QString photoPlanAction(const QStringList& rooms) {
    return QStringLiteral("Where buttons and floor plan from a photo: ") + rooms.join(QStringLiteral(", "));
}

QCoro::Task<RoomsAndPlan> setRoomsThenPlan(CORVANE_HELD UserAction counted, BoardOps ops, QStringList rooms,
                                           bool replace, models::FloorPlan plan, std::shared_ptr<FloorPlanSaver> saver,
                                           std::function<void()> planStarts) {
    RoomsAndPlan written;
    // The original text is kept because setRoomButtons may change it, and each later retell starts
    // from it afresh.
    const QString what = counted.pass().action();
    QCoro::Task<bool> setting = setRoomButtons(counted, std::move(ops), std::move(rooms), replace);
    written.roomsChanged = co_await std::move(setting);
    // Given up with why: the plan changes only together with the buttons it names; a
    // closing session that named it has said the plan was not written.
    if (!written.roomsChanged || !counted.counted()) co_return written;
    // Said before the save starts, so that an action cut short while the plan is being saved is
    // already described as half done.
    counted.retell(what + QStringLiteral(": the buttons written, the floor plan not yet"));
    if (planStarts) planStarts();
    // Without a saver planSaved stays false and the action is given up as refused, although
    // planStarts may already have run.
    if (saver) {
        QCoro::Task<bool> saving = saver->save(counted.pass(), std::move(plan));
        written.planSaved = co_await std::move(saving);
    }
    if (!written.planSaved) {
        counted.retell(what + QStringLiteral(": the buttons written, not the floor plan"));
        counted.giveUp(GiveUpReason::refused);
        co_return written;
    }
    counted.release();
    co_return written;
}

}  // namespace corvane::services
