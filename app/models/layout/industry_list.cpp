/*
 * Holds the built-in table of business kinds, each with its starter words and, for some, a whole
 * sample office. buildIndustries makes the table row by row through industryRow, which wraps the
 * words in a StarterSet. industries() keeps the one copy for the life of the program, and
 * industryOf searches it by kind. Word lists shared by several kinds are constants at the top, so
 * an edit there reaches every row that uses them. The device settings of the samples come from two
 * functions, one for each sound family.
 */
#include "models/layout/industry_list.h"

#include <chrono>

namespace corvane::models {

namespace {

using std::chrono::seconds;

// Used by every row of the spa sound family. These constants are filled during program start, so
// industries() must not be called from another source file's static initialiser, where they may
// still be empty.
const QStringList kSpaReplies = {"On My Way", "Be There Soon", "Finishing up", "Running 5 over", "Can't right now"};
// Used by every row of the classic family. It shares phrases with the spa list but not always
// their spelling: "Finishing Up" here and "Finishing up" there are different texts to an exact
// comparison.
const QStringList kClassicReplies = {"On My Way", "Be There Soon", "Finishing Up", "Can't Make It",
                                     "Send Someone Else"};
// For the classic rows except the veterinary clinic, which words its room states around pets and
// clients.
const QStringList kClassicRoomStates = {"Ready", "Patient in", "Needs cleaning", "Patient waiting", "Out of service"};
const QStringList kClassicPeople = {"Free", "With a patient", "Away"};
// Shared by the classic sample offices; the day spa sample lists its own buttons, with security in
// place of the police.
const QStringList kClinicEmergency = {"Call 911", "Medical Emergency", "Police Requested"};

// Each entry is filled by position: theme, sounds, layout, main view id, alert volume, quick
// replies shown. The view id is plain text, so a misspelt one still compiles. The room tablet is
// the quietest at 0.35, and the front desk alone takes the daylight theme.
QMap<DemoScreenRole, DemoDeviceSettings> classicDevices() {
    return {
        {DemoScreenRole::frontDesk,
         {ThemePack::classicDaylight, SoundPack::classic, LayoutPreset::classic, "plan", 0.6, true}},
        {DemoScreenRole::roomTablet,
         {ThemePack::classicDim, SoundPack::classic, LayoutPreset::classic, "classic", 0.35, true}},
        {DemoScreenRole::hallwayScreen,
         {ThemePack::classicDim, SoundPack::classic, LayoutPreset::bigGrid, "cards", 0.6, true}},
        {DemoScreenRole::staffPhone,
         {ThemePack::classicDim, SoundPack::classic, LayoutPreset::stacked, "list", 0.5, true}},
    };
}

// Matches classicDevices except for the theme and sound packs. Nothing ties the two together, so a
// new volume, view or layout has to be set in both.
QMap<DemoScreenRole, DemoDeviceSettings> spaDevices() {
    return {
        {DemoScreenRole::frontDesk, {ThemePack::spaDaylight, SoundPack::spa, LayoutPreset::classic, "plan", 0.6, true}},
        {DemoScreenRole::roomTablet, {ThemePack::spaDim, SoundPack::spa, LayoutPreset::classic, "classic", 0.35, true}},
        {DemoScreenRole::hallwayScreen, {ThemePack::spaDim, SoundPack::spa, LayoutPreset::bigGrid, "cards", 0.6, true}},
        {DemoScreenRole::staffPhone, {ThemePack::spaDim, SoundPack::spa, LayoutPreset::stacked, "list", 0.5, true}},
    };
}

// A starter's words, named.
struct StarterWords {
    // The rows below name these fields with designated initialisers, which C++ accepts only in
    // declaration order. Moving a field here means moving it in every row, and a field a row
    // leaves out is simply empty.
    QStringList who;
    QStringList what;
    QStringList where;
    QStringList roomStates;
    QStringList quickReplies;
    QStringList peopleStates;
    // Each state is written as a key, the words shown and a length of time, with {} where the
    // state has none.
    QList<StarterState> patientStates;
    QString patientListName;
};

// Leaving out the sample gives a kind without a demonstration office, which demo_seed.cpp skips.
// The words are taken by value so that they can be moved into the starter.
Industry industryRow(StarterKind kind, const char* name, const char* label, SoundPack family, StarterWords words,
                     std::optional<SampleOffice> sample = std::nullopt) {
    // Filled by position; the inner braces hold the three board columns in the order who, what,
    // where.
    StarterSet starter(StarterSetData{kind,
                                      {std::move(words.who), std::move(words.what), std::move(words.where)},
                                      std::move(words.roomStates),
                                      std::move(words.quickReplies),
                                      std::move(words.peopleStates),
                                      std::move(words.patientStates),
                                      std::move(words.patientListName)});
    // The same kind goes into the row and its starter, so the two cannot disagree. Name and label
    // are read as Latin-1, so they must not hold characters beyond it.
    return Industry{.kind = kind,
                    .name = QString::fromLatin1(name),
                    .label = QString::fromLatin1(label),
                    .family = family,
                    .starter = std::move(starter),
                    .sample = std::move(sample)};
}

// Row order matters: the first row is what industryOf falls back to. Sample offices are ordered by
// their place instead, which runs from 1 to 6 without repeats. Every row's patient states begin
// with "arrived", end with "leaving" and include "seated", while the words shown for these keys
// vary by kind. In each sample, every label of the where list also stands in one of the two plan
// rows, so demoFloorLayout has none left to add.
QList<Industry> buildIndustries() {
    QList<Industry> list;
    // Being first makes this the fallback row. The timed service runs 2700 seconds, or 45 minutes.
    // The sample has the same ten rooms as the starter, split into two plan rows of five, so its
    // hallway is 5 * 288 = 1440 wide. Its place of 2 puts it second among the demo seeds although
    // it leads this list.
    list << industryRow(
        StarterKind::daySpa, "daySpa", "Day spa", SoundPack::spa,
        {.who = {"Front desk", "Massage therapist", "Esthetician", "Spa coordinator", "Maintenance"},
         .what = {"Client ready", "In the restroom", "Filling out forms", "Done in 5 minutes", "Turn the room"},
         .where = {"Lobby", "Front Desk", "Tranquil area", "Treatment 1", "Treatment 2", "Infrared sauna", "Salt room",
                   "Hydrotherapy tub", "Hydro-massage table", "Break room"},
         .roomStates = {"Ready", "In session", "Needs cleaning", "Client waiting", "Out of service"},
         .quickReplies = kSpaReplies,
         .peopleStates = {"Free", "With a client", "On break"},
         .patientStates = {{"arrived", "Arrived", {}},
                           {"forms", "Filling out forms", {}},
                           {"restroom", "In the restroom", {}},
                           {"seated", "Waiting", {}},
                           {"timedService", "In sauna, salt or tub", seconds(2700)},
                           {"withStaff", "In service", {}},
                           {"leaving", "Checking out", {}}},
         .patientListName = "Clients"},
        SampleOffice{
            .place = 2,
            .who = {"Front desk", "Maya", "Theo", "Lena", "Spa coordinator"},
            .where = {"Lobby", "Front Desk", "Tranquil area", "Treatment 1", "Treatment 2", "Infrared sauna",
                      "Salt room", "Hydrotherapy tub", "Hydro-massage table", "Break room"},
            .emergencyButtons = {"Call 911", "Medical Emergency", "Security Needed"},
            .channelName = "Treatment rooms",
            .planTopRow = {"Lobby", "Front Desk", "Tranquil area", "Infrared sauna", "Salt room"},
            .planBottomRow = {"Treatment 1", "Treatment 2", "Hydrotherapy tub", "Hydro-massage table", "Break room"},
            .devices = spaDevices()});
    // Has no sample office, so demoSeedFor answers this kind with the first seed, the dental
    // office. The same goes for the next four rows.
    list << industryRow(StarterKind::medSpa, "medSpa", "Med spa", SoundPack::spa,
                        {.who = {"Provider", "Nurse injector", "Esthetician", "Front desk", "Coordinator"},
                         .what = {"Guest ready", "On My Way", "Consult needed", "Room turned", "Numbing started"},
                         .where = {"Lobby", "Front Desk", "Treatment 1", "Laser room", "Consult room", "Recovery"},
                         .roomStates = {"Ready", "In treatment", "Needs turning", "Patient waiting", "Out of service"},
                         .quickReplies = kSpaReplies,
                         .peopleStates = {"Free", "With a guest", "Away"},
                         .patientStates = {{"arrived", "Arrived", {}},
                                           {"seated", "Waiting", {}},
                                           {"withStaff", "In service", {}},
                                           {"leaving", "Checking out", {}}},
                         .patientListName = "Guests"});
    // Color processing is the one timed state here, at 1800 seconds or 30 minutes.
    list << industryRow(StarterKind::salonStudio, "salonStudio", "Salon and studio", SoundPack::spa,
                        {.who = {"Stylist", "Colorist", "Front desk", "Assistant", "Manager"},
                         .what = {"Guest ready", "On My Way", "Color check", "Station open", "Running 5 over"},
                         .where = {"Lobby", "Front Desk", "Station 1", "Station 2", "Shampoo bar", "Color bar"},
                         .roomStates = {"Ready", "In service", "Needs cleanup", "Guest waiting", "Out of service"},
                         .quickReplies = kSpaReplies,
                         .peopleStates = {"Free", "With a guest", "On break"},
                         .patientStates = {{"arrived", "Arrived", {}},
                                           {"seated", "Waiting", {}},
                                           {"shampoo", "At the shampoo bar", {}},
                                           {"processing", "Color processing", seconds(1800)},
                                           {"withStaff", "In service", {}},
                                           {"leaving", "Checking out", {}}},
                         .patientListName = "Guests"});
    // Uses the key "timedService" as the day spa does, but with 30 minutes instead of 45, so a
    // length belongs to the row and not to the key.
    list << industryRow(StarterKind::resortSpa, "resortSpa", "Resort or hotel spa", SoundPack::spa,
                        {.who = {"Spa attendant", "Massage therapist", "Esthetician", "Front desk", "Spa manager"},
                         .what = {"Guest ready", "On My Way", "Robe and slippers", "Room turned", "Towels needed"},
                         .where = {"Lobby", "Front Desk", "Relaxation lounge", "Treatment 1", "Treatment 2",
                                   "Treatment 3", "Couples suite", "Steam room", "Pool deck", "Locker room"},
                         .roomStates = {"Ready", "In session", "Needs turning", "Guest waiting", "Out of service"},
                         .quickReplies = kSpaReplies,
                         .peopleStates = {"Free", "With a guest", "On break"},
                         .patientStates = {{"arrived", "Arrived", {}},
                                           {"changing", "Changing", {}},
                                           {"seated", "Relaxing", {}},
                                           {"timedService", "In steam or pool", seconds(1800)},
                                           {"withStaff", "In treatment", {}},
                                           {"leaving", "Checking out", {}}},
                         .patientListName = "Guests"});
    // No state here is timed, although the treatment itself is a session.
    list << industryRow(
        StarterKind::massagePractice, "massagePractice", "Massage practice", SoundPack::spa,
        {.who = {"Massage therapist", "Front desk", "Owner", "Assistant"},
         .what = {"Client ready", "On My Way", "Intake done", "Table ready", "Running 5 over"},
         .where = {"Lobby", "Front Desk", "Room 1", "Room 2", "Room 3", "Laundry"},
         .roomStates = {"Ready", "In session", "Needs fresh linens", "Client waiting", "Out of service"},
         .quickReplies = kSpaReplies,
         .peopleStates = {"Free", "With a client", "On break"},
         .patientStates = {{"arrived", "Arrived", {}},
                           {"forms", "Filling out forms", {}},
                           {"seated", "Waiting", {}},
                           {"withStaff", "In session", {}},
                           {"leaving", "Checking out", {}}},
         .patientListName = "Clients"});
    // The only row without a "withStaff" state, so code that looks for that key must cope with its
    // absence. The timed service comes before "seated", which here reads "Resting", and lasts 3600
    // seconds or one hour.
    list << industryRow(
        StarterKind::floatSaunaStudio, "floatSaunaStudio", "Float or sauna studio", SoundPack::spa,
        {.who = {"Front desk", "Float attendant", "Sauna host", "Manager"},
         .what = {"Guest ready", "On My Way", "Suite turned", "Towels needed", "Session over"},
         .where = {"Lobby", "Front Desk", "Float suite 1", "Float suite 2", "Sauna", "Cold plunge", "Shower room"},
         .roomStates = {"Ready", "In session", "Needs cleaning", "Guest waiting", "Out of service"},
         .quickReplies = kSpaReplies,
         .peopleStates = {"Free", "With a guest", "On break"},
         .patientStates = {{"arrived", "Arrived", {}},
                           {"showering", "Showering", {}},
                           {"timedService", "In float or sauna", seconds(3600)},
                           {"seated", "Resting", {}},
                           {"leaving", "Checking out", {}}},
         .patientListName = "Guests"});
    // Place 1 makes this sample the first demo seed and so the fallback for kinds that have none.
    // Its rooms go beyond the starter's: Hygiene becomes two rooms, and Consult and Break room are
    // added, twelve in all in two rows of six. Numbing is timed at 480 seconds, or 8 minutes.
    list << industryRow(
        StarterKind::dentalOffice, "dentalOffice", "Dental office", SoundPack::classic,
        {.who = {"Dentist", "Hygienist", "Assistant", "Front desk", "Office manager"},
         .what = {"Needed", "Patient Ready", "Doctor Check", "Numbing", "Room Ready", "Phone Call"},
         .where = {"Lobby", "Front Desk", "Op 1", "Op 2", "Op 3", "Hygiene", "X-ray", "Sterilization", "Lab"},
         .roomStates = kClassicRoomStates,
         .quickReplies = kClassicReplies,
         .peopleStates = kClassicPeople,
         .patientStates = {{"arrived", "Checked in", {}},
                           {"seated", "Waiting", {}},
                           {"withStaff", "With staff", {}},
                           {"numbing", "Numbing", seconds(480)},
                           {"xray", "X-ray", {}},
                           {"readyDoctor", "Ready for doctor", {}},
                           {"leaving", "Ready to leave", {}}},
         .patientListName = "Patients"},
        SampleOffice{.place = 1,
                     .who = {"Dr. Alvarez", "Dr. Brennan", "Hana", "Marcus", "Assistant", "Front desk"},
                     .where = {"Lobby", "Front Desk", "Op 1", "Op 2", "Op 3", "Hygiene 1", "Hygiene 2", "X-ray",
                               "Sterilization", "Consult", "Lab", "Break room"},
                     .emergencyButtons = kClinicEmergency,
                     .channelName = "Hygiene",
                     .planTopRow = {"Lobby", "Front Desk", "Consult", "X-ray", "Sterilization", "Lab"},
                     .planBottomRow = {"Op 1", "Op 2", "Op 3", "Hygiene 1", "Hygiene 2", "Break room"},
                     .devices = classicDevices()});
    // Dilating is timed at 1200 seconds, or 20 minutes. The sample adds a contact lens room and a
    // break room to the starter's eight places, which fills two plan rows of five.
    list << industryRow(
        StarterKind::eyeCarePractice, "eyeCarePractice", "Eye care practice", SoundPack::classic,
        {.who = {"Optometrist", "Technician", "Optician", "Front desk", "Scribe"},
         .what = {"Needed", "Patient Ready", "Dilated", "Pre-test done", "Room Ready", "Phone Call"},
         .where = {"Lobby", "Front Desk", "Exam 1", "Exam 2", "Exam 3", "Pre-test", "Optical", "Imaging"},
         .roomStates = kClassicRoomStates,
         .quickReplies = kClassicReplies,
         .peopleStates = kClassicPeople,
         .patientStates = {{"arrived", "Checked in", {}},
                           {"seated", "Waiting", {}},
                           {"pretest", "Pre-testing", {}},
                           {"dilating", "Dilating", seconds(1200)},
                           {"withStaff", "With doctor", {}},
                           {"optical", "At optical", {}},
                           {"leaving", "Ready to leave", {}}},
         .patientListName = "Patients"},
        SampleOffice{.place = 3,
                     .who = {"Dr. Okafor", "Dr. Lindqvist", "Priya", "Sam", "Optician", "Front desk"},
                     .where = {"Lobby", "Front Desk", "Exam 1", "Exam 2", "Exam 3", "Pre-test", "Optical", "Imaging",
                               "Contact lens room", "Break room"},
                     .emergencyButtons = kClinicEmergency,
                     .channelName = "Pre-test",
                     .planTopRow = {"Lobby", "Front Desk", "Optical", "Pre-test", "Imaging"},
                     .planBottomRow = {"Exam 1", "Exam 2", "Exam 3", "Contact lens room", "Break room"},
                     .devices = classicDevices()});
    // Keeps the shared replies and people states but has room states of its own. The sample has
    // place 6 and so comes last among the demo seeds, even though two later rows have samples too.
    list << industryRow(
        StarterKind::veterinaryClinic, "veterinaryClinic", "Veterinary clinic", SoundPack::classic,
        {.who = {"Veterinarian", "Vet tech", "Assistant", "Front desk", "Kennel staff"},
         .what = {"Needed", "Pet Ready", "Doctor Check", "Lab Results", "Room Ready", "Phone Call"},
         .where = {"Lobby", "Front Desk", "Exam 1", "Exam 2", "Exam 3", "Treatment", "Surgery", "X-ray", "Kennels",
                   "Lab"},
         .roomStates = {"Ready", "Pet in", "Needs cleaning", "Client waiting", "Out of service"},
         .quickReplies = kClassicReplies,
         .peopleStates = kClassicPeople,
         .patientStates = {{"arrived", "Checked in", {}},
                           {"seated", "Waiting", {}},
                           {"weighed", "Weighed", {}},
                           {"withStaff", "With doctor", {}},
                           {"treatment", "In treatment", {}},
                           {"leaving", "Ready to leave", {}}},
         .patientListName = "Patients"},
        SampleOffice{.place = 6,
                     .who = {"Dr. Hollis", "Dr. Varga", "Casey", "Jordan", "Kennel staff", "Front desk"},
                     .where = {"Lobby", "Front Desk", "Exam 1", "Exam 2", "Exam 3", "Treatment", "Surgery", "X-ray",
                               "Kennels", "Lab"},
                     .emergencyButtons = kClinicEmergency,
                     .channelName = "Treatment",
                     .planTopRow = {"Lobby", "Front Desk", "Treatment", "Surgery", "X-ray"},
                     .planBottomRow = {"Exam 1", "Exam 2", "Exam 3", "Kennels", "Lab"},
                     .devices = classicDevices()});
    // The hearing test carries no length, unlike numbing or dilating in the rows above. The sample
    // adds a fourth exam room and a break room to the starter's eight places.
    list << industryRow(
        StarterKind::entPractice, "entPractice", "ENT practice", SoundPack::classic,
        {.who = {"Doctor", "Audiologist", "Medical assistant", "Nurse", "Front desk"},
         .what = {"Needed", "Patient Ready", "Doctor Check", "Hearing test", "Room Ready", "Phone Call"},
         .where = {"Lobby", "Front Desk", "Exam 1", "Exam 2", "Exam 3", "Audiology booth", "Scope room",
                   "Procedure room"},
         .roomStates = kClassicRoomStates,
         .quickReplies = kClassicReplies,
         .peopleStates = kClassicPeople,
         .patientStates = {{"arrived", "Checked in", {}},
                           {"seated", "Waiting", {}},
                           {"hearingTest", "Hearing test", {}},
                           {"withStaff", "With staff", {}},
                           {"readyDoctor", "Ready for doctor", {}},
                           {"leaving", "Ready to leave", {}}},
         .patientListName = "Patients"},
        SampleOffice{.place = 4,
                     .who = {"Dr. Reyes", "Dr. Whitfield", "Nora", "Eli", "Nurse", "Front desk"},
                     .where = {"Lobby", "Front Desk", "Exam 1", "Exam 2", "Exam 3", "Exam 4", "Audiology booth",
                               "Scope room", "Procedure room", "Break room"},
                     .emergencyButtons = kClinicEmergency,
                     .channelName = "Audiology",
                     .planTopRow = {"Lobby", "Front Desk", "Audiology booth", "Scope room", "Procedure room"},
                     .planBottomRow = {"Exam 1", "Exam 2", "Exam 3", "Exam 4", "Break room"},
                     .devices = classicDevices()});
    // The sample adds only a break room to the starter's nine places, again making two plan rows
    // of five. Its place of 5 sets it ahead of the veterinary clinic among the demo seeds.
    list << industryRow(StarterKind::medicalOffice, "medicalOffice", "Medical office", SoundPack::classic,
                        {.who = {"Doctor", "Nurse", "Medical assistant", "Front desk", "Lab tech"},
                         .what = {"Needed", "Patient Ready", "Vitals done", "Doctor Check", "Room Ready", "Phone Call"},
                         .where = {"Lobby", "Front Desk", "Exam 1", "Exam 2", "Exam 3", "Exam 4", "Lab",
                                   "Procedure room", "Nurse station"},
                         .roomStates = kClassicRoomStates,
                         .quickReplies = kClassicReplies,
                         .peopleStates = kClassicPeople,
                         .patientStates = {{"arrived", "Checked in", {}},
                                           {"seated", "Waiting", {}},
                                           {"vitals", "Vitals taken", {}},
                                           {"withStaff", "With staff", {}},
                                           {"readyDoctor", "Ready for doctor", {}},
                                           {"lab", "At lab", {}},
                                           {"leaving", "Ready to leave", {}}},
                         .patientListName = "Patients"},
                        SampleOffice{.place = 5,
                                     .who = {"Dr. Nakamura", "Dr. Ellison", "Rosa", "Jamal", "Lab tech", "Front desk"},
                                     .where = {"Lobby", "Front Desk", "Exam 1", "Exam 2", "Exam 3", "Exam 4", "Lab",
                                               "Procedure room", "Nurse station", "Break room"},
                                     .emergencyButtons = kClinicEmergency,
                                     .channelName = "Nurses",
                                     .planTopRow = {"Lobby", "Front Desk", "Nurse station", "Lab", "Procedure room"},
                                     .planBottomRow = {"Exam 1", "Exam 2", "Exam 3", "Exam 4", "Break room"},
                                     .devices = classicDevices()});
    return list;
}

}  // namespace

// Built on the first call and constant from then on. Callers may keep references and pointers into
// it, as buildSeeds does while it sorts.
const QList<Industry>& industries() {
    static const QList<Industry> list = buildIndustries();
    return list;
}

const Industry& industryOf(StarterKind kind) {
    for (const Industry& industry : industries())
        if (industry.kind == kind) return industry;
    // A kind without a row gets the day spa, whereas demoSeedFor falls back to the dental office;
    // the two lists are ordered differently.
    return industries().first();
}

}  // namespace corvane::models
