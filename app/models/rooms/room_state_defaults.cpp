/*
 * Builds the starting status buttons for rooms, people and patients, and picks the word for a
 * person being served, in clinical or hospitality wording. The list functions pass a literal table
 * to buttonsOf, which takes one of the two labels in each row according to the theme pack. The
 * noun functions look first at one process-wide override, and while that is set the pack no longer
 * affects them. The override has no lock, so setting and reading it must not overlap between
 * threads.
 */
#include "models/rooms/room_state_defaults.h"

namespace corvane::models {

namespace {

// Without a pack the optional is empty and never equals hospitality, so clinical wording is the
// fallback.
bool hospitality(std::optional<ThemePack> pack) { return vocabularyFor(pack) == RoomStateVocabulary::hospitality; }

// The id and tone are shared by both wordings, so a change of pack alters labels only and ids
// still match.
struct DefaultState {
    const char* id;
    const char* clinical;
    const char* hospitality;
    int tone;
};

QList<RoomStateButton> buttonsOf(std::initializer_list<DefaultState> states, std::optional<ThemePack> pack) {
    const bool spa = hospitality(pack);
    QList<RoomStateButton> result;
    // Ids are decoded as Latin-1 and labels as UTF-8, so only a label may hold characters beyond
    // Latin-1.
    for (const auto& s : states)
        result.append(RoomStateButton({.id = QString::fromLatin1(s.id),
                                       .label = QString::fromUtf8(spa ? s.hospitality : s.clinical),
                                       .tone = s.tone}));
    return result;
}

// The one process-wide value the rooms screen and the room-state recorder set;
// kept here because every label reader must see the latest value.
std::optional<QString>& nounOverride() {
    static std::optional<QString> value;
    return value;
}

}  // namespace

std::optional<RoomStateVocabulary> vocabularyFor(std::optional<ThemePack> pack) {
    if (!pack) return std::nullopt;
    // With no default label the compiler can warn when a new pack has no case; the return below
    // covers a value outside the cases.
    switch (*pack) {
        case ThemePack::classicDim:
        case ThemePack::classicDaylight: return RoomStateVocabulary::clinical;
        case ThemePack::spaDim:
        case ThemePack::spaDaylight: return RoomStateVocabulary::hospitality;
    }
    return std::nullopt;
}

QList<RoomStateButton> defaultRoomStatesFor(std::optional<ThemePack> pack) {
    return buttonsOf({{"ready", "Ready", "Ready", 0},
                      {"inUse", "Patient in", "In session", 1},
                      {"turning", "Needs cleaning", "Needs turning", 2},
                      {"waiting", "Patient waiting", "Guest waiting", 3},
                      {"blocked", "Out of service", "Out of service", 4}},
                     pack);
}

// Tones are not positions here: "away" is third in the list but has tone 3, the tone "waiting" has
// among the rooms.
QList<RoomStateButton> defaultPeopleStatesFor(std::optional<ThemePack> pack) {
    return buttonsOf(
        {{"free", "Free", "Free", 0}, {"engaged", "With a patient", "With a guest", 1}, {"away", "Away", "Away", 3}},
        pack);
}

QList<RoomStateButton> defaultPatientStatesFor(std::optional<ThemePack> pack) {
    return buttonsOf({{"arrived", "Checked in", "Arrived", 0},
                      {"seated", "Waiting", "Waiting", 3},
                      {"withStaff", "With staff", "In service", 1},
                      {"leaving", "Ready to leave", "Checking out", 2}},
                     pack);
}

QString defaultPatientListNameFor(std::optional<ThemePack> pack) {
    return hospitality(pack) ? QStringLiteral("Guests") : QStringLiteral("Patients");
}

std::optional<QString> personNounOverride() { return nounOverride(); }

void setPersonNounOverride(const std::optional<QString>& noun) { nounOverride() = noun; }

QString personNoun(std::optional<ThemePack> pack) {
    // Only the optional is tested, so an override holding an empty text still wins over the pack.
    if (const auto& o = nounOverride()) return *o;
    return hospitality(pack) ? QStringLiteral("Guest") : QStringLiteral("Patient");
}

QString personNounPlural(std::optional<ThemePack> pack) { return personNoun(pack) + u's'; }

std::optional<QString> personNounFromListName(const std::optional<QString>& name) {
    const QString t = name.value_or(QString()).trimmed();
    if (t.isEmpty()) return std::nullopt;
    // Without this a list named just "s" would lose its only letter and give an empty noun.
    if (t.size() == 1) return t;
    if (t.endsWith(u's') || t.endsWith(u'S')) return t.left(t.size() - 1);
    return t;
}

}  // namespace corvane::models
