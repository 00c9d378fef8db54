#pragma once

#include "platform/life_token.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>

#include <memory>

namespace corvane::platform {

// The outcome of reading one credential: its value, no entry under that name, or a
// storage that could not be read. Callers must not treat "unreadable" as "absent":
// that would throw a working session away when the keyring is merely locked.
struct CredentialRead {
    enum class Status { value, absent, unreadable };

    Status status = Status::absent;
    QString value;      // set only for Status::value
    QString errorKind;  // set only for Status::unreadable; never holds the secret

    static CredentialRead found(QString text) { return {Status::value, std::move(text), {}}; }
    static CredentialRead none() { return {Status::absent, {}, {}}; }
    static CredentialRead failed(QString kind) { return {Status::unreadable, {}, std::move(kind)}; }

    bool ok() const { return status != Status::unreadable; }
    bool hasValue() const { return status == Status::value; }
};

// The platform's secure storage for texts under a name (the access and refresh tokens).
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    virtual QCoro::Task<CredentialRead> read(QString name) = 0;
    // True when the value is stored.
    virtual QCoro::Task<bool> write(QString name, QString value) = 0;
    // True when no entry remains under the name (removing an absent entry succeeds).
    virtual QCoro::Task<bool> remove(QString name) = 0;
};

// In-memory store for tests; each operation can be told to fail.
class MemoryCredentialStore : public CredentialStore {
public:
    QCoro::Task<CredentialRead> read(QString name) override;
    QCoro::Task<bool> write(QString name, QString value) override;
    QCoro::Task<bool> remove(QString name) override;

    void setFailReads(bool fail) { _failReads = fail; }
    void setFailWrites(bool fail) { _failWrites = fail; }  // also fails removes

    // Direct access for test set-up and checks; bypasses the failure switches.
    bool contains(const QString& name) const { return _values.contains(name); }
    QString value(const QString& name) const { return _values.value(name); }
    void put(const QString& name, const QString& value) { _values.insert(name, value); }
    int readCount() const { return _reads; }
    int writeCount() const { return _writes; }

private:
    QHash<QString, QString> _values;
    bool _failReads = false;
    bool _failWrites = false;
    int _reads = 0;
    int _writes = 0;
};

// The product's store: the desktop's Secret Service through QtKeychain. There is
// deliberately no fallback to a plain file when no keyring answers.
class KeychainCredentialStore : public CredentialStore {
public:
    static constexpr const char* kServiceName = "corvane";

    explicit KeychainCredentialStore(QString service = QString::fromLatin1(kServiceName));
    ~KeychainCredentialStore() override;

    QCoro::Task<CredentialRead> read(QString name) override;
    QCoro::Task<bool> write(QString name, QString value) override;
    QCoro::Task<bool> remove(QString name) override;

private:
    QString _service;
    // False once the store is gone (the application closing during a keyring
    // call): a job that finishes then frees itself and resumes no caller, whose
    // stores may be gone too. A running job is never deleted: the keyring
    // backend still calls back into it.
    platform::LifeToken _life;
};

}  // namespace corvane::platform
