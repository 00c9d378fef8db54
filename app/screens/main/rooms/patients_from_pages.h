#pragma once

// Pages that move patients: a page sent here that asks for a patient in the
// waiting area adds one, one that says a patient was brought to a room places
// the patient this device took (asking which when several could be meant), and
// a going reply to a page that asked for the waiting patient takes them. Every
// automatic move gets an undo bar, which undoes only what nobody changed since.

#include "models/people/presence.h"
#include "models/signals/pickup_intents.h"
#include "models/signals/reply_intents.h"
#include "models/signals/sent_effect.h"
#include "platform/life_token.h"
#include "widgets/rooms/choose_taken_dialog.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace corvane::models {
class Layout;
class NotifySignalBroadcasted;
}  // namespace corvane::models

namespace corvane::screens {

class RoomStateActions;

class PatientsFromPages final : public QObject {
    Q_OBJECT

public:
    // Remembers additions for five minutes.
    static constexpr std::chrono::minutes kAddedHereWindow{5};

    explicit PatientsFromPages(RoomStateActions& actions, QObject* parent = nullptr);
    ~PatientsFromPages() override;

    // The account setting that lets pages place patients.
    void setPagesPlacePatients(bool on) { _pagesPlacePatients = on; }
    bool pagesPlacePatients() const { return _pagesPlacePatients; }
    // The board's pickup meanings; from the main layout (none: no overrides).
    void setMainLayout(const models::Layout* layout);
    void setPickupOverrides(models::PickupOverrides overrides) { _overrides = std::move(overrides); }

    // After a new page was sent from here (not a typed answer); not awaited by the sender.
    QCoro::Task<void> peopleFromSentSignal(QString message, QStringList values);
    // Before the paged staff member is moved for a going reply.
    QCoro::Task<void> pickUpFromPage(models::NotifySignalBroadcasted page);
    // The one staff member and the one room of the plan that a page names, if so.
    std::optional<models::PagedStaffAndRoom> pagedTarget(const models::NotifySignalBroadcasted& page) const;

    const QList<models::PatientRef>& takenPatients() const { return _takenPatients; }
    const QMap<QString, models::PatientRef>& pendingTaken() const { return _pendingTaken; }
    const QList<models::PatientRef>& addedHere() const { return _addedHere; }

    // The "Who did you bring" dialog; replaceable so tests answer it.
    std::function<QCoro::Task<std::optional<int>>(QWidget*, QString room, QList<widgets::TakenChoice>)> askWho;

private:
    QCoro::Task<void> _chooseTaken(QList<models::PatientRef> refs, QString room);
    QCoro::Task<void> _placeTaken(models::PatientRef ref, QString room);
    QCoro::Task<void> _addToWaitingFromSignal(QString waiting);
    void _noteAddedHere(const models::Presence& patient, const QString& room);
    void _rememberTaken(const models::Presence& patient);
    void _forgetTaken(const models::Presence& patient);
    void _showUndoBar(const QString& text, std::function<void()> undo);
    bool _undoBarLive() const;
    void _peopleNote(const QString& text);
    QString _labelOf(const models::Presence& person) const;
    QString _labelOfRef(const models::PatientRef& ref) const;
    std::optional<models::Presence> _presenceOf(const QString& key) const;
    std::optional<QString> _stateIdOf(const QString& room) const;
    QCoro::Task<void> _undoPlace(models::PatientRef before, models::PatientRef placed, QString room,
                                 QString stateBefore, std::optional<QString> stateAfter);
    QCoro::Task<void> _undoAdd(models::PatientRef ref, QString waiting);
    QCoro::Task<void> _undoPickUp(models::Presence before, models::Presence after, QString waiting);

    RoomStateActions& _actions;
    bool _pagesPlacePatients = false;
    models::PickupOverrides _overrides;
    QList<models::PatientRef> _takenPatients;
    QMap<QString, models::PatientRef> _pendingTaken;
    QList<models::PatientRef> _addedHere;
    platform::LifeToken _life;
};

}  // namespace corvane::screens
