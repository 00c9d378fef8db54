/*
 * Puts a starter set of buttons on the selected channel's board, from a built-in set or a reviewed
 * draft. An apply captures the tab's state, reads the board afresh, merges, asks for confirmation,
 * writes, then reads back and refreshes the other tabs before leaving a note. Each wait can
 * outlast the setup screen, so the life watch is checked before the tab is touched again. Writes
 * that follow the confirmation are still finished when the screen has gone. Edits to the lists and
 * reloads are held back for the whole run by scope objects.
 */
#include "screens/setup/start/start_apply.h"

#include "screens/setup/shell/setup_dialogs.h"
#include "screens/setup/start/draft_review_dialog.h"
#include "screens/setup/start/start_tab.h"
#include "screens/setup/start/starter_copy.h"
#include "services/page/page_ops.h"
#include "services/page/page_service.h"
#include "services/starters/starter_applier.h"
#include "ui/theme/app_theme_scope.h"

#include <QPointer>
#include <QScopeGuard>

#include <functional>

namespace corvane::screens::setup {

namespace {

// Replace mode does not bring nothingToAdd here, since apply() treats that case as an unchanged
// board and goes on; the text for it is seen when adding.
QString refusalNote(models::StarterMergeRefusal refusal) {
    switch (refusal) {
        case models::StarterMergeRefusal::wrongShape:
            return QStringLiteral("Your buttons are set up differently. Add these by hand in the editor above.");
        case models::StarterMergeRefusal::tooFull:
            return QStringLiteral(
                "Your columns are already full, so adding these would push buttons off the screen "
                "on a tablet. Choose Replace instead to swap them out.");
        case models::StarterMergeRefusal::nothingToAdd: return QStringLiteral("You already have all of these buttons.");
    }
    return {};
}

// Why the board as read now may not take the starter, or none.
std::optional<QString> boardRefusal(const std::optional<models::Layout>& board, const QString& loadedId,
                                    const std::optional<models::Layout>& emergency) {
    // This check comes first because the ones below read the board. The next compares layout ids:
    // if "A" was loaded and the channel now has "B", the user would be confirming against buttons
    // they have not seen. Without an emergency layout the last check is skipped.
    if (!board) return QStringLiteral("Could not read your buttons. Check the connection and try again.");
    if (board->layoutId() != loadedId)
        return QStringLiteral("Your buttons changed on another device. Close Setup and open it again.");
    if (emergency && board->layoutId() == emergency->layoutId())
        return QStringLiteral(
            "These buttons share a layout with your emergency buttons, so they were not changed. "
            "Edit them by hand in the editor above.");
    return std::nullopt;
}

// What an apply learned, gathered so the note can be chosen in one place. `unchanged` marks a
// replace whose buttons were already in place, and `landed` is compared with `added` to notice a
// partial save.
struct StarterOutcome {
    bool readBack = false;
    bool unchanged = false;
    bool add = false;
    bool extrasFailed = false;
    int landed = 0;
    int added = 0;
    QString label;
};

struct StarterNote {
    QString text;
    bool failure = false;
};

StarterNote starterNoteOf(const QString& text, bool failure = false) { return {text, failure}; }

// The note an apply ends with.
StarterNote starterResultNote(const StarterOutcome& o) {
    // Tested first, because without a read-back nothing can be said about which buttons landed.
    if (!o.readBack)
        return starterNoteOf(
            QStringLiteral("The buttons were written, but could not be read back, so they are not shown here. Check "
                           "the connection, then press Retry on the Buttons tab.") +
                (o.extrasFailed
                     ? QStringLiteral(" The room states, lists, quick replies or floor plan did not all save "
                                      "either.")
                     : QString()),
            true);
    // With 6 buttons added and 4 found on the board, this reports a partial save. An unchanged
    // board is exempt, as no buttons were written.
    if (!o.unchanged && o.landed < o.added)
        return starterNoteOf(
            QStringLiteral("Some buttons did not save. Another device may have been editing at the same time. Try "
                           "again."),
            true);
    // Adding writes buttons and no extras, so it is answered before the extras are considered.
    if (o.add) return starterNoteOf(QStringLiteral("Added %1.").arg(buttonCountText(o.added)));
    if (o.extrasFailed)
        return starterNoteOf(
            QStringLiteral("Your buttons are now the ") + o.label +
                QStringLiteral(" set, but the room states, lists, quick replies or floor plan did not all save. "
                               "Press it again to retry."),
            true);
    return starterNoteOf(QStringLiteral("This account is now set up as a ") + o.label +
                         QStringLiteral(": buttons, room states, lists, quick replies and a new floor plan."));
}

}  // namespace

StarterApply::StarterApply(SetupContext& context, StartTab& tab) : QObject(&tab), _context(context), _tab(tab) {}

// Ends the life that suspended coroutines watch, so they stop before using this object or its tab.
StarterApply::~StarterApply() { _life.end(); }

// Each host callback may be unset, so it is tested before the call; a missing one counts as no
// layout, no channels or no selection.
QStringList StarterApply::alsoAffects() const {
    return starterAlsoAffects(_tab.host().mainLayout ? _tab.host().mainLayout() : std::nullopt,
                              _tab.host().boardChannels ? _tab.host().boardChannels() : QList<models::ChannelItem>{},
                              _tab.host().selectedChannelId ? _tab.host().selectedChannelId() : std::nullopt);
}

QCoro::Task<void> StarterApply::offerDraft(models::StarterSet set) {
    const platform::LifeWatch life = _life.watch();
    bool use = false;
    {
        // The scope closes before apply() starts, as apply() opens its own. The life check stands
        // inside it so that nothing of this object is used after the wait if the screen has gone.
        ReloadParking::DialogScope dialog = _context.parking().openDialog();
        use = co_await askUseDraft(&_tab, set);
        if (!life.alive()) co_return;
    }
    if (!use) co_return;
    // Accepting the draft is not the final word: apply() still checks the board and asks for its
    // own confirmation.
    co_await apply(set.kind(), set);
}

QCoro::Task<void> StarterApply::apply(models::StarterKind kind, std::optional<models::StarterSet> drafted) {
    // Turns away a second apply before any state is captured. Past this point a loaded main layout
    // and a selected channel are required, as both are dereferenced below.
    if (!_tab.idle()) co_return;
    const models::StarterSet set = drafted ? *drafted : models::starterSetFor(kind);
    // A draft always replaces, whatever mode the tab shows; the tab's mode counts for built-in
    // sets only.
    const models::StarterMode mode = drafted ? models::StarterMode::replace : _tab.starterMode();
    const QStringList affected = alsoAffects();
    const QString label = models::StarterKindInfo::label(kind);
    // These values are captured before the first wait, because the user can switch channels or
    // another device can change the board while this is suspended. Later steps compare against
    // them.
    const QString loadedId = _tab.host().mainLayout()->layoutId();
    const QString channelId = *_tab.host().selectedChannelId();
    const std::optional<models::Layout> emergency = _tab.host().emergencyLayout();
    const platform::LifeWatch life = _life.watch();
    services::SignalRPageService& page = _context.pageService();
    const QPointer<StartTab> tab(&_tab);
    // The state of the section edits at the start. It is used at the end to tell which edits were
    // made during the apply.
    const SectionEdits since = _tab.host().sectionEdits ? _tab.host().sectionEdits() : SectionEdits{};
    _tab.setApplyingStarter(true);
    // Scope objects are undone in reverse order: parked reloads are let go first, then the held
    // section edits, and this flag is cleared last. Keep the declarations in this order. The guard
    // uses a pointer that turns null, since the tab may be gone by then.
    const auto scope = qScopeGuard([tab] {
        if (tab) tab->setApplyingStarter(false);
    });
    // The lists' edits made meanwhile wait, then go on top of what the starter wrote
    // (released before the apply counts as ended, so a leaving setup waits for them).
    const std::function<void(bool)> hold = _tab.host().holdSections;
    if (hold) hold(true);
    // The callback is captured by copy, so the release does not have to reach the host through the
    // tab.
    const auto release = qScopeGuard([hold] {
        if (hold) hold(false);
    });
    // Reloads asked for meanwhile wait until the apply ends: an older read landing
    // after the read-back would put the old buttons back for the next edit to write.
    const ReloadParking::DialogScope holdReloads = _context.parking().openDialog();

    const bool boardSettled = co_await _tab.whenBoardSettled();
    // Setup gone meanwhile: nothing was confirmed, nothing is written.
    if (!boardSettled || !life.alive()) co_return;
    // Read once the tab's own board work has settled, so the merge starts from what the account
    // holds now and not from the copy loaded earlier.
    const std::optional<models::Layout> board = co_await page.layouts().layoutForChannel(channelId);
    if (!life.alive()) co_return;
    if (const std::optional<QString> refusal = boardRefusal(board, loadedId, emergency)) {
        _tab.note(*refusal, true);
        co_return;
    }
    const models::StarterMerge merge = models::mergeStarter(mode, set, *board);
    // A replace that finds its buttons already in place is no refusal: the button write is
    // skipped, but the extras are still written. This is what makes pressing again useful after
    // the extras failed the first time.
    const bool unchanged =
        mode == models::StarterMode::replace && merge.refusal == models::StarterMergeRefusal::nothingToAdd;
    // The other refusals end here with an ordinary note, not marked as a failure, since nothing
    // was attempted.
    if (merge.refusal && !unchanged) {
        _tab.note(refusalNote(*merge.refusal));
        co_return;
    }

    const models::ThemePack currentPack = ui::AppThemeLookup::of(&_tab).pack();
    // Only a replace may switch the theme. The switch is worked out before the dialog so that the
    // confirmation text can announce it.
    const std::optional<models::ThemePack> themeTo =
        mode == models::StarterMode::replace ? starterThemeSwitch(currentPack, kind) : std::nullopt;
    const bool add = mode == models::StarterMode::add;
    const QString title = add ? QStringLiteral("Add the ") + label + QStringLiteral(" buttons?")
                              : QStringLiteral("Replace your buttons with ") + label + QStringLiteral("?");
    std::optional<bool> confirmed;
    {
        ReloadParking::DialogScope dialog = _context.parking().openDialog();
        confirmed = co_await askConfirm(&_tab, title, starterConfirmCopy(set, merge, mode, affected, themeTo),
                                        add ? QStringLiteral("Add buttons") : QStringLiteral("Replace buttons"));
        if (!life.alive()) co_return;
    }
    // A dialog closed without an answer gives no value and counts as a refusal, so only an
    // explicit yes reaches the writes below.
    if (!confirmed.value_or(false)) co_return;

    // The user's action from the confirmation: what the account keeps is written
    // whether setup stays or not, and named once when it is not taken.
    services::UserAction counted = page.userActions().start(QStringLiteral("Starter set ") + label);
    // The page service can go away during the button write, so it is watched separately before it
    // is used for the extras.
    const QPointer<services::SignalRPageService> session(&page);
    if (!unchanged) {
        const QString layoutId = board->layoutId();
        const QList<models::LayoutItemSet> sets = merge.itemSets;
        const bool written = co_await page.layouts().replaceLayoutItemSets(counted.pass(), layoutId, sets);
        if (!written) {
            // Recorded before the life check, so a refused write is accounted for even when setup
            // has closed.
            counted.giveUp(services::GiveUpReason::refused);
            if (!life.alive()) co_return;
            // The write may have landed all the same: the board is read again.
            if (_tab.host().reloadMain && _tab.host().selectedChannelId &&
                _tab.host().selectedChannelId() == channelId) {
                // The callback is copied to a local so that it stays alive until its task
                // finishes, even if the host's own copy is changed meanwhile. The same is done for
                // the reloads further down.
                const auto reload = _tab.host().reloadMain;
                co_await reload();
                if (!life.alive()) co_return;
            }
            _tab.note(QStringLiteral("Could not change the buttons. Check the connection and try again."), true);
            co_return;
        }
    }
    // What goes beside the buttons is written whether setup stays or not: the action ends
    // with its last write.
    bool extrasFailed = false;
    // Extras belong to a replace. If the service has gone they cannot be written, which counts as
    // failed and not as skipped.
    if (!add && session) {
        services::SettingsOps ops = services::settingsOpsOf(*session, counted.pass());
        extrasFailed = co_await services::applyStarterExtras(std::move(ops), set);
    } else if (!add) {
        extrasFailed = true;
    }
    if (extrasFailed) {
        // The action is renamed before it is given up, so the report names the settings as what
        // was lost and not the whole starter set.
        counted.retell(QStringLiteral("Starter set ") + label +
                       QStringLiteral(": its settings beside the buttons not written"));
        counted.giveUp(services::GiveUpReason::refused);
    }
    // Both writes share this one action, so it is let go only here, after the last of them and
    // ahead of the read-back.
    counted.release();
    if (!life.alive()) co_return;
    const std::optional<models::Layout> after = co_await page.layouts().layoutForChannel(channelId);
    if (!life.alive()) co_return;
    // Another channel chosen meanwhile loads its own board; this one is not shown.
    const bool stillSelected = _tab.host().selectedChannelId && _tab.host().selectedChannelId() == channelId;
    bool readBack = after.has_value();
    // Hands the fresh board straight to the tab, so what is shown and edited next is what was read
    // back.
    if (after && stillSelected && _tab.host().adoptMain) _tab.host().adoptMain(*after);
    if (!after && stillSelected && _tab.host().reloadMain) {
        // The board is read again, so the next edit never writes the old buttons back.
        const auto reload = _tab.host().reloadMain;
        co_await reload();
        if (!life.alive()) co_return;
        // After a failed read-back, the reload counts as success only if the host now has a layout
        // with the written board's id. An absent layout or a different one leaves it false.
        readBack = _tab.host().mainLayout && _tab.host().mainLayout() &&
                   _tab.host().mainLayout()->layoutId() == board->layoutId();
    }

    if (!add) {
        if (themeTo) {
            // Without a theme scope above the tab the switch is skipped, yet the sound pack is
            // still read again.
            if (ui::AppThemeScope* theme = ui::AppThemeScope::maybeOf(&_tab)) theme->setPack()(*themeTo);
            if (_tab.host().reloadSoundPack) {
                const auto reload = _tab.host().reloadSoundPack;
                co_await reload();
                if (!life.alive()) co_return;
            }
        }
        // The other tabs' room states, lists and replies are the starter's now.
        if (_tab.host().reloadExtras) {
            const auto reload = _tab.host().reloadExtras;
            // The starting snapshot goes along, so the reload can tell edits made during the apply
            // from older ones.
            co_await reload(since);
            if (!life.alive()) co_return;
        }
    }

    // Adding leaves the sections alone, so there is nothing to say about kept edits. Otherwise the
    // snapshot is compared with the state now.
    const QString kept =
        add || !_tab.host().sectionEdits ? QString() : editsKeptLine(since, _tab.host().sectionEdits());
    // Without a direct read-back there is no board to count on, so the full number is assumed.
    // That keeps the partial-save note quiet when the reload succeeded, and a failed reload is
    // reported first anyway.
    const int landed = after ? starterLandedCount(*after, set) : merge.added;
    const StarterNote result = starterResultNote({.readBack = readBack,
                                                  .unchanged = unchanged,
                                                  .add = add,
                                                  .extrasFailed = extrasFailed,
                                                  .landed = landed,
                                                  .added = merge.added,
                                                  .label = label});
    // The kept-edits line is appended to whichever note was chosen, failures included, and is
    // empty when it does not apply.
    _tab.note(result.text + kept, result.failure);
}

}  // namespace corvane::screens::setup
