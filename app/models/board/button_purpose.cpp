/*
 * Turns purposes into texts and back, and finds the who and room columns by title. Titles and
 * names are compared trimmed and lower-cased, and the column searches fall back to a position when
 * no title fits.
 */
#include "models/board/button_purpose.h"

namespace corvane::models {

namespace {

QString normalTitle(const QString& title) { return title.trimmed().toLower(); }

}  // namespace

QString buttonPurposeName(ButtonPurpose purpose) {
    switch (purpose) {
        case ButtonPurpose::who: return QStringLiteral("who");
        case ButtonPurpose::what: return QStringLiteral("what");
        case ButtonPurpose::detail: return QStringLiteral("detail");
        case ButtonPurpose::where: return QStringLiteral("where");
    }
    // Reached only by a value outside the four purposes; it gives an empty string.
    return {};
}

QString buttonPurposeLabel(ButtonPurpose purpose) {
    switch (purpose) {
        case ButtonPurpose::who: return QStringLiteral("Who");
        case ButtonPurpose::what: return QStringLiteral("What");
        case ButtonPurpose::detail: return QStringLiteral("Detail");
        case ButtonPurpose::where: return QStringLiteral("Where");
    }
    return {};
}

std::optional<ButtonPurpose> purposeByName(const std::optional<QString>& name) {
    if (!name) return std::nullopt;
    const QString wanted = normalTitle(*name);
    for (auto p : {ButtonPurpose::who, ButtonPurpose::what, ButtonPurpose::detail, ButtonPurpose::where})
        if (buttonPurposeName(p) == wanted) return p;
    return std::nullopt;
}

QDebug operator<<(QDebug debug, ButtonPurpose purpose) {
    // Restores the caller's quoting and spacing settings once this value is written.
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << "ButtonPurpose." << buttonPurposeName(purpose);
    return debug;
}

// The first pass covers all titles before the second begins, so a later "Who" wins over an earlier
// other title: "Team", "Who" gives 1.
int whoColumnIndex(const QStringList& titles) {
    for (int i = 0; i < titles.size(); ++i)
        if (normalTitle(titles[i]) == QLatin1String("who")) return i;
    for (int i = 0; i < titles.size(); ++i)
        if (normalTitle(titles[i]) != QLatin1String("where")) return i;
    return -1;
}

int defaultRoomColumnIndex(const QStringList& titles) {
    if (titles.isEmpty()) return -1;
    for (int i = 0; i < titles.size(); ++i)
        if (normalTitle(titles[i]) == QLatin1String("where")) return i;
    return static_cast<int>(titles.size()) - 1;
}

int resolveRoomColumn(const QStringList& titles, const std::optional<QString>& configured) {
    if (titles.isEmpty()) return -1;
    // With titles "Who", "ROOM", "Room", a configured "Room" finds column 2 exactly, while " room
    // " finds column 1 in the looser search. An absent or empty setting goes straight to the
    // default.
    if (configured && !configured->isEmpty()) {
        const int exactIndex = static_cast<int>(titles.indexOf(*configured));
        if (exactIndex >= 0) return exactIndex;
        const QString wanted = normalTitle(*configured);
        for (int i = 0; i < titles.size(); ++i)
            if (normalTitle(titles[i]) == wanted) return i;
    }
    return defaultRoomColumnIndex(titles);
}

}  // namespace corvane::models
