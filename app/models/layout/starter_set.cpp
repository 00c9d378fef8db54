#include "models/layout/starter_set.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace corvane::models {

namespace {

using std::chrono::seconds;

const QStringList kSpaReplies = {"On My Way", "Be There Soon", "Finishing up", "Running 5 over", "Can't right now"};
const QStringList kClassicReplies = {"On My Way", "Be There Soon", "Finishing Up", "Can't Make It",
                                     "Send Someone Else"};
const QStringList kClassicRoomStates = {"Ready", "Patient in", "Needs cleaning", "Patient waiting", "Out of service"};
const QStringList kClassicPeople = {"Free", "With a patient", "Away"};

StarterSet make(StarterKind kind, QStringList who, QStringList what, QStringList where, QStringList roomStates,
                QStringList quickReplies, QStringList peopleStates, QList<StarterState> patientStates,
                QString patientListName) {
    return StarterSet(StarterSetData{kind,
                                     {std::move(who), std::move(what), std::move(where)},
                                     std::move(roomStates),
                                     std::move(quickReplies),
                                     std::move(peopleStates),
                                     std::move(patientStates),
                                     std::move(patientListName)});
}

QMap<StarterKind, StarterSet> buildStarters() {
    QMap<StarterKind, StarterSet> s;
    s.insert(
        StarterKind::daySpa,
        make(StarterKind::daySpa, {"Front desk", "Massage therapist", "Esthetician", "Spa coordinator", "Maintenance"},
             {"Client ready", "In the restroom", "Filling out forms", "Done in 5 minutes", "Turn the room"},
             {"Lobby", "Front Desk", "Tranquil area", "Treatment 1", "Treatment 2", "Infrared sauna", "Salt room",
              "Hydrotherapy tub", "Hydro-massage table", "Break room"},
             {"Ready", "In session", "Needs cleaning", "Client waiting", "Out of service"}, kSpaReplies,
             {"Free", "With a client", "On break"},
             {{"arrived", "Arrived", {}},
              {"forms", "Filling out forms", {}},
              {"restroom", "In the restroom", {}},
              {"seated", "Waiting", {}},
              {"timedService", "In sauna, salt or tub", seconds(2700)},
              {"withStaff", "In service", {}},
              {"leaving", "Checking out", {}}},
             "Clients"));
    s.insert(StarterKind::medSpa,
             make(StarterKind::medSpa, {"Provider", "Nurse injector", "Esthetician", "Front desk", "Coordinator"},
                  {"Guest ready", "On My Way", "Consult needed", "Room turned", "Numbing started"},
                  {"Lobby", "Front Desk", "Treatment 1", "Laser room", "Consult room", "Recovery"},
                  {"Ready", "In treatment", "Needs turning", "Patient waiting", "Out of service"}, kSpaReplies,
                  {"Free", "With a guest", "Away"},
                  {{"arrived", "Arrived", {}},
                   {"seated", "Waiting", {}},
                   {"withStaff", "In service", {}},
                   {"leaving", "Checking out", {}}},
                  "Guests"));
    s.insert(StarterKind::salonStudio,
             make(StarterKind::salonStudio, {"Stylist", "Colorist", "Front desk", "Assistant", "Manager"},
                  {"Guest ready", "On My Way", "Color check", "Station open", "Running 5 over"},
                  {"Lobby", "Front Desk", "Station 1", "Station 2", "Shampoo bar", "Color bar"},
                  {"Ready", "In service", "Needs cleanup", "Guest waiting", "Out of service"}, kSpaReplies,
                  {"Free", "With a guest", "On break"},
                  {{"arrived", "Arrived", {}},
                   {"seated", "Waiting", {}},
                   {"shampoo", "At the shampoo bar", {}},
                   {"processing", "Color processing", seconds(1800)},
                   {"withStaff", "In service", {}},
                   {"leaving", "Checking out", {}}},
                  "Guests"));
    s.insert(
        StarterKind::resortSpa,
        make(StarterKind::resortSpa, {"Spa attendant", "Massage therapist", "Esthetician", "Front desk", "Spa manager"},
             {"Guest ready", "On My Way", "Robe and slippers", "Room turned", "Towels needed"},
             {"Lobby", "Front Desk", "Relaxation lounge", "Treatment 1", "Treatment 2", "Treatment 3", "Couples suite",
              "Steam room", "Pool deck", "Locker room"},
             {"Ready", "In session", "Needs turning", "Guest waiting", "Out of service"}, kSpaReplies,
             {"Free", "With a guest", "On break"},
             {{"arrived", "Arrived", {}},
              {"changing", "Changing", {}},
              {"seated", "Relaxing", {}},
              {"timedService", "In steam or pool", seconds(1800)},
              {"withStaff", "In treatment", {}},
              {"leaving", "Checking out", {}}},
             "Guests"));
    s.insert(StarterKind::massagePractice,
             make(StarterKind::massagePractice, {"Massage therapist", "Front desk", "Owner", "Assistant"},
                  {"Client ready", "On My Way", "Intake done", "Table ready", "Running 5 over"},
                  {"Lobby", "Front Desk", "Room 1", "Room 2", "Room 3", "Laundry"},
                  {"Ready", "In session", "Needs fresh linens", "Client waiting", "Out of service"}, kSpaReplies,
                  {"Free", "With a client", "On break"},
                  {{"arrived", "Arrived", {}},
                   {"forms", "Filling out forms", {}},
                   {"seated", "Waiting", {}},
                   {"withStaff", "In session", {}},
                   {"leaving", "Checking out", {}}},
                  "Clients"));
    s.insert(StarterKind::floatSaunaStudio,
             make(StarterKind::floatSaunaStudio, {"Front desk", "Float attendant", "Sauna host", "Manager"},
                  {"Guest ready", "On My Way", "Suite turned", "Towels needed", "Session over"},
                  {"Lobby", "Front Desk", "Float suite 1", "Float suite 2", "Sauna", "Cold plunge", "Shower room"},
                  {"Ready", "In session", "Needs cleaning", "Guest waiting", "Out of service"}, kSpaReplies,
                  {"Free", "With a guest", "On break"},
                  {{"arrived", "Arrived", {}},
                   {"showering", "Showering", {}},
                   {"timedService", "In float or sauna", seconds(3600)},
                   {"seated", "Resting", {}},
                   {"leaving", "Checking out", {}}},
                  "Guests"));
    s.insert(StarterKind::dentalOffice,
             make(StarterKind::dentalOffice, {"Dentist", "Hygienist", "Assistant", "Front desk", "Office manager"},
                  {"Needed", "Patient Ready", "Doctor Check", "Numbing", "Room Ready", "Phone Call"},
                  {"Lobby", "Front Desk", "Op 1", "Op 2", "Op 3", "Hygiene", "X-ray", "Sterilization", "Lab"},
                  kClassicRoomStates, kClassicReplies, kClassicPeople,
                  {{"arrived", "Checked in", {}},
                   {"seated", "Waiting", {}},
                   {"withStaff", "With staff", {}},
                   {"numbing", "Numbing", seconds(480)},
                   {"xray", "X-ray", {}},
                   {"readyDoctor", "Ready for doctor", {}},
                   {"leaving", "Ready to leave", {}}},
                  "Patients"));
    s.insert(StarterKind::eyeCarePractice,
             make(StarterKind::eyeCarePractice, {"Optometrist", "Technician", "Optician", "Front desk", "Scribe"},
                  {"Needed", "Patient Ready", "Dilated", "Pre-test done", "Room Ready", "Phone Call"},
                  {"Lobby", "Front Desk", "Exam 1", "Exam 2", "Exam 3", "Pre-test", "Optical", "Imaging"},
                  kClassicRoomStates, kClassicReplies, kClassicPeople,
                  {{"arrived", "Checked in", {}},
                   {"seated", "Waiting", {}},
                   {"pretest", "Pre-testing", {}},
                   {"dilating", "Dilating", seconds(1200)},
                   {"withStaff", "With doctor", {}},
                   {"optical", "At optical", {}},
                   {"leaving", "Ready to leave", {}}},
                  "Patients"));
    s.insert(
        StarterKind::veterinaryClinic,
        make(StarterKind::veterinaryClinic, {"Veterinarian", "Vet tech", "Assistant", "Front desk", "Kennel staff"},
             {"Needed", "Pet Ready", "Doctor Check", "Lab Results", "Room Ready", "Phone Call"},
             {"Lobby", "Front Desk", "Exam 1", "Exam 2", "Exam 3", "Treatment", "Surgery", "X-ray", "Kennels", "Lab"},
             {"Ready", "Pet in", "Needs cleaning", "Client waiting", "Out of service"}, kClassicReplies, kClassicPeople,
             {{"arrived", "Checked in", {}},
              {"seated", "Waiting", {}},
              {"weighed", "Weighed", {}},
              {"withStaff", "With doctor", {}},
              {"treatment", "In treatment", {}},
              {"leaving", "Ready to leave", {}}},
             "Patients"));
    s.insert(
        StarterKind::entPractice,
        make(StarterKind::entPractice, {"Doctor", "Audiologist", "Medical assistant", "Nurse", "Front desk"},
             {"Needed", "Patient Ready", "Doctor Check", "Hearing test", "Room Ready", "Phone Call"},
             {"Lobby", "Front Desk", "Exam 1", "Exam 2", "Exam 3", "Audiology booth", "Scope room", "Procedure room"},
             kClassicRoomStates, kClassicReplies, kClassicPeople,
             {{"arrived", "Checked in", {}},
              {"seated", "Waiting", {}},
              {"hearingTest", "Hearing test", {}},
              {"withStaff", "With staff", {}},
              {"readyDoctor", "Ready for doctor", {}},
              {"leaving", "Ready to leave", {}}},
             "Patients"));
    s.insert(
        StarterKind::medicalOffice,
        make(StarterKind::medicalOffice, {"Doctor", "Nurse", "Medical assistant", "Front desk", "Lab tech"},
             {"Needed", "Patient Ready", "Vitals done", "Doctor Check", "Room Ready", "Phone Call"},
             {"Lobby", "Front Desk", "Exam 1", "Exam 2", "Exam 3", "Exam 4", "Lab", "Procedure room", "Nurse station"},
             kClassicRoomStates, kClassicReplies, kClassicPeople,
             {{"arrived", "Checked in", {}},
              {"seated", "Waiting", {}},
              {"vitals", "Vitals taken", {}},
              {"withStaff", "With staff", {}},
              {"readyDoctor", "Ready for doctor", {}},
              {"lab", "At lab", {}},
              {"leaving", "Ready to leave", {}}},
             "Patients"));
    return s;
}

// A where label that is a word, blanks and a number: its word.
std::optional<QString> numberedRoomWord(const QString& label) {
    static const QRegularExpression numbered(QStringLiteral(R"(^(.*?\S)\s+(\d+)$)"));
    const auto match = numbered.match(label.trimmed());
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1);
}

