#include "screens/setup/buttons/quick_replies_editor.h"

#include "models/board/quick_reply_layout.h"
#include "models/board/quick_reply_set.h"
#include "screens/setup/shell/account_settings_queue.h"
#include "screens/setup/shell/label_dialog.h"
#include "screens/setup/shell/setup_texts.h"
#include "services/page/page_service.h"
#include "ui/theme/app_theme_scope.h"

#include <QHash>
#include <QPointer>
#include <algorithm>

namespace corvane::screens::setup {

namespace {
constexpr std::chrono::milliseconds kRepliesFailedNote{4000};

// The dialog may outlive the editor: the editor is looked up after the question.
// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<std::optional<bool>> classifyReplyOf(platform::LifeWatch life, QuickRepliesEditor* editor, QString label) {
    if (!life.alive()) co_return std::nullopt;
    const std::optional<bool> going = co_await editor->classifyReply(std::move(label));
    co_return going;
}
}  // namespace

QStringList mergedReplies(const QStringList& base, const QStringList& mine, const QStringList& theirs) {
    // Equal replies are told apart by how many there are, not by their places: a copy
    // removed on either side stays removed, one added on either side stays added.
    const auto countsOf = [](const QStringList& replies) {
        QHash<QString, int> counts;
        for (const QString& reply : replies) ++counts[reply];
        return counts;
    };
    const QHash<QString, int> before = countsOf(base);
    const QHash<QString, int> edited = countsOf(mine);
    // The other writer's list, less the copies removed here (the last ones of their words).
    QHash<QString, int> dropped;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        dropped[it.key()] = std::max(0, it.value() - edited.value(it.key()));
    QStringList out;
    for (auto it = theirs.crbegin(); it != theirs.crend(); ++it) {
        if (int& drop = dropped[*it]; drop > 0)
            --drop;
        else
            out.prepend(*it);
    }
    // Then the copies added here, in their order here.
    QHash<QString, int> added;
    for (auto it = edited.cbegin(); it != edited.cend(); ++it)
        added[it.key()] = std::max(0, it.value() - before.value(it.key()));
    QHash<QString, int> passed;
    for (const QString& reply : mine)
        if (++passed[reply] > edited.value(reply) - added.value(reply)) out << reply;
    return out;
}

QStringList cleanedReplies(const QStringList& replies) {
    QStringList out;
    for (const QString& reply : replies)
        if (const QString trimmed = reply.trimmed(); !trimmed.isEmpty()) out << trimmed;
    return out;
}

QString quickRepliesFooter(qsizetype count) {
    return count <= 6 ? QStringLiteral(
                            "Add as many as you need. The buttons resize to fit each screen, and about 6 fit "
                            "a small tablet held upright without scrolling.")
                      : QStringLiteral(
                            "The buttons resize to fit each screen. Past about 6 a small tablet held upright "
                            "scrolls to reach the last ones; bigger screens show them all.");
}

QuickRepliesEditor::QuickRepliesEditor(SetupContext& context, QWidget* dialogHost, Confirm confirm, QObject* parent)
    : QObject(parent), _context(context), _host(dialogHost), _confirm(std::move(confirm)) {
    _loop = new SaveLoop([this](services::ActionPass action) { return _pass(std::move(action)); },
                         {.passAgainAfterFailure = true}, this);
    _loop->setPassFromCopy([this] { return _copyPass(); });
    _loop->setWhat(QStringLiteral("Quick replies"));
    _loop->setEnabled(false);  // until the account's replies were read
    _context.addLoop(_loop);
    connect(_loop, &SaveLoop::runningChanged, this, &QuickRepliesEditor::changed);
    connect(&_context.accountSettings(), &AccountSettingsQueue::changed, this, &QuickRepliesEditor::_onAccountSettings);
    connect(_loop, &SaveLoop::runEnded, this, [this](bool ok) {
        if (!ok)
            _context.note(QStringLiteral("Quick replies were not saved. The other screens still have the old buttons; "
                                         "change one again when the connection is back."),
                          kRepliesFailedNote, true);
    });
}

QuickRepliesEditor::~QuickRepliesEditor() { _life.end(); }

bool QuickRepliesEditor::meansGoing(const QString& reply) const {
    return models::QuickReplySet(_replies, _goingOverrides).meansGoing(reply);
}

