/*
 * Moves buttons between the board being edited and the boards of other channels, in coroutines
 * that suspend on network reads, writes and dialogs. Each one takes a life watch before its first
 * suspension and tests it before using its members again, because setup can close in between.
 * Changes are made in place in the editor's mainSets() and then handed to scheduleMainPersist().
 * Since the board can be reloaded during a suspension, columns and buttons are looked up or
 * range-checked again afterwards instead of being kept by reference. addFromOtherChannel() ends in
 * addShared(), and removeFromChannel() goes through confirmRemove().
 */
#include "screens/setup/buttons/shared_button_editor.h"

#include "models/board/button_purpose.h"
#include "screens/setup/buttons/board_editor.h"
#include "screens/setup/buttons/share_picker.h"
#include "screens/setup/shell/setup_dialogs.h"
#include "services/page/page_service.h"
#include "ui/snack_bar_messenger.h"

#include <QScopeGuard>

#include <algorithm>

namespace corvane::screens::setup {

// The editor is the QObject parent, so this object goes with it. The dialog host is held in a
// QPointer and reads as null once the widget is destroyed.
SharedButtonEditor::SharedButtonEditor(SetupContext& context, BoardEditor& editor, QWidget* dialogHost)
    : QObject(&editor), _context(context), _editor(editor), _host(dialogHost) {}

// Ending the token makes the watches held by suspended coroutines report dead, so they return on
// resuming instead of touching this object.
SharedButtonEditor::~SharedButtonEditor() { _life.end(); }

// Compares the other channels' boards with the board as edited now, not with a copy from before
// the read. Gives an empty list when setup closed during the read, which a caller cannot tell from
// an empty bucket.
QCoro::Task<QList<services::BucketButton>> SharedButtonEditor::loadBucket(bool skipSameLabel) {
    const platform::LifeWatch life = _life.watch();
    const QList<services::ChannelBoard> others = co_await _editor.otherLayouts();
    // Past this point the editor and the context are used, and both may be gone when the read
    // finishes late.
    if (!life.alive()) co_return {};
    QList<services::BucketButton> bucket =
        services::bucketFor(others, _editor.editView(), _context.roomColumn(), skipSameLabel);
    co_return bucket;
}

// Works in three steps: ask about a name clash, give the source button an id if it has none, then
// place the copy here. The order matters: a declined question leaves both boards untouched, and a
// failed source write leaves this one untouched. Returns the button as placed, or none when the
// board has no columns, the user declined, the write failed or setup closed.
QCoro::Task<std::optional<models::LayoutItem>> SharedButtonEditor::addShared(services::BucketButton button,
                                                                             std::optional<int> into) {
    const platform::LifeWatch life = _life.watch();
    QPointer<ui::SnackBarMessenger> messenger = _context.messenger();
    // Held weakly: a write that lands after setup went is still announced, unless the session went too.
    const QPointer<services::SignalRPageService> service = &_context.pageService();
    models::LayoutItem item = button.item;
    // With no columns _sharedTarget() would return -1, which must not be used as an index.
    if (_editor.mainSets().isEmpty()) co_return std::nullopt;
    // A same-named button of the target column is replaced only when the user says so:
    // it would lose its id, sound, hidden mark and list link.
    bool replace = false;
    {
        const int target = _sharedTarget(button, into);
        const QList<models::LayoutItem>& column = _editor.mainSets()[target].items;
        const bool clash = std::any_of(column.cbegin(), column.cend(),
                                       [&](const models::LayoutItem& here) { return here.value() == item.value(); });
        if (clash) {
            // Copied out before the dialog opens: a reference into mainSets() may not survive a
            // reload while the question is showing.
            const QString columnName = _editor.mainSets()[target].name;
            std::optional<bool> answer;
            {
                // The scope ends with this block, so the dialog no longer counts as open when
                // maybeApply() is called below.
                ReloadParking::DialogScope dialog = _context.parking().openDialog(false);
                answer =
                    co_await askConfirm(_host,
                                        QStringLiteral("Replace \"") + item.value() + QStringLiteral("\" in ") +
                                            columnName + QLatin1Char('?'),
                                        QStringLiteral("This column already has a button named \"") + item.value() +
                                            QStringLiteral("\". Replacing it puts the one from ") +
                                            button.channels.join(QStringLiteral(", ")) +
                                            QStringLiteral(" in its place, with that button's sound and settings."),
                                        QStringLiteral("Replace"));
            }
            if (!life.alive()) co_return std::nullopt;
            // A dialog closed without an answer counts as a no. Nothing has been written or
            // counted yet, so there is nothing to undo.
            if (!answer.value_or(false)) {
                _context.parking().maybeApply();
                co_return std::nullopt;
            }
            replace = true;
        }
    }
    // Counted from the source write until the button is placed and its board's save scheduled.
    ++_writing;
    emit writingChanged();
    // Runs on every way out below, so each increment is matched by one decrement. The watch is
    // captured by value because the coroutine can outlive this object; the counter and the signal
    // are then left alone. The count drops before the signal, so a listener that asks isWriting()
    // gets the new state.
    const auto placing = qScopeGuard([life, this] {
        if (!life.alive()) return;
        --_writing;
        emit writingChanged();
    });
    // The user's action, until the button is placed; the board's save counts it from there.
    services::UserAction taking = service->userActions().start(QStringLiteral("Shared button taken: ") + item.value());
    // A button that already has an id is placed straight away, with no write to its source board.
    if (!item.buttonId()) {
        // The source board gets the id first, so the two copies are one button.
        item = item.withIdMinted();
        const QString newId = item.buttonId().value_or(QString());
        const QString sourceId = button.source.layout.layoutId();
        // Read again rather than taken from the bucket, whose copy may be older than the stored
        // board. The write below replaces all item sets, so old ones would overwrite newer edits.
        const std::optional<models::Layout> source = co_await service->layouts().queryLayoutById(sourceId);
        if (!life.alive()) {
            taking.giveUp(services::GiveUpReason::screenWent);
            co_return std::nullopt;
        }
        // Stays false when the source board is gone or no longer has that set, so these cases end
        // in the same failure message as a refused write.
        bool written = false;
        if (source && button.setIndex >= 0 && button.setIndex < source->itemSets().size()) {
            QList<models::LayoutItemSet> sets = source->itemSets();
            QList<models::LayoutItem> items = sets[button.setIndex].items();
            // Without an id only the label can identify the button. Buttons that already have an
            // id keep it.
            for (auto& there : items)
                if (there.value() == item.value() && !there.buttonId()) there = there.withButtonId(newId);
            sets[button.setIndex] = sets[button.setIndex].withItems(items);
            written = co_await service->layouts().replaceLayoutItemSets(taking.pass(), sourceId, sets);
        }
        if (written && service) service->layouts().announceLayoutChanged(sourceId);
        // The board it goes on is setup's: gone, the button is not placed.
        if (!life.alive()) {
            // The reason tells the two cases apart: the source write landed but the screen went,
            // or the write itself did not go through.
            taking.giveUp(written ? services::GiveUpReason::screenWent : services::GiveUpReason::refused);
            co_return std::nullopt;
        }
        // Placing the button now would leave two separate buttons, as the source does not carry
        // the new id.
        if (!written) {
            taking.giveUp(services::GiveUpReason::refused);
            SetupContext::noteOn(messenger,
                                 QStringLiteral("Could not share \"") + item.value() +
                                     QStringLiteral("\". Check your connection and try again."),
                                 ui::kSnackBarDefaultDuration, true);
            co_return std::nullopt;
        }
    }
    // Checked a second time because the board may have been reloaded during the dialog or the
    // source write.
    if (_editor.mainSets().isEmpty()) co_return std::nullopt;
    const models::LayoutPurposes purposes = _editor.editPurposes();
    // Worked out afresh for the same reason. If the same-named button has gone meanwhile, the new
    // one is appended even after a yes; if one has appeared without a yes, it stays and the new
    // one goes after it.
    const int target = _sharedTarget(button, into);
    // The purpose is written onto the button only when the target column's default differs, so
    // that it keeps its meaning there.
    const models::LayoutItem placed =
        purposes.defaultFor(target) == button.purpose ? item : item.withPurpose(button.purpose);
    QList<models::LayoutItem>& column = _editor.mainSets()[target].items;
    models::LayoutItem landed;
    const auto same = std::find_if(column.begin(), column.end(),
                                   [&](const models::LayoutItem& here) { return here.value() == placed.value(); });
    if (replace && same != column.end()) {
        // Keeps the sort order of the button it replaces, so the position stays; label, sound and
        // tag come from the taken one.
        landed = models::LayoutItem(placed.value(), same->sortOrder(), placed.sound(), placed.tag());
        *same = landed;
    } else {
        // The column's size serves as the next sort order: with four buttons numbered 0 to 3 the
        // new one gets 4.
        landed = models::LayoutItem(placed.value(), column.size(), placed.sound(), placed.tag());
        column.append(landed);
    }
    if (const std::optional<QString> id = placed.buttonId()) {
        // Taken as it stands there: nothing to bring back to the other boards.
        _editor.noteShared(*id, landed, button.channels);
    }
    // Must come before the return: the guard lowers the writing count only afterwards, so there is
    // no moment when the button is neither counted as writing nor scheduled for saving.
    _editor.scheduleMainPersist();
    co_return landed;
}

// Out-of-range indexes fall back to the last column: with three columns, both 5 and -1 give 2. The
// result is a valid index only if the board has a column, which callers check first.
int SharedButtonEditor::_sharedTarget(const services::BucketButton& button, std::optional<int> into) const {
    int target = into ? *into : _editor.editPurposes().mainColumnOf(button.purpose);
    if (target < 0 || target >= _editor.mainSets().size()) target = int(_editor.mainSets().size()) - 1;
    return target;
}

// Passes false for skipSameLabel, so a button whose label already stands here can still be
// offered; addShared() then asks about replacing it.
QCoro::Task<void> SharedButtonEditor::addFromOtherChannel(int column) {
    const platform::LifeWatch life = _life.watch();
    const QList<services::ChannelBoard> others = co_await _editor.otherLayouts();
    if (!life.alive() || column < 0 || column >= _editor.mainSets().size()) co_return;
    const QList<services::BucketButton> candidates =
        services::bucketFor(others, _editor.editView(), _context.roomColumn(), false);
    std::optional<services::BucketButton> picked;
    const QString columnName = _editor.mainSets()[column].name;
    {
        ReloadParking::DialogScope dialog = _context.parking().openDialog(false);
        picked = co_await askSharedButton(_host, columnName, candidates);
    }
    if (!life.alive()) co_return;
    // Found by its name: the board may have been read again under the picker.
    const int into = picked ? _editor.columnNamed(columnName, column) : -1;
    // A cancelled picker and a column that no longer exists both arrive here as a negative index,
    // and nothing is added.
    if (into >= 0) {
        co_await addShared(*picked, into);
        if (!life.alive()) co_return;
    }
    _context.parking().maybeApply();
}

// Looks the button up twice: before the dialog to make sure it is there, and after it to erase it
// from the board as it then stands. True means that a button was erased and the save scheduled.
QCoro::Task<bool> SharedButtonEditor::removeFromChannel(models::LayoutItem item) {
    const platform::LifeWatch life = _life.watch();
    const std::optional<QString> id = item.buttonId();
    // With an id only the id counts, so a button of the same name with another id is not mistaken
    // for this one. The label decides only when there is no id.
    auto matching = [label = item.value()](std::optional<QString> wanted) {
        return [wanted, label](const models::LayoutItem& here) {
            return wanted ? here.buttonId() == wanted : here.value() == label;
        };
    };
    const auto matches = matching(id);
    int column = -1;
    for (int c = 0; c < _editor.mainSets().size() && column < 0; ++c)
        if (std::any_of(_editor.mainSets()[c].items.cbegin(), _editor.mainSets()[c].items.cend(), matches)) column = c;
    if (column < 0) co_return false;
    const QString channel = _editor.selectedChannelName();
    // For an id shared with Front desk and Hygiene the message ends "It stays on Front desk,
    // Hygiene."
    const QString message = id && _editor.sharedIds().contains(*id)
                                ? QStringLiteral("It is removed from ") + channel +
                                      QStringLiteral(" on every device. It stays on ") +
                                      _editor.sharedIds().value(*id).join(QStringLiteral(", ")) + QLatin1Char('.')
                                : QStringLiteral("It is removed from ") + channel +
                                      QStringLiteral(" on every device, and no other channel has it.");
    const QString label = item.value();
    const bool confirmed = co_await confirmRemove(label, message);
    if (!life.alive() || !confirmed || column >= _editor.mainSets().size()) co_return false;
    // The column may have changed while the dialog showed, and a fork meanwhile
    // renewed the ids of unshared buttons.
    QList<models::LayoutItem>& items = _editor.mainSets()[column].items;
    // currentId() turns the id from before the dialog into the one the button carries now; a
    // button without an id is again found by its label.
    const auto found = std::find_if(items.begin(), items.end(),
                                    matching(id ? std::optional<QString>(_editor.currentId(*id)) : std::nullopt));
    if (found == items.end()) co_return false;
    items.erase(found);
    _editor.scheduleMainPersist();
    _context.parking().maybeApply();
    co_return true;
}

// Without a message the general warning about all devices is shown. After a no, the parking's
// maybeApply() runs here; after a yes it is left to the caller, who still has its own change to
// make first.
QCoro::Task<bool> SharedButtonEditor::confirmRemove(QString label, std::optional<QString> message) {
    const platform::LifeWatch life = _life.watch();
    std::optional<bool> answer;
    {
        ReloadParking::DialogScope dialog = _context.parking().openDialog(false);
        const QString title = QStringLiteral("Delete \"") + label + QStringLiteral("\"?");
        const QString body =
            message.value_or(QStringLiteral("This applies to all devices on this account and cannot be undone."));
        const QString confirm = QStringLiteral("Delete");
        answer = co_await askConfirm(_host, title, body, confirm);
    }
    if (!life.alive()) co_return false;
    if (answer.value_or(false)) co_return true;
    _context.parking().maybeApply();
    co_return false;
}

}  // namespace corvane::screens::setup
