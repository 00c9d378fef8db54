#pragma once

// The setup screen's assistant: answers a setup question, drafts a board's who,
// what and where columns from a description, and reads a floor plan from a photo.
// Text is checked on this device first (assistTextGuard); every failure is one of
// the fixed sentences, shown as it is. One service per request, disposed after it.

#include "models/core/json_read.h"
#include "platform/json_http.h"
#include "services/activity/stored_session.h"

#include "app_build_info.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace corvane::services {

template <typename T>
struct AssistResult {
    std::optional<T> value;
    std::optional<QString> error;  // a sentence for the user; exactly one of the two is set

    static AssistResult ok(T v) {
        AssistResult r;
        r.value = std::move(v);
        return r;
    }
    static AssistResult fail(QString sentence) {
        AssistResult r;
        r.error = std::move(sentence);
        return r;
    }
    template <typename U>
    static AssistResult failFrom(const AssistResult<U>& other) {
        return fail(other.error.value_or(QString()));
    }
};

struct HelpAnswer {
    bool answered = false;
    QStringList steps;
    std::optional<QString> url;
    std::optional<QString> title;
    std::optional<QString> tab;  // the setup tab the answer points to
};

struct SetupDraft {
    QString kind;
    QStringList who, what, where;
};

// The chosen starter board's columns, sent as an example of the wanted shape.
struct SetupExample {
    QStringList who, what, where;
};

struct DraftRoom {
    QString name;
    QString label;
    bool hall = false;
    double x = 0, y = 0, w = 0, h = 0;
    std::optional<QString> door;
    bool matched = false;
};

struct PlanDraft {
    QList<DraftRoom> rooms;  // never empty
    double aspect = 1.4;
};

class AssistService {
public:
    static constexpr int kHelpLimit = 300;
    static constexpr int kDraftLimit = 600;
    static constexpr std::chrono::seconds kHelpTimeout{40};
    static constexpr std::chrono::seconds kDraftTimeout{45};
    static constexpr std::chrono::seconds kPlanTimeout{90};

    AssistService(platform::HttpClientPtr client, SessionLookup session,
                  QString baseUrl = QString::fromLatin1(build::kAccountHost));

    QCoro::Task<AssistResult<HelpAnswer>> help(QString question);
    // `kind` names the chosen starter kind (none: no choice); `kinds` names them all.
    QCoro::Task<AssistResult<SetupDraft>> setupDraft(QString text, std::optional<SetupExample> example,
                                                     std::optional<QString> kind, QStringList kinds);
    QCoro::Task<AssistResult<PlanDraft>> floorPlanDraft(QByteArray png, QStringList roomNames);
    // Ends this service's requests under way and refuses later ones; the client is
    // shared (the session's) and stays open for every other user.
    void dispose();

    // Text elements that are not blank, trimmed, in order; anything else gives none.
    static QStringList strings(const models::Json* value);

private:
    QCoro::Task<AssistResult<models::Json>> _post(QString path, models::Json body, std::chrono::milliseconds timeout);

    platform::HttpClientPtr _client;
    SessionLookup _session;
    QString _baseUrl;
    std::shared_ptr<platform::HttpCancel> _requests = std::make_shared<platform::HttpCancel>();
};

}  // namespace corvane::services
