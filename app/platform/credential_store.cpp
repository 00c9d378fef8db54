/*
 * Keeps named texts either in a hash or in the desktop keyring, both behind the same coroutine
 * calls. Each keychain call builds one job, suspends on JobFinished until the job reports, then
 * turns its error code into a result or a logged failure. The job belongs to the suspended
 * coroutine, and the store's life token decides whether that coroutine may still be resumed. Log
 * lines carry the entry's name and the error, not the stored text.
 */
#include "platform/credential_store.h"

#include "platform/platform_log.h"

#include <QCoroSignal>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

namespace corvane::platform {

namespace {

QString errorName(QKeychain::Error error) {
    switch (error) {
        case QKeychain::NoError: return QStringLiteral("NoError");
        case QKeychain::EntryNotFound: return QStringLiteral("EntryNotFound");
        case QKeychain::CouldNotDeleteEntry: return QStringLiteral("CouldNotDeleteEntry");
        case QKeychain::AccessDeniedByUser: return QStringLiteral("AccessDeniedByUser");
        case QKeychain::AccessDenied: return QStringLiteral("AccessDenied");
        case QKeychain::NoBackendAvailable: return QStringLiteral("NoBackendAvailable");
        case QKeychain::NotImplemented: return QStringLiteral("NotImplemented");
        case QKeychain::OtherError: return QStringLiteral("OtherError");
    }
    return QStringLiteral("UnknownError");
}

// Deletion is deferred because the coroutine resumes inside the job's finished signal; deleting at
// once would destroy the sender during its own emission.
struct JobDeleter {
    void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};

// Waits for a job, started once the caller is suspended so a job that finishes at
// once still reaches it. When the store went meanwhile the caller stays suspended
// and the job frees itself.
struct JobFinished {
    QKeychain::Job* job;
    platform::LifeWatch life;

    // Suspends every time, because await_suspend is what connects and starts the job.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
        // The job is also the context object, so the connection and the posted start go away with
        // it.
        QObject::connect(
            job, &QKeychain::Job::finished, job,
            [waiting, life = life, job = job] {
                if (life.alive()) {
                    waiting.resume();
                } else {
                    // The owning unique_ptr sits in the frame that stays suspended, so its deleter
                    // does not run and the job has to be released here.
                    job->deleteLater();
                }
            },
            Qt::SingleShotConnection);
        QTimer::singleShot(0, job, [j = job] { j->start(); });
    }
    void await_resume() const noexcept {}
};

}  // namespace

// ---- in-memory store ----

QCoro::Task<CredentialRead> MemoryCredentialStore::read(QString name) {
    // Counted before the failure switch, so a failed read counts too.
    ++_reads;
    if (_failReads) co_return CredentialRead::failed(QStringLiteral("MemoryStoreFailure"));
    // The iterator tells a stored empty text, which is found, from a missing entry.
    const auto it = _values.constFind(name);
    if (it == _values.constEnd()) co_return CredentialRead::none();
    co_return CredentialRead::found(*it);
}

QCoro::Task<bool> MemoryCredentialStore::write(QString name, QString value) {
    ++_writes;
    if (_failWrites) co_return false;
    _values.insert(name, value);
    co_return true;
}

// A remove adds to the write count: one write and one remove make writeCount 2.
QCoro::Task<bool> MemoryCredentialStore::remove(QString name) {
    ++_writes;
    if (_failWrites) co_return false;
    _values.remove(name);
    co_return true;
}

// ---- keychain store ----

KeychainCredentialStore::KeychainCredentialStore(QString service) : _service(std::move(service)) {}

// Running jobs carry on; ending the life makes their finished handlers skip the resume.
KeychainCredentialStore::~KeychainCredentialStore() { _life.end(); }

QCoro::Task<CredentialRead> KeychainCredentialStore::read(QString name) {
    std::unique_ptr<QKeychain::ReadPasswordJob, JobDeleter> job(new QKeychain::ReadPasswordJob(_service));
    // QtKeychain jobs delete themselves after finishing by default, but error() and textData() are
    // still read after the wait.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(name);
    JobFinished finished{job.get(), _life.watch()};
    co_await finished;
    const auto error = job->error();
    if (error == QKeychain::NoError) co_return CredentialRead::found(job->textData());
    if (error == QKeychain::EntryNotFound) co_return CredentialRead::none();
    qCWarning(lcCredentials).noquote() << "read of" << name << "failed:" << errorName(error);
    co_return CredentialRead::failed(errorName(error));
}

// False covers every keyring error; the kind of error goes only to the log.
QCoro::Task<bool> KeychainCredentialStore::write(QString name, QString value) {
    std::unique_ptr<QKeychain::WritePasswordJob, JobDeleter> job(new QKeychain::WritePasswordJob(_service));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(name);
    job->setTextData(value);
    JobFinished finished{job.get(), _life.watch()};
    co_await finished;
    const auto error = job->error();
    if (error == QKeychain::NoError) co_return true;
    qCWarning(lcCredentials).noquote() << "write of" << name << "failed:" << errorName(error);
    co_return false;
}

QCoro::Task<bool> KeychainCredentialStore::remove(QString name) {
    std::unique_ptr<QKeychain::DeletePasswordJob, JobDeleter> job(new QKeychain::DeletePasswordJob(_service));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(name);
    JobFinished finished{job.get(), _life.watch()};
    co_await finished;
    const auto error = job->error();
    if (error == QKeychain::NoError || error == QKeychain::EntryNotFound) co_return true;
    qCWarning(lcCredentials).noquote() << "remove of" << name << "failed:" << errorName(error);
    co_return false;
}

}  // namespace corvane::platform