// Trimmed, blanks dropped, repeats in any letter case dropped (the first stays), at most `limit`.
QStringList cleanLabels(const QStringList& labels, qsizetype limit) {
    QStringList out;
    QSet<QString> seen;
    for (const QString& raw : labels) {
        const QString label = raw.trimmed();
        if (label.isEmpty() || seen.contains(label.toLower())) continue;
        seen.insert(label.toLower());
        out.append(label);
        if (out.size() == limit) break;
    }
    return out;
}

}  // namespace

SoundPack StarterKindInfo::family(StarterKind kind) {
    return static_cast<int>(kind) <= static_cast<int>(StarterKind::floatSaunaStudio) ? SoundPack::spa
                                                                                     : SoundPack::classic;
}

QString StarterKindInfo::label(StarterKind kind) {
    switch (kind) {
        case StarterKind::daySpa: return QStringLiteral("Day spa");
        case StarterKind::medSpa: return QStringLiteral("Med spa");
        case StarterKind::salonStudio: return QStringLiteral("Salon and studio");
        case StarterKind::resortSpa: return QStringLiteral("Resort or hotel spa");
        case StarterKind::massagePractice: return QStringLiteral("Massage practice");
        case StarterKind::floatSaunaStudio: return QStringLiteral("Float or sauna studio");
        case StarterKind::dentalOffice: return QStringLiteral("Dental office");
        case StarterKind::eyeCarePractice: return QStringLiteral("Eye care practice");
        case StarterKind::veterinaryClinic: return QStringLiteral("Veterinary clinic");
        case StarterKind::entPractice: return QStringLiteral("ENT practice");
        case StarterKind::medicalOffice: return QStringLiteral("Medical office");
    }
    return {};
}

