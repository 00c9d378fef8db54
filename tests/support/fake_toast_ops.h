/*
 * Stands in for the notification facility and writes what happens into a record shared with the
 * test, which also sets there how each operation answers. The operations are coroutines, so a
 * chosen failure reaches the caller when it awaits the task, not at the call.
 */
#pragma once

// A notification facility that records what it is asked and can fail on demand.

#include "platform/notify/toast_ops.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace corvane::testing {

class FakeToastOps final : public platform::ToastOps {
public:
    struct Shown {
        int id;
        QString title;
        QString body;
    };
    // The switches are read at each call, so a test can change them between calls.
    struct Record {
        int initialised = 0;
        bool answer = true;
        bool initThrows = false;
        bool showThrows = false;
        bool cancelThrows = false;
        QList<Shown> shown;
        int cancels = 0;
        std::function<void()> onTap;
    };

    // The record outlives the fake, which the service owns.
    explicit FakeToastOps(std::shared_ptr<Record> record) : _r(std::move(record)) {}

    // The attempt counts even when it throws, but the tap handler is then left as it was. An
    // answer of false still stores the handler.
    QCoro::Task<bool> initialise(std::function<void()> onTap) override {
        ++_r->initialised;
        if (_r->initThrows) throw platform::NotificationError(QStringLiteral("no notification service"));
        _r->onTap = std::move(onTap);
        co_return _r->answer;
    }
    QCoro::Task<void> show(int id, QString title, QString body) override {
        if (_r->showThrows) throw platform::NotificationError(QStringLiteral("service went away"));
        _r->shown.append({id, title, body});
        co_return;
    }
    // Counts successful cancels only, and leaves `shown` as the full history.
    QCoro::Task<void> cancelAll() override {
        if (_r->cancelThrows) throw platform::NotificationError(QStringLiteral("service went away"));
        ++_r->cancels;
        co_return;
    }

private:
    std::shared_ptr<Record> _r;
};

}  // namespace corvane::testing
