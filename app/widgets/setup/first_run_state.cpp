/*
 * Moves the first-run dialog between its steps and collects the answers in plain values, with no
 * signals, so a caller reads the state back after each move. A picked kind fills the room count
 * and the name fields from its built-in starter, and the rooms step is passed over in both
 * directions when that starter has no numbered rooms. A draft takes its own branch, whose result
 * comes from useDraft() instead of finish().
 */
#include "widgets/setup/first_run_state.h"

#include <QRegularExpression>

namespace corvane::widgets {

std::optional<models::StarterSet> FirstRunDialogState::set() const {
    if (!_kind) return std::nullopt;
    return models::starterSetFor(*_kind);
}

std::optional<QString> FirstRunDialogState::roomWord() const {
    const auto starter = set();
    if (!starter) return std::nullopt;
    return models::starterRoomWord(*starter);
}

bool FirstRunDialogState::asksRooms() const { return roomWord().has_value(); }

QString FirstRunDialogState::otherRooms() const {
    const auto starter = set();
    const auto word = roomWord();
    if (!starter || !word) return {};
    // The word is escaped so that punctuation in it matches literally, and the anchors make the
    // whole label count: with the word "Room", "Room 12" is left out while "Room 12b" and "Front
    // desk" stay.
    const QRegularExpression numbered(QStringLiteral("^") + QRegularExpression::escape(*word) +
                                      QStringLiteral(" \\d+$"));
    QStringList others;
    for (const QString& where : starter->where())
        if (!numbered.match(where).hasMatch()) others << where;
    return others.join(QStringLiteral(", "));
}

bool FirstRunDialogState::canRaise() const {
    const auto starter = set();
    return starter && _rooms < models::starterMaxRooms(*starter);
}

void FirstRunDialogState::pick(models::StarterKind kind) {
    _kind = kind;
    const models::StarterSet& starter = models::starterSetFor(kind);
    // Picking again, even the same kind, replaces a changed room count and typed names.
    _rooms = models::starterRoomCount(starter);
    _nameFields = starter.who();
}

void FirstRunDialogState::next() {
    if (_step == kind) {
        if (!_kind) return;
        _step = asksRooms() ? rooms : names;
    } else if (_step < drafted) {
        ++_step;
    }
}

void FirstRunDialogState::back() {
    if (_step == names)
        _step = asksRooms() ? rooms : kind;
    else if (_step == rooms)
        _step = kind;
}

void FirstRunDialogState::lower() {
    if (canLower()) --_rooms;
}

void FirstRunDialogState::raise() {
    if (canRaise()) ++_rooms;
}

void FirstRunDialogState::addName() {
    if (canAddName()) _nameFields << QString();
}

void FirstRunDialogState::setName(int index, const QString& text) {
    // An index outside the list is ignored, and a text of 45 characters keeps its first 40.
    if (index >= 0 && index < _nameFields.size()) _nameFields[index] = text.left(kNameLength);
}

void FirstRunDialogState::draft(const models::StarterSet& set) {
    _drafted = set;
    _kind = set.kind();
    _step = drafted;
}

void FirstRunDialogState::startOver() {
    _drafted.reset();
    _step = kind;
    // A kind that came from a draft was never picked: take its room count from its
    // starter, so the count shown is the count the office gets (the set clamps 0 to 1).
    if (_kind && _rooms == 0) _rooms = models::starterRoomCount(models::starterSetFor(*_kind));
}

models::FirstRunChoice FirstRunDialogState::finish() const {
    models::FirstRunChoice choice;
    if (_kind) choice.kind = *_kind;
    // Without numbered rooms the count keeps the default of FirstRunChoice.
    if (asksRooms()) choice.roomCount = _rooms;
    choice.names = _nameFields;
    return choice;
}

models::FirstRunChoice FirstRunDialogState::useDraft() const {
    models::FirstRunChoice choice;
    if (_drafted) {
        choice.kind = _drafted->kind();
        choice.drafted = _drafted;
    }
    return choice;
}

}  // namespace corvane::widgets