QString StarterKindInfo::name(StarterKind kind) {
    switch (kind) {
        case StarterKind::daySpa: return QStringLiteral("daySpa");
        case StarterKind::medSpa: return QStringLiteral("medSpa");
        case StarterKind::salonStudio: return QStringLiteral("salonStudio");
        case StarterKind::resortSpa: return QStringLiteral("resortSpa");
        case StarterKind::massagePractice: return QStringLiteral("massagePractice");
        case StarterKind::floatSaunaStudio: return QStringLiteral("floatSaunaStudio");
        case StarterKind::dentalOffice: return QStringLiteral("dentalOffice");
        case StarterKind::eyeCarePractice: return QStringLiteral("eyeCarePractice");
        case StarterKind::veterinaryClinic: return QStringLiteral("veterinaryClinic");
        case StarterKind::entPractice: return QStringLiteral("entPractice");
        case StarterKind::medicalOffice: return QStringLiteral("medicalOffice");
    }
    return {};
}

std::optional<StarterKind> starterKindNamed(const QString& name) {
    for (StarterKind kind : kAllStarterKinds) {
        if (StarterKindInfo::name(kind) == name) return kind;
    }
    return std::nullopt;
}

QList<StarterKind> starterDisplayOrder(std::optional<SoundPack> family) {
    QList<StarterKind> out;
    if (!family) {
        for (StarterKind kind : kAllStarterKinds) out.append(kind);
        return out;
    }
    for (StarterKind kind : kAllStarterKinds) {
        if (StarterKindInfo::family(kind) == *family) out.append(kind);
    }
    for (StarterKind kind : kAllStarterKinds) {
        if (StarterKindInfo::family(kind) != *family) out.append(kind);
    }
    return out;
}