QCoro::Task<void> QuickRepliesEditor::load(std::optional<int> since) {
    const platform::LifeWatch life = _life.watch();
    const int mark = since.value_or(_loop->generation());
    if (_state == SectionState::error) {
        _state = SectionState::loading;
        emit changed();
    }
    const std::optional<models::QuickReplySet> set =
        co_await _context.pageService().settingsLayouts().quickReplySetChecked();
    if (!life.alive()) co_return;
    if (!set) {
        // Not read: showing defaults here would let the first edit write them over the account's replies.
        if (!_loaded) {
            _state = SectionState::error;
            _loop->setEnabled(false);
        }
        emit changed();
        co_return;
    }
    QStringList read;
    if (!set->replies().isEmpty())
        read = set->replies();
    else if (!set->customized())
        read = models::defaultQuickRepliesFor(ui::AppThemeLookup::of(_host).pack());
    if (_loaded && (_loop->generation() != mark || !_loop->isQuiet() || !_loop->lastRunOk())) {
        // Edits not written yet, or made since: they stay, and are written after what
        // was read; on top of it when another writer (a starter) changed the replies.
        if (read != _repliesBase) {
            _replies = mergedReplies(_repliesBase, _replies, read);
            QMap<QString, bool> overrides = set->goingOverrides();
            for (auto it = _goingOverrides.cbegin(); it != _goingOverrides.cend(); ++it)
                overrides.insert(it.key(), it.value());
            _goingOverrides = overrides;
            _repliesRead.unite(set->read());
            emit changed();
        }
        _repliesBase = read;
        _loop->schedule();
        co_return;
    }
    _goingOverrides = set->goingOverrides();
    _repliesRead = set->read();
    _replies = read;
    _repliesBase = read;
    _loaded = true;
    _state = SectionState::ready;
    _loop->setEnabled(true);
    emit changed();
}

void QuickRepliesEditor::setReplies(const QStringList& replies) {
    _replies = replies;
    emit changed();
    _loop->schedule();
}

QCoro::Task<void> QuickRepliesEditor::remove(int index) {
    const platform::LifeWatch life = _life.watch();
    if (index < 0 || index >= _replies.size() || !_confirm) co_return;
    const std::optional<QString> message =
        _replies.size() == 1
            ? std::optional<QString>(QStringLiteral(
                  "This is the last reply. Signals will show Acknowledge instead of reply buttons, on every device on "
                  "this account. Add a reply again to bring them back."))
            : std::nullopt;
    const QString label = _replies[index];
    const int copy = _copyAt(index);
    const bool confirmed = co_await _confirm(label, message);
    if (!life.alive() || !confirmed) co_return;
    // The list may have been read again under the dialog: the reply is found by its words
    // and which copy of them it is.
    const int at = _indexOfCopy(label, copy);
    if (at < 0) co_return;
    QStringList next = _replies;
    next.removeAt(at);
    setReplies(next);
}

void QuickRepliesEditor::move(int from, int to) {
    if (from < 0 || from >= _replies.size() || to < 0 || to >= _replies.size() || from == to) return;
    QStringList next = _replies;
    next.move(from, to);
    setReplies(next);
}

QCoro::Task<void> QuickRepliesEditor::openDialog(std::optional<int> index) {
    const platform::LifeWatch life = _life.watch();
    const bool existing = index && *index >= 0 && *index < _replies.size();
    if (!existing && _replies.size() >= kQuickReplyCap) co_return;
    const std::optional<QString> before = existing ? std::optional<QString>(_replies[*index]) : std::nullopt;
    const int copy = existing ? _copyAt(*index) : 0;
    const std::optional<bool> override = before && _goingOverrides.contains(*before)
                                             ? std::optional<bool>(_goingOverrides.value(*before))
                                             : std::nullopt;
    LabelDialogInputs inputs = quickReplyInputs(existing ? index : std::nullopt, _replies, override);
    if (_context.replyIntents())
        inputs.classify = [life, this](QString text) { return classifyReplyOf(life, this, std::move(text)); };
    const std::optional<LabelDialogResult> result = co_await askLabel(_host, inputs);
    if (!life.alive() || !result) co_return;
    QMap<QString, bool> overrides;
    for (auto it = _goingOverrides.cbegin(); it != _goingOverrides.cend(); ++it)
        if (!before || it.key() != *before) overrides.insert(it.key(), it.value());
    if (result->meaningOverride) overrides.insert(result->label, *result->meaningOverride);
    _goingOverrides = overrides;
    if (_repliesClassified.remove(result->label)) _repliesRead.insert(result->label);
    // The list may have been read again under the dialog: the reply is found by its
    // words and which copy of them it is; one gone meanwhile comes back in its new words
    // at the end.
    const int at = before ? _indexOfCopy(*before, copy) : -1;
    QStringList next = _replies;
    if (at >= 0)
        next[at] = result->label;
    else
        next << result->label;
    setReplies(next);
}

