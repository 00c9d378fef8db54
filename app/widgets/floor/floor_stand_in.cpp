/*
 * Writes the floor as plain text: the title, then a line for each room with the people in it.
 */
#include "widgets/floor/floor_stand_in.h"

namespace corvane::widgets {

QString floorStandInText(const QString& title, const FloorViewInputs& inputs) {
    QStringList lines{title};
    for (const QString& room : inputs.rooms) {
        QStringList here;
        // Names follow the key order of the people map, and those who are gone are left out. A
        // room with an incoming page and two people reads "Lab  ●: Ann, Ben".
        for (const models::Presence& p : inputs.people)
            if (!p.gone() && p.room() == room) here << p.name();
        QString line = room;
        if (inputs.incomingRoom == room) line += QStringLiteral("  \u25CF");
        if (!here.isEmpty()) line += QStringLiteral(": ") + here.join(QStringLiteral(", "));
        lines << line;
    }
    if (inputs.rooms.isEmpty()) lines << QStringLiteral("No rooms yet");
    return lines.join(u'\n');
}

}  // namespace corvane::widgets