const StarterSet& starterSetFor(StarterKind kind) {
    static const QMap<StarterKind, StarterSet> starters = buildStarters();
    return *starters.constFind(kind);
}

std::optional<QString> starterRoomWord(const StarterSet& set) {
    for (const QString& label : set.where()) {
        if (auto word = numberedRoomWord(label)) return word;
    }
    return std::nullopt;
}

int starterMaxRooms(const StarterSet& set) {
    const auto word = starterRoomWord(set);
    if (!word) return 0;
    const auto others = std::count_if(set.where().begin(), set.where().end(),
                                      [&word](const QString& l) { return numberedRoomWord(l) != word; });
    return static_cast<int>(StarterSet::kMaxWhere - others);
}

int starterRoomCount(const StarterSet& set) {
    const auto word = starterRoomWord(set);
    if (!word) return 0;
    return static_cast<int>(std::count_if(set.where().begin(), set.where().end(),
                                          [&word](const QString& l) { return numberedRoomWord(l) == word; }));
}

StarterSet customizeStarter(const StarterSet& set, std::optional<int> roomCount, const QStringList& names) {
    StarterSetData data = set.data();
    const auto word = starterRoomWord(set);
    if (word && roomCount) {
        const int count = std::clamp(*roomCount, 1, std::max(1, starterMaxRooms(set)));
        QStringList where;
        bool inserted = false;
        for (const QString& label : set.where()) {
            if (numberedRoomWord(label) != word) {
                where.append(label);
            } else if (!inserted) {
                for (int n = 1; n <= count; ++n) where.append(*word + u' ' + QString::number(n));
                inserted = true;
            }
        }
        data.columns[2] = where;
    }
    const QStringList who = cleanLabels(names, StarterSet::kMaxWho);
    if (!who.isEmpty()) data.columns[0] = who;
    if (data == set.data()) return set;
    return StarterSet(std::move(data));
}

StarterSet starterFromDraft(const StarterSet& set, const QStringList& what, const QStringList& where,
                            const QStringList& who) {
    StarterSetData data = set.data();
    const QStringList cleaned[3] = {cleanLabels(who, StarterSet::kMaxWho), cleanLabels(what, StarterSet::kMaxWhat),
                                    cleanLabels(where, StarterSet::kMaxWhere)};
    for (int i = 0; i < 3; ++i) {
        if (!cleaned[i].isEmpty()) data.columns[static_cast<size_t>(i)] = cleaned[i];
    }
    if (data == set.data()) return set;
    return StarterSet(std::move(data));
}

}  // namespace corvane::models
