#include "models/layout/demo_seed.h"

namespace corvane::models {

namespace {

using std::chrono::seconds;

const QStringList kSeedClassicReplies = {"On My Way", "Be There Soon", "Finishing Up", "Can't Make It",
                                         "Send Someone Else"};
const QStringList kSeedSpaReplies = {"On My Way", "Be There Soon", "Finishing up", "Running 5 over", "Can't right now"};
const QStringList kSeedClassicRoomStates = {"Ready", "Patient in", "Needs cleaning", "Patient waiting",
                                            "Out of service"};
const QStringList kSeedClassicPeople = {"Free", "With a patient", "Away"};
const QStringList kClinicEmergency = {"Call 911", "Medical Emergency", "Police Requested"};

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

QMap<DemoScreenRole, DemoDeviceSettings> spaDevices() {
    return {
        {DemoScreenRole::frontDesk, {ThemePack::spaDaylight, SoundPack::spa, LayoutPreset::classic, "plan", 0.6, true}},
        {DemoScreenRole::roomTablet, {ThemePack::spaDim, SoundPack::spa, LayoutPreset::classic, "classic", 0.35, true}},
        {DemoScreenRole::hallwayScreen, {ThemePack::spaDim, SoundPack::spa, LayoutPreset::bigGrid, "cards", 0.6, true}},
        {DemoScreenRole::staffPhone, {ThemePack::spaDim, SoundPack::spa, LayoutPreset::stacked, "list", 0.5, true}},
    };
}

QList<DemoSeed> buildSeeds() {
    QList<DemoSeed> seeds;
    seeds.append(DemoSeed{
        DemoIndustry::dentalOffice,
        StarterKind::dentalOffice,
        {"Dr. Alvarez", "Dr. Brennan", "Hana", "Marcus", "Assistant", "Front desk"},
        {"Needed", "Patient Ready", "Doctor Check", "Numbing", "Room Ready", "Phone Call"},
        {"Lobby", "Front Desk", "Op 1", "Op 2", "Op 3", "Hygiene 1", "Hygiene 2", "X-ray", "Sterilization", "Consult",
         "Lab", "Break room"},
        kSeedClassicRoomStates,
        kSeedClassicPeople,
        {{"arrived", "Checked in", {}},
         {"seated", "Waiting", {}},
         {"withStaff", "With staff", {}},
         {"numbing", "Numbing", seconds(480)},
         {"xray", "X-ray", {}},
         {"readyDoctor", "Ready for doctor", {}},
         {"leaving", "Ready to leave", {}}},
        "Patients",
        kSeedClassicReplies,
        kClinicEmergency,
        "Hygiene",
        {"Lobby", "Front Desk", "Consult", "X-ray", "Sterilization", "Lab"},
        {"Op 1", "Op 2", "Op 3", "Hygiene 1", "Hygiene 2", "Break room"},
        classicDevices(),
    });
    seeds.append(DemoSeed{
        DemoIndustry::daySpa,
        StarterKind::daySpa,
        {"Front desk", "Maya", "Theo", "Lena", "Spa coordinator"},
        {"Client ready", "In the restroom", "Filling out forms", "Done in 5 minutes", "Turn the room"},
        {"Lobby", "Front Desk", "Tranquil area", "Treatment 1", "Treatment 2", "Infrared sauna", "Salt room",
         "Hydrotherapy tub", "Hydro-massage table", "Break room"},
        {"Ready", "In session", "Needs cleaning", "Client waiting", "Out of service"},
        {"Free", "With a client", "On break"},
        {{"arrived", "Arrived", {}},
         {"forms", "Filling out forms", {}},
         {"restroom", "In the restroom", {}},
         {"seated", "Waiting", {}},
         {"timedService", "In sauna, salt or tub", seconds(2700)},
         {"withStaff", "In service", {}},
         {"leaving", "Checking out", {}}},
        "Clients",
        kSeedSpaReplies,
        {"Call 911", "Medical Emergency", "Security Needed"},
        "Treatment rooms",
        {"Lobby", "Front Desk", "Tranquil area", "Infrared sauna", "Salt room"},
        {"Treatment 1", "Treatment 2", "Hydrotherapy tub", "Hydro-massage table", "Break room"},
        spaDevices(),
    });
    seeds.append(DemoSeed{
        DemoIndustry::eyeCarePractice,
        StarterKind::eyeCarePractice,
        {"Dr. Okafor", "Dr. Lindqvist", "Priya", "Sam", "Optician", "Front desk"},
        {"Needed", "Patient Ready", "Dilated", "Pre-test done", "Room Ready", "Phone Call"},
        {"Lobby", "Front Desk", "Exam 1", "Exam 2", "Exam 3", "Pre-test", "Optical", "Imaging", "Contact lens room",
         "Break room"},
        kSeedClassicRoomStates,
        kSeedClassicPeople,
        {{"arrived", "Checked in", {}},
         {"seated", "Waiting", {}},
         {"pretest", "Pre-testing", {}},
         {"dilating", "Dilating", seconds(1200)},
         {"withStaff", "With doctor", {}},
         {"optical", "At optical", {}},
         {"leaving", "Ready to leave", {}}},
        "Patients",
        kSeedClassicReplies,
        kClinicEmergency,
        "Pre-test",
        {"Lobby", "Front Desk", "Optical", "Pre-test", "Imaging"},
        {"Exam 1", "Exam 2", "Exam 3", "Contact lens room", "Break room"},
        classicDevices(),
    });
    seeds.append(DemoSeed{
        DemoIndustry::entPractice,
        StarterKind::entPractice,
        {"Dr. Reyes", "Dr. Whitfield", "Nora", "Eli", "Nurse", "Front desk"},
        {"Needed", "Patient Ready", "Doctor Check", "Hearing test", "Room Ready", "Phone Call"},
        {"Lobby", "Front Desk", "Exam 1", "Exam 2", "Exam 3", "Exam 4", "Audiology booth", "Scope room",
         "Procedure room", "Break room"},
        kSeedClassicRoomStates,
        kSeedClassicPeople,
        {{"arrived", "Checked in", {}},
         {"seated", "Waiting", {}},
         {"hearingTest", "Hearing test", {}},
         {"withStaff", "With staff", {}},
         {"readyDoctor", "Ready for doctor", {}},
         {"leaving", "Ready to leave", {}}},
        "Patients",
        kSeedClassicReplies,
        kClinicEmergency,
        "Audiology",
        {"Lobby", "Front Desk", "Audiology booth", "Scope room", "Procedure room"},
        {"Exam 1", "Exam 2", "Exam 3", "Exam 4", "Break room"},
        classicDevices(),
    });
    seeds.append(DemoSeed{
        DemoIndustry::medicalOffice,
        StarterKind::medicalOffice,
        {"Dr. Nakamura", "Dr. Ellison", "Rosa", "Jamal", "Lab tech", "Front desk"},
        {"Needed", "Patient Ready", "Vitals done", "Doctor Check", "Room Ready", "Phone Call"},
        {"Lobby", "Front Desk", "Exam 1", "Exam 2", "Exam 3", "Exam 4", "Lab", "Procedure room", "Nurse station",
         "Break room"},
        kSeedClassicRoomStates,
        kSeedClassicPeople,
        {{"arrived", "Checked in", {}},
         {"seated", "Waiting", {}},
         {"vitals", "Vitals taken", {}},
         {"withStaff", "With staff", {}},
         {"readyDoctor", "Ready for doctor", {}},
         {"lab", "At lab", {}},
         {"leaving", "Ready to leave", {}}},
        "Patients",
        kSeedClassicReplies,
        kClinicEmergency,
        "Nurses",
        {"Lobby", "Front Desk", "Nurse station", "Lab", "Procedure room"},
        {"Exam 1", "Exam 2", "Exam 3", "Exam 4", "Break room"},
        classicDevices(),
    });
    seeds.append(DemoSeed{
        DemoIndustry::veterinaryClinic,
        StarterKind::veterinaryClinic,
        {"Dr. Hollis", "Dr. Varga", "Casey", "Jordan", "Kennel staff", "Front desk"},
        {"Needed", "Pet Ready", "Doctor Check", "Lab Results", "Room Ready", "Phone Call"},
        {"Lobby", "Front Desk", "Exam 1", "Exam 2", "Exam 3", "Treatment", "Surgery", "X-ray", "Kennels", "Lab"},
        {"Ready", "Pet in", "Needs cleaning", "Client waiting", "Out of service"},
        kSeedClassicPeople,
        {{"arrived", "Checked in", {}},
         {"seated", "Waiting", {}},
         {"weighed", "Weighed", {}},
         {"withStaff", "With doctor", {}},
         {"treatment", "In treatment", {}},
         {"leaving", "Ready to leave", {}}},
        "Patients",
        kSeedClassicReplies,
        kClinicEmergency,
        "Treatment",
        {"Lobby", "Front Desk", "Treatment", "Surgery", "X-ray"},
        {"Exam 1", "Exam 2", "Exam 3", "Kennels", "Lab"},
        classicDevices(),
    });
    return seeds;
}

// Sample-plan room and hallway sizes and rows, as in the automatic layout.
constexpr double kSeedRoomWidth = 288;
constexpr double kSeedRoomHeight = 192;
constexpr double kSeedMargin = 32;
constexpr double kSeedBottomRowY = 296;
constexpr double kSeedHallY = 224;
constexpr double kSeedHallHeight = 72;

}  // namespace

QString DemoIndustryInfo::label(DemoIndustry industry) {
    switch (industry) {
        case DemoIndustry::dentalOffice: return QStringLiteral("Dental office");
        case DemoIndustry::daySpa: return QStringLiteral("Day spa");
        case DemoIndustry::eyeCarePractice: return QStringLiteral("Eye care practice");
        case DemoIndustry::entPractice: return QStringLiteral("ENT practice");
        case DemoIndustry::medicalOffice: return QStringLiteral("Medical office");
        case DemoIndustry::veterinaryClinic: return QStringLiteral("Veterinary clinic");
    }
    return {};
}

QString DemoScreenRoleInfo::label(DemoScreenRole role) {
    switch (role) {
        case DemoScreenRole::frontDesk: return QStringLiteral("Front desk");
        case DemoScreenRole::roomTablet: return QStringLiteral("Room tablet");
        case DemoScreenRole::hallwayScreen: return QStringLiteral("Hallway or lounge screen");
        case DemoScreenRole::staffPhone: return QStringLiteral("Staff phone");
    }
    return {};
}

StarterSet DemoSeed::starter() const {
    return StarterSet(StarterSetData{
        starterKind, {who, what, where}, roomStates, quickReplies, peopleStates, patientStates, patientListName});
}

const QList<DemoSeed>& demoSeeds() {
    static const QList<DemoSeed> seeds = buildSeeds();
    return seeds;
}

const DemoSeed& demoSeedFor(DemoIndustry industry) {
    for (const DemoSeed& seed : demoSeeds()) {
        if (seed.industry == industry) return seed;
    }
    return demoSeeds().first();
}

FloorPlan demoFloorLayout(const DemoSeed& seed) {
    QStringList top = seed.planTopRow;
    QStringList bottom = seed.planBottomRow;
    for (const QString& label : seed.where) {
        if (top.contains(label) || bottom.contains(label)) continue;
        (bottom.size() < top.size() ? bottom : top).append(label);
    }
    QList<FloorElement> elements;
    bool waitingTaken = false;
    auto addRow = [&](const QStringList& row, double y, FloorDoorSide door) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            const bool waiting = !waitingTaken && row[i] == QLatin1String("Lobby");
            waitingTaken = waitingTaken || waiting;
            elements.append(FloorElement(row[i], FloorElementKind::room,
                                         kSeedMargin + kSeedRoomWidth * static_cast<double>(i), y, kSeedRoomWidth,
                                         kSeedRoomHeight, door, 0.5, {}, waiting));
        }
    };
    addRow(top, kSeedMargin, FloorDoorSide::south);
    addRow(bottom, kSeedBottomRowY, FloorDoorSide::north);
    if (!top.isEmpty() || !bottom.isEmpty()) {
        const double longest = static_cast<double>(std::max(top.size(), bottom.size()));
        elements.append(FloorElement(QStringLiteral("Hallway"), FloorElementKind::hall, kSeedMargin, kSeedHallY,
                                     kSeedRoomWidth * longest, kSeedHallHeight, FloorDoorSide::south, 1.0));
    }
    return FloorPlan(elements, true, {}, FloorPlan::kDefaultPatientColor, FloorPlan::kDefaultStaffColor);
}

}  // namespace corvane::models
