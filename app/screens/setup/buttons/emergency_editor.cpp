/*
 * Holds the emergency buttons being edited and moves them between the layout service and the
 * screen. A load fills the list from the first item set of the layout; each edit changes the list,
 * signals it and schedules the save loop, whose pass writes a copy of the sets. Reloads and edits
 * are kept apart by the context's parking: a reload that arrives during a save, a load or a dialog
 * is parked, and the places where such a hold ends ask the parking to apply it.
 */
#include "screens/setup/buttons/emergency_editor.h"

#include "platform/unawaited_task.h"
#include "screens/setup/shell/label_dialog.h"
#include "services/page/page_service.h"

#include <QPointer>

namespace corvane::screens::setup {

namespace {
constexpr std::chrono::milliseconds kEmergencySaveFailedNote{3000};
}  // namespace

models::LayoutItemSet defaultEmergencySet() {
    return models::LayoutItemSet(QStringLiteral("Messages"), 12, QStringLiteral("white"), QStringLiteral("red"),
                                 QStringLiteral("immediate"), {});
}

// Numbers the items by their place in the list, since edits leave the old sort orders behind.
// Removing the first of three leaves 1 and 2, and an added button then gets 2 as well; here they
// become 0, 1, 2. Only the first set takes the items, and further sets are passed on as they were.
QList<models::LayoutItemSet> emergencySetsToWrite(const models::Layout& board, const QList<models::LayoutItem>& items) {
    QList<models::LayoutItem> numbered;
    for (int i = 0; i < items.size(); ++i)
        numbered << models::LayoutItem(items[i].value(), i, items[i].sound(), items[i].tag());
    QList<models::LayoutItemSet> sets = board.itemSets();
    if (sets.isEmpty())
        sets << defaultEmergencySet().withItems(numbered);
    else
        sets[0] = sets[0].withItems(numbered);
    return sets;
}

EmergencyEditor::EmergencyEditor(SetupContext& context, QWidget* dialogHost, Confirm confirm, QObject* parent)
    : QObject(parent), _context(context), _host(dialogHost), _confirm(std::move(confirm)) {
    // Every change made during a write is carried by the next pass, also after a failed one.
    _loop = new SaveLoop([this](services::ActionPass action) { return _copyPass()(std::move(action)); },
                         {.passAgainAfterFailure = true}, this);
    _loop->setPassFromCopy([this] { return _copyPass(); });
    _loop->setWhat(QStringLiteral("Emergency buttons"));
    _context.addLoop(_loop);
    connect(_loop, &SaveLoop::runningChanged, this, &EmergencyEditor::changed);
    connect(_loop, &SaveLoop::runEnded, this, [this](bool ok) {
        if (!ok)
            _context.note(QStringLiteral("Could not save emergency buttons. Check your connection."),
                          kEmergencySaveFailedNote, true);
        // The end of a run, failed or not, can be what a parked reload was waiting for.
        _context.parking().maybeApply();
    });
    QPointer<EmergencyEditor> self(this);
    // The first function answers whether the reload must wait, the second starts it. Both hold a
    // guarded pointer, because the parking belongs to the context and not to this editor.
    _reload = _context.parking().add([self] { return !self || !self->_loop->isQuiet() || self->_loading; },
                                     [self] {
                                         if (self)
                                             platform::startUnawaited(self->load(true),
                                                                      QStringLiteral("emergency editor: load"));
                                     });
}

EmergencyEditor::~EmergencyEditor() { _life.end(); }

SectionState EmergencyEditor::state() const {
    if (_loading) return SectionState::loading;
    // A layout without an id is an error too: there would be nothing to address a write to.
    if (!_layout || _layout->layoutId().isEmpty()) return SectionState::error;
    return SectionState::ready;
}

void EmergencyEditor::onLayoutChanged(const QString& layoutId) {
    // With no layout loaded there is no id to compare, so a change to any layout parks the reload.
    if (!_layout || _layout->layoutId() == layoutId) _context.parking().park(_reload);
}

QCoro::Task<void> EmergencyEditor::load(bool isRefresh) {
    const platform::LifeWatch life = _life.watch();
    if (!isRefresh && !_loading) {
        _loading = true;
        emit changed();
    }
    // Remembered before the read, so that a loop that moved on meanwhile can be told afterwards,
    // even if it is quiet again by then.
    const int generation = _loop->generation();
    const services::LayoutRead read = co_await _context.pageService().layouts().emergencyLayoutChecked();
    if (!life.alive()) co_return;
    // A refresh that could not read keeps what is shown.
    if (isRefresh && !read.reached) co_return;
    const bool applies =
        !isRefresh || (!_context.parking().dialogOpen() && _loop->isQuiet() && _loop->generation() == generation);
    if (!applies) {
        // The read may be older than the edits, so it is dropped and a new one parked, which gets
        // its chance at once.
        _context.parking().park(_reload);
        _context.parking().maybeApply();
        co_return;
    }
    _layout = read.layout;
    // When the read brought no layout or no sets, the list stays empty.
    _items.clear();
    if (_layout && !_layout->itemSets().isEmpty()) _items = _layout->itemSets().constFirst().items();
    _loading = false;
    emit changed();
    // _loading is cleared by now; while it was set, it held back a reload parked during this load.
    if (!isRefresh) _context.parking().maybeApply();
}

void EmergencyEditor::schedule() {
    emit changed();
    _loop->schedule();
}

void EmergencyEditor::add(const QString& label) {
    if (state() != SectionState::ready) return;
    _items.append(models::LayoutItem(label, _items.size()));
    schedule();
}

void EmergencyEditor::rename(int index, const QString& label) {
    if (state() != SectionState::ready || index < 0 || index >= _items.size()) return;
    const models::LayoutItem& old = _items[index];
    // The item is built anew, so its order, sound and tag are carried over by hand.
    _items[index] = models::LayoutItem(label, old.sortOrder(), old.sound(), old.tag());
    schedule();
}

void EmergencyEditor::reorder(int from, int to) {
    if (state() != SectionState::ready || from < 0 || from >= _items.size() || to < 0 || to >= _items.size() ||
        from == to)
        return;
    // The target is the final index: moving 0 to 2 in A, B, C gives B, C, A.
    _items.move(from, to);
    schedule();
}

QCoro::Task<void> EmergencyEditor::remove(int index) {
    const platform::LifeWatch life = _life.watch();
    if (index < 0 || index >= _items.size() || !_confirm) co_return;
    const QString label = _items[index].value();
    const bool confirmed = co_await _confirm(label);
    // The list may have become shorter while the question was open, so the upper bound is tested
    // again.
    if (!life.alive() || !confirmed || index >= _items.size()) co_return;
    _items.removeAt(index);
    schedule();
}

QCoro::Task<void> EmergencyEditor::openDialog(std::optional<int> index) {
    const platform::LifeWatch life = _life.watch();
    if (state() != SectionState::ready) co_return;
    // An index outside the list counts as none, and the dialog then adds a button.
    const bool existing = index && *index >= 0 && *index < _items.size();
    const std::optional<QString> before = existing ? std::optional<QString>(_items[*index].value()) : std::nullopt;
    std::optional<LabelDialogResult> result;
    {
        // The scope ends with this block, so the parking no longer counts the dialog as open when
        // maybeApply is called below.
        ReloadParking::DialogScope dialog = _context.parking().openDialog(false);
        const LabelDialogInputs inputs = emergencyButtonInputs(before);
        result = co_await askLabel(_host, inputs);
    }
    if (!life.alive()) co_return;
    if (result) {
        // An edit is handed to the save loop before the parking is asked, so that a pending save
        // can hold the reload back. An unchanged label schedules nothing.
        if (!existing)
            add(result->label);
        else if (*index < _items.size() && _items[*index].value() != result->label)
            rename(*index, result->label);
    }
    _context.parking().maybeApply();
}

namespace {
// The pass on a copy of the buttons: it needs nothing of the screen.
QCoro::Task<SaveLoop::PassResult> writeEmergency(QPointer<services::SignalRPageService> service,
                                                 services::ActionPass action, QString id,
                                                 QList<models::LayoutItemSet> sets) {
    // The page service goes with the session (a sign-out, a quit): then nothing is written.
    if (!service) co_return SaveLoop::PassResult::failed;
    // No layout was loaded when the copy was made, which is not a failure.
    if (id.isEmpty()) co_return SaveLoop::PassResult::nothingToWrite;
    const bool ok = co_await service->layouts().replaceLayoutItemSets(std::move(action), id, sets);
    co_return ok ? SaveLoop::PassResult::written : SaveLoop::PassResult::failed;
}
}  // namespace

// Copies the id and the sets at the moment of the call, so later edits are not in this pass. The
// returned lambda may be destroyed while the write still runs: writeEmergency is the coroutine and
// has its own copies of the arguments.
SaveLoop::Pass EmergencyEditor::_copyPass() const {
    const QString id = _layout ? _layout->layoutId() : QString();
    const QList<models::LayoutItemSet> sets =
        id.isEmpty() ? QList<models::LayoutItemSet>() : emergencySetsToWrite(*_layout, _items);
    return [service = QPointer<services::SignalRPageService>(&_context.pageService()), id,
            sets](services::ActionPass action) { return writeEmergency(service, std::move(action), id, sets); };
}

}  // namespace corvane::screens::setup