int QuickRepliesEditor::_copyAt(int index) const {
    int copy = 0;
    for (int i = 0; i < index && i < _replies.size(); ++i)
        if (_replies[i] == _replies[index]) ++copy;
    return copy;
}

int QuickRepliesEditor::_indexOfCopy(const QString& reply, int copy) const {
    for (int i = 0; i < _replies.size(); ++i)
        if (_replies[i] == reply && copy-- == 0) return i;
    return -1;
}

QCoro::Task<std::optional<bool>> QuickRepliesEditor::classifyReply(QString label) {
    const platform::LifeWatch life = _life.watch();
    const QString asked = label;
    const services::ReplyReading reading = co_await readReplyMeaning(_context.replyIntents(), std::move(label));
    if (life.alive() && reading.ok) _repliesClassified.insert(asked);
    const std::optional<bool> going = reading.going;
    co_return going;
}

namespace {
// The pass on a copy of the replies: it needs nothing of the screen.
QCoro::Task<SaveLoop::PassResult> writeReplies(QPointer<services::SignalRPageService> service,
                                               services::ActionPass action, QStringList cleaned,
                                               QMap<QString, bool> overrides, QSet<QString> read) {
    // The page service goes with the session (a sign-out, a quit): then nothing is written.
    if (!service) co_return SaveLoop::PassResult::failed;
    const bool ok = co_await service->settingsLayouts().saveQuickReplies(std::move(action), cleaned, overrides, read);
    co_return ok ? SaveLoop::PassResult::written : SaveLoop::PassResult::failed;
}
}  // namespace

SaveLoop::Pass QuickRepliesEditor::_copyPass() const {
    const QStringList cleaned = cleanedReplies(_replies);
    QMap<QString, bool> overrides;
    for (auto it = _goingOverrides.cbegin(); it != _goingOverrides.cend(); ++it)
        if (cleaned.contains(it.key())) overrides.insert(it.key(), it.value());
    QSet<QString> read;
    for (const QString& reply : std::as_const(_repliesRead))
        if (cleaned.contains(reply)) read.insert(reply);
    return [service = QPointer<services::SignalRPageService>(&_context.pageService()), cleaned, overrides,
            read](services::ActionPass action) {
        return writeReplies(service, std::move(action), cleaned, overrides, read);
    };
}

QCoro::Task<SaveLoop::PassResult> QuickRepliesEditor::_pass(services::ActionPass action) {
    const platform::LifeWatch life = _life.watch();
    const int generation = _loop->generation();
    const QStringList cleaned = cleanedReplies(_replies);
    const SaveLoop::Pass pass = _copyPass();
    const SaveLoop::PassResult result = co_await pass(std::move(action));
    const bool ok = result == SaveLoop::PassResult::written;
    if (!life.alive()) co_return result;
    if (ok) _repliesBase = cleaned;
    // The cleaned form replaces the list only when nothing was edited meanwhile:
    // a newer edit must not vanish from the screen.
    if (ok && _loop->generation() == generation && _replies != cleaned) {
        _replies = cleaned;
        emit changed();
    }
    co_return result;
}

void QuickRepliesEditor::setOfferReplies(std::optional<bool> offer) {
    _offerReplies = offer;
    emit changed();
}

SectionState QuickRepliesEditor::offerRepliesState() const { return _context.accountSettings().state(); }

void QuickRepliesEditor::saveOfferReplies(bool value) {
    if (!_offerReplies) return;
    setOfferReplies(value);
    _context.accountSettings().change(
        {[value](const models::AccountSettings& read) { return read.copyWith({.offerReplies = value}); }, kSwitchFailed,
         onOff(QStringLiteral("Offer reply buttons"), value)});
}

void QuickRepliesEditor::_onAccountSettings() {
    const AccountSettingsQueue& queue = _context.accountSettings();
    if (!queue.quiet()) return;
    if (queue.known())
        setOfferReplies(queue.known()->offerReplies() != false);
    else
        emit changed();
}

}  // namespace corvane::screens::setup
