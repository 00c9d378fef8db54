/*
 * Picks the quick replies that still lack a classification, asks the service about a limited
 * number of them, and writes the outcome back as overrides or read marks. run() loads the set,
 * filters it through candidates(), lets readLabels() ask one label at a time, and then passes a
 * change function to the writer. That function works on the set as it stands at write time, so the
 * labels carried over from the first load are checked a second time. The result is true only if no
 * label was left over, none failed and the marks were saved.
 */
#include "services/assistant/reply_read_pass.h"

#include "models/signals/reply_intents.h"
#include "services/assistant/assist_log.h"

#include <QLoggingCategory>

namespace corvane::services {

namespace {

struct Remembered {
    QString label;
    ReplyReading reading;
};

}  // namespace

ReplyReadPass::ReplyReadPass(Access access, Factory factory)
    : _access(std::move(access)), _factory(std::move(factory)) {}

const QStringList& ReplyReadPass::defaults() {
    static const QStringList list = {
        QStringLiteral("On My Way"),      QStringLiteral("Be There Soon"),     QStringLiteral("Finishing Up"),
        QStringLiteral("Can't Make It"),  QStringLiteral("Send Someone Else"), QStringLiteral("Finishing up"),
        QStringLiteral("Running 5 over"), QStringLiteral("Can't right now"),
    };
    return list;
}

QStringList ReplyReadPass::candidates(const models::QuickReplySet& set) {
    QStringList out;
    for (const QString& reply : set.replies()) {
        // Equal replies share their meaning: their words are asked once.
        if (defaults().contains(reply) || out.contains(reply)) continue;
        const QString key = reply.trimmed();
        // Overrides are looked up by the trimmed text, since that is the form run() stores; read
        // marks are also accepted in the untrimmed form. A reply " Soon " is therefore skipped
        // when either "Soon" or " Soon " is marked as read.
        if (set.goingOverrides().contains(key) || set.read().contains(key) || set.read().contains(reply)) continue;
        out << reply;
    }
    return out;
}

namespace {

// Disposes the service however the reading ends.
struct DisposeAfter {
    ReplyIntentService* service;
    ~DisposeAfter() {
        if (service) service->dispose();
    }
};

// The first labels, one after another; `failed` tells whether any must be asked again.
QCoro::Task<QList<Remembered>> readLabels(ReplyReadPass::Factory factory, QStringList labels,
                                          std::shared_ptr<bool> failed) {
    QList<Remembered> remembered;
    std::unique_ptr<ReplyIntentService> service = factory();
    // Without a service nothing was asked, so the flag is raised to keep the pass from reporting
    // itself as done.
    if (!service) {
        *failed = true;
        co_return remembered;
    }
    // Declared after the service, so it is destroyed first and dispose() still has a live object
    // to call, also when an exception leaves the loop.
    const DisposeAfter guard{service.get()};
    // With 11 labels, indexes 0 to 7 are asked; the other three gain no mark and so turn up again
    // in candidates() on the next pass.
    for (int i = 0; i < labels.size() && i < ReplyReadPass::kPerPass; ++i) {
        const QString label = labels[i];
        QCoro::Task<ReplyReading> asking = service->read(label, ReplyIntentKind::going);
        const ReplyReading reading = co_await std::move(asking);
        // A settled reading is kept even when it carries no meaning, because it still earns a read
        // mark. A failed one is left out and stays a candidate, and the loop goes on to the next
        // label.
        if (reading.ok)
            remembered.append(Remembered{label, reading});
        else
            *failed = true;
    }
    co_return remembered;
}

}  // namespace

QCoro::Task<bool> ReplyReadPass::run() {
    // Local copies keep the callbacks alive in the coroutine frame, independent of this object,
    // across the waits below.
    Access access = _access;
    Factory factory = _factory;
    if (!access.load) co_return false;
    QCoro::Task<std::optional<models::QuickReplySet>> loading = access.load();
    const std::optional<models::QuickReplySet> loaded = co_await std::move(loading);
    // An unanswered load is not an empty set: returning here keeps the pass from writing anything
    // based on it.
    if (!loaded) co_return false;
    const models::QuickReplySet set = *loaded;
    const QStringList labels = candidates(set);
    // Eight labels can finish in this pass, nine cannot, even if each question succeeds. Later
    // steps only ever lower this to false.
    bool done = labels.size() <= kPerPass;

    QList<Remembered> remembered;
    if (!labels.isEmpty() && factory) {
        const auto failed = std::make_shared<bool>(false);
        QCoro::Task<QList<Remembered>> reading = readLabels(factory, labels, failed);
        remembered = co_await std::move(reading);
        if (*failed) done = false;
    }

    if (!remembered.isEmpty()) {
        // Marked onto the replies as the write finds them, not as first read: another
        // computer's edits since then stay, and a reply gone meanwhile takes no mark.
        const Change mark = [remembered](const models::QuickReplySet& fresh) -> std::optional<models::QuickReplySet> {
            QMap<QString, bool> overrides = fresh.goingOverrides();
            QSet<QString> read = fresh.read();
            bool changed = false;
            for (const Remembered& r : remembered) {
                const QString key = r.label.trimmed();
                // Rechecked against the fresh set: the reply must still exist with the same text,
                // and a mark set meanwhile wins. Because the local maps are updated in the loop,
                // "Soon" and "Soon " in one batch share a key and only the first is applied.
                if (!fresh.replies().contains(r.label) || overrides.contains(key) || read.contains(key)) continue;
                // If the service says true and the word list also says true, or the service gave
                // no meaning, a read mark is enough. If the service says true and the word list
                // says false, the override stores true.
                if (!r.reading.going || *r.reading.going == models::inferReplyMeansGoing(r.label))
                    read.insert(key);
                else
                    overrides.insert(key, *r.reading.going);
                changed = true;
            }
            // Returning nothing tells the writer there is no change, which avoids rewriting an
            // identical set.
            if (!changed) return std::nullopt;
            // Replies and layout id come from the fresh set; only the two kinds of mark are this
            // pass's own.
            return models::QuickReplySet(fresh.replies(), overrides, read, true, fresh.layoutId());
        };
        bool saved = false;
        if (access.change) {
            QCoro::Task<bool> changing = access.change(mark);
            saved = co_await std::move(changing);
        }
        // Unsaved marks are lost with this pass, so the same labels remain candidates and the
        // result must not be true.
        if (!saved) {
            qCInfo(lcAssist).noquote() << "[ReplyReadPass] the marks were not saved";
            done = false;
        }
    }
    qCInfo(lcAssist).noquote() << QStringLiteral("[ReplyReadPass] read %1 of %2; %3")
                                      .arg(remembered.size())
                                      .arg(labels.size())
                                      .arg(done ? QStringLiteral("done") : QStringLiteral("more next start"));
    co_return done;
}

}  // namespace corvane::services
