// A credential store whose one chosen operation waits until let go: the moment a keyring
// call is out, held as long as a test needs it (to take away, meanwhile, what its caller
// reads after it, as a quit does). Everything else answers at once from memory.
#pragma once

#include "platform/credential_store.h"
#include "support/test_gate.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QString>

namespace corvane::testing {

class HeldCredentialStore final : public platform::MemoryCredentialStore {
public:
    enum class Op { read, write, remove };

    // The first call of `op` on the item `name` waits for letGo().
    void holdAt(Op op, QString name) {
        _op = op;
        _name = std::move(name);
        _armed = true;
    }
    bool holding() const { return _waiting > 0; }
    void letGo() { _gate.open(); }

    QCoro::Task<platform::CredentialRead> read(QString name) override {
        co_await _hold(Op::read, name);
        const platform::CredentialRead value = co_await MemoryCredentialStore::read(name);
        co_return value;
    }
    QCoro::Task<bool> write(QString name, QString value) override {
        co_await _hold(Op::write, name);
        const bool written = co_await MemoryCredentialStore::write(name, value);
        co_return written;
    }
    QCoro::Task<bool> remove(QString name) override {
        co_await _hold(Op::remove, name);
        const bool removed = co_await MemoryCredentialStore::remove(name);
        co_return removed;
    }

private:
    QCoro::Task<void> _hold(Op op, QString name) {
        if (!_armed || op != _op || name != _name) co_return;
        _armed = false;
        ++_waiting;
        if (!_gate.isOpen()) co_await qCoro(&_gate, &TestGate::opened);
        --_waiting;
    }

    TestGate _gate;
    Op _op = Op::read;
    QString _name;
    bool _armed = false;
    int _waiting = 0;
};

}  // namespace corvane::testing
