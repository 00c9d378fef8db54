#pragma once

// The built-in starter sets, one per kind of business: a three-column board
// (who, what, where), room-state, people-state and patient-state words, quick
// replies and the word for the office's clients; and the rules that tailor them.
// The kinds' words are written once, in the industry list.

#include "models/core/shared_record.h"
#include "models/layout/packs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <chrono>
#include <optional>

namespace corvane::models {

enum class StarterKind {
    daySpa,
    medSpa,
    salonStudio,
    resortSpa,
    massagePractice,
    floatSaunaStudio,
    dentalOffice,
    eyeCarePractice,
    veterinaryClinic,
    entPractice,
    medicalOffice,
};

// Every kind, in the order the setup lists them.
QList<StarterKind> allStarterKinds();

struct StarterKindInfo {
    // The sound family: spa or classic.
    static SoundPack family(StarterKind kind);
    // "Day spa", "Dental office", ...
    static QString label(StarterKind kind);
    // The declared name ("dentalOffice"), also the kind's identifier toward the assistant.
    static QString name(StarterKind kind);
};

// The kind whose declared name equals the text exactly.
std::optional<StarterKind> starterKindNamed(const QString& name);
// The kinds of the family first, then the others, each in the order the setup lists
// them; without a family, that order.
QList<StarterKind> starterDisplayOrder(std::optional<SoundPack> family);

// One patient state of a starter.
struct StarterState {
    QString id;
    QString label;
    std::optional<std::chrono::seconds> countdown;
    friend bool operator==(const StarterState&, const StarterState&) = default;
};

struct StarterSetData {
    StarterKind kind = StarterKind::daySpa;
    // who, what, where
    std::array<QStringList, 3> columns;
    // For the room states "ready", "inUse", "turning", "waiting", "blocked".
    QStringList roomStates;
    QStringList quickReplies;
    // For the people states "free", "engaged", "away".
    QStringList peopleStates;
    QList<StarterState> patientStates;
    QString patientListName;
    bool operator==(const StarterSetData&) const = default;
};

class StarterSet : public SharedRecord<StarterSetData> {
public:
    // A starter holds at most this many labels per column.
    static constexpr qsizetype kMaxWho = 6;
    static constexpr qsizetype kMaxWhat = 6;
    static constexpr qsizetype kMaxWhere = 12;

    explicit StarterSet(StarterSetData data) : SharedRecord(std::move(data)) {}

    StarterKind kind() const { return _d().kind; }
    const std::array<QStringList, 3>& columns() const { return _d().columns; }
    const QStringList& who() const { return _d().columns[0]; }
    const QStringList& what() const { return _d().columns[1]; }
    const QStringList& where() const { return _d().columns[2]; }
    const QStringList& roomStates() const { return _d().roomStates; }
    const QStringList& quickReplies() const { return _d().quickReplies; }
    const QStringList& peopleStates() const { return _d().peopleStates; }
    const QList<StarterState>& patientStates() const { return _d().patientStates; }
    const QString& patientListName() const { return _d().patientListName; }
    const StarterSetData& data() const { return _d(); }
};

// The built-in starter of every kind.
const StarterSet& starterSetFor(StarterKind kind);

// The word of the first numbered where label ("Treatment" of "Treatment 1").
std::optional<QString> starterRoomWord(const StarterSet& set);
// 12 minus the where labels that are not numbered rooms of the room word; 0 without one.
int starterMaxRooms(const StarterSet& set);
// The where labels that are numbered rooms of the room word; 0 without one.
int starterRoomCount(const StarterSet& set);

// The starter with its numbered rooms renumbered to `roomCount` (clamped to
// 1..starterMaxRooms, at the first one's place) and its who column taken from
// the names (trimmed, distinct in any case, at most 6) when any are given.
StarterSet customizeStarter(const StarterSet& set, std::optional<int> roomCount, const QStringList& names);

// The starter with its columns taken from a draft (cleaned, cut to 6/6/12); an
// empty draft column keeps the starter's own.
StarterSet starterFromDraft(const StarterSet& set, const QStringList& what, const QStringList& where,
                            const QStringList& who);

}  // namespace corvane::models
