#pragma once

// The account's settings as setup reads and changes them. Every tab's change
// goes through this one queue: the changes waiting when a fresh read answers are
// applied to it in order, each in its one field, and written together, so two
// toggles within one round trip both land, a failed batch never undoes a later
// one, and a slow backend costs one wait for the batch rather than one per change.
// What the account holds after the last read or write is known() once the queue
// is quiet. Each change is the user's action, counted from its click: setup's
// going does not cut it, and one not taken is named once.

#include "models/layout/account_settings.h"
#include "platform/life_token.h"
#include "screens/setup/shell/setup_context.h"
#include "services/page/user_actions.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::services {
class SignalRPageService;
}

namespace corvane::screens::setup {

class AccountSettingsQueue final : public QObject {
    Q_OBJECT

public:
    struct Change {
        std::function<models::AccountSettings(const models::AccountSettings&)> apply;
        // The note shown when this change did not reach the account (once per batch).
        QString failText;
        // What the change was, as the log names it when it is not taken.
        QString what;
    };

    AccountSettingsQueue(services::SignalRPageService& pageService, ui::SnackBarMessenger* messenger,
                         QObject* parent = nullptr);
    ~AccountSettingsQueue() override;

    // Loading until the first read answered; error while nothing could be read.
    SectionState state() const { return _state; }
    // What the account held at the last read or write; none before the first read.
    const std::optional<models::AccountSettings>& known() const { return _known; }
    // No change waits or runs.
    bool quiet() const { return !_work->saving && _work->changes.isEmpty(); }

    // A load's outcome: the settings read, or none when the read did not answer.
    void setRead(std::optional<models::AccountSettings> settings);
    // Marks a read as under way again after an error (the sections' Retry).
    void setLoading();
    // Who reads the settings again on Retry.
    void setReload(std::function<void()> reload) { _reload = std::move(reload); }
    void reload() const {
        if (_reload) _reload();
    }

    void change(Change change);

signals:
    // The state, the known settings or the queue's quiet changed.
    void changed();

private:
    struct Counted {
        Change change;
        std::shared_ptr<services::UserAction> ticket;
    };
    // The changes waiting and the batch being written, shared with the drain that
    // writes them: it outlives the queue.
    struct Work {
        QList<Counted> changes;
        QList<Counted> batch;
        bool saving = false;
    };

    QCoro::Task<void> _drain();

    services::SignalRPageService& _pageService;
    QPointer<ui::SnackBarMessenger> _messenger;
    SectionState _state = SectionState::loading;
    std::optional<models::AccountSettings> _known;
    std::shared_ptr<Work> _work = std::make_shared<Work>();
    std::function<void()> _reload;
    platform::LifeToken _life;
};

}  // namespace corvane::screens::setup
