#pragma once

// The account's quick replies as setup edits them, and the account's "offer
// reply buttons" setting. Reply saves go through one coalescing loop, so an
// older list never lands after a newer one; a pass puts the cleaned list on
// screen only when nothing was edited since it began.

#include "platform/life_token.h"
#include "screens/setup/shell/save_loop.h"
#include "screens/setup/shell/setup_context.h"

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

namespace corvane::screens::setup {

// At most this many replies can be added here.
inline constexpr int kQuickReplyCap = 50;

// The user's edits (from `base` to `mine`) laid over `theirs`: equal replies are counted,
// so a copy removed or added on either side stays so.
QStringList mergedReplies(const QStringList& base, const QStringList& mine, const QStringList& theirs);
// The replies as written: trimmed, blank ones dropped, repeats kept.
QStringList cleanedReplies(const QStringList& replies);
// The footer line under the list, by the number of replies.
QString quickRepliesFooter(qsizetype count);

class QuickRepliesEditor final : public QObject {
    Q_OBJECT

public:
    using Confirm = std::function<QCoro::Task<bool>(QString label, std::optional<QString> message)>;

    QuickRepliesEditor(SetupContext& context, QWidget* dialogHost, Confirm confirm, QObject* parent = nullptr);
    ~QuickRepliesEditor() override;

    const QStringList& replies() const { return _replies; }
    const QMap<QString, bool>& goingOverrides() const { return _goingOverrides; }
    const QSet<QString>& repliesRead() const { return _repliesRead; }
    bool loaded() const { return _loaded; }
    SectionState state() const { return _state; }
    SaveLoop& loop() const { return *_loop; }
    bool meansGoing(const QString& reply) const;

    // Reads the account's replies. Once loaded, a list edited since its save
    // count was `since` (by default: since the read began), or whose save is
    // under way or failed, keeps what the user made (laid over the read when
    // another writer changed the replies meanwhile) and writes it once more.
    QCoro::Task<void> load(std::optional<int> since = std::nullopt);
    // Replaces the list and saves it.
    void setReplies(const QStringList& replies);
    QCoro::Task<void> remove(int index);
    void move(int from, int to);
    QCoro::Task<void> openDialog(std::optional<int> index);
    // The dialog's classifier: the account service's reading of a reply's words;
    // one it settled is marked read when the dialog's result keeps that label.
    QCoro::Task<std::optional<bool>> classifyReply(QString label);
    // Replies the account service read during this visit, not yet saved with their mark.
    const QSet<QString>& repliesClassified() const { return _repliesClassified; }

    // The account setting as shown: none until the account settings were read.
    std::optional<bool> offerReplies() const { return _offerReplies; }
    // Whether the account settings were read (the card's Loading…, error with Retry, or tick).
    SectionState offerRepliesState() const;
    void setOfferReplies(std::optional<bool> offer);
    // Shown at once, written through the account-settings queue; once the queue
    // is quiet the card shows what the account holds.
    void saveOfferReplies(bool value);

signals:
    void changed();

private:
    QCoro::Task<SaveLoop::PassResult> _pass(services::ActionPass action);
    // The next pass, on a copy of what it writes.
    SaveLoop::Pass _copyPass() const;
    void _onAccountSettings();
    // Which copy of its words the reply at `index` is (0 for the first), as the merge knows it.
    int _copyAt(int index) const;
    // Where that copy of those words stands now; -1 when the list holds fewer now.
    int _indexOfCopy(const QString& reply, int copy) const;

    SetupContext& _context;
    QPointer<QWidget> _host;
    Confirm _confirm;
    QStringList _replies;
    // The replies as the account held them at the last read or write: the edits are
    // what differs from them, laid over a newer read that another writer changed.
    QStringList _repliesBase;
    QMap<QString, bool> _goingOverrides;
    QSet<QString> _repliesRead;
    QSet<QString> _repliesClassified;
    bool _loaded = false;
    SectionState _state = SectionState::loading;
    std::optional<bool> _offerReplies;
    SaveLoop* _loop = nullptr;
    platform::LifeToken _life;
};

}  // namespace corvane::screens::setup
