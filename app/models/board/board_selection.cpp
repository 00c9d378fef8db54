/*
 * Turns taps into picks and picks into a message. Picks are kept in one list per set of the board,
 * and each change made by a tap or long press ends by composing the text anew, which replaces
 * whatever was typed. Values and sounds both come from the same composed columns, so they line up
 * entry by entry. In the dynamic flow the step counts through the sets that have buttons, and a
 * tap also moves it on or asks for the page to be sent.
 */
#include "models/board/board_selection.h"

#include <algorithm>

namespace corvane::models {

namespace {

constexpr ButtonPurpose kComposeOrder[] = {ButtonPurpose::who, ButtonPurpose::what, ButtonPurpose::detail,
                                           ButtonPurpose::where};

// Both position and label must match, so two buttons with the same label in one column stay
// separate picks.
bool same(const Selected& pick, int index, const QString& label) { return pick.index == index && pick.value == label; }

}  // namespace

std::optional<ButtonPurpose> purposeAt(const Board& board, int column, int index) {
    if (column < 0 || column >= board.purposes().size()) return std::nullopt;
    const auto& purposes = board.purposes()[column];
    if (index < 0 || index >= purposes.size()) return std::nullopt;
    return purposes[index];
}

bool isPickedIn(const QList<Selected>& picks, int index, const QString& label) {
    for (const auto& pick : picks)
        if (same(pick, index, label)) return true;
    return false;
}

bool allowsMultiPick(const Board& board, int column, int index, bool multipleRooms) {
    const auto purpose = purposeAt(board, column, index);
    if (!purpose) return false;
    return *purpose != ButtonPurpose::where || multipleRooms;
}

// Yields one composed column for each purpose and set that has picks. With Anna picked as who in
// set 0, and Call and Help as what in set 1, the columns are "Anna" and "Call, Help", and the
// message reads "Anna Call, Help".
QList<ComposedColumn> composedColumnsOf(const Board& board, const Selections& selections) {
    QList<ComposedColumn> out;
    for (const auto purpose : kComposeOrder) {
        for (int c = 0; c < selections.size(); ++c) {
            QList<Selected> picks;
            // A pick outside the board has no purpose and so equals none of the four; it is left
            // out, as are blank labels.
            for (const auto& pick : selections[c])
                if (purposeAt(board, c, pick.index) == purpose && !pick.value.trimmed().isEmpty()) picks.append(pick);
            if (picks.isEmpty()) continue;
            // The first pick's button gives the sound for the whole column; "none" stands when
            // that button can't be found.
            QString sound = QStringLiteral("none");
            if (c < board.itemSets().size()) {
                const auto& items = board.itemSets()[c].items();
                const int first = picks.first().index;
                if (first >= 0 && first < items.size()) sound = items[first].sound();
            }
            ComposedColumn column;
            if (purpose == ButtonPurpose::where) {
                // Rooms stay separate entries instead of one joined text, and only the first
                // carries the sound.
                for (int p = 0; p < picks.size(); ++p)
                    column.items.append({p == 0 ? sound : QStringLiteral("none"), picks[p].value});
            } else {
                QStringList values;
                for (const auto& pick : picks) values.append(pick.value);
                column.items.append({sound, values.join(QStringLiteral(", "))});
            }
            out.append(column);
        }
    }
    return out;
}

QStringList selectedValuesOf(const Board& board, const Selections& selections) {
    QStringList out;
    for (const auto& column : composedColumnsOf(board, selections))
        for (const auto& entry : column.items) out.append(entry.value);
    return out;
}

QStringList selectedSoundsOf(const Board& board, const Selections& selections) {
    QStringList out;
    for (const auto& column : composedColumnsOf(board, selections))
        for (const auto& entry : column.items) out.append(entry.sound);
    return out;
}

std::optional<QString> composedMessageOf(const Board& board, const Selections& selections) {
    const auto values = selectedValuesOf(board, selections);
    if (values.isEmpty()) return std::nullopt;
    return values.join(u' ');
}

QList<int> dynamicOrder(const Board& board) {
    QList<int> order;
    for (int c = 0; c < board.itemSets().size(); ++c)
        if (!board.itemSets()[c].items().isEmpty()) order.append(c);
    return order;
}

QList<Selected> reconcilePicks(const QList<Selected>& picked, const QStringList& labels) {
    QList<Selected> out;
    for (const auto& pick : picked) {
        if (pick.index >= 0 && pick.index < labels.size() && labels[pick.index] == pick.value) {
            out.append(pick);
            continue;
        }
        // With labels A, B, C, a pick of B at position 0 moves to position 1. A label that is gone
        // drops the pick.
        const auto at = labels.indexOf(pick.value);
        if (at >= 0) out.append({pick.value, static_cast<int>(at)});
    }
    return out;
}

void BoardSelection::setBoard(Board board) {
    _board = std::move(board);
    // Noted before reconciling, so that losing the last pick can be told from never having had
    // one. The first case clears the text; the second keeps what the user typed.
    const bool hadPicks = anyPick();
    Selections next;
    const auto& sets = _board.itemSets();
    next.reserve(sets.size());
    for (int c = 0; c < sets.size(); ++c) {
        QStringList labels;
        for (const auto& item : sets[c].items()) labels.append(item.value());
        // A set beyond the old selections starts with an empty list.
        next.append(reconcilePicks(_selections.value(c), labels));
    }
    _selections = next;
    if (anyPick())
        _composeFromPicks();
    else if (hadPicks)
        _composeText.clear();
}

BoardSelection::After BoardSelection::select(int column, const QString& label, int index) {
    if (column < 0 || column >= _selections.size()) return After::nothing;
    auto& picks = _selections[column];
    const bool wasPicked = isPickedIn(picks, index, label);
    const bool dynamic = _preset == LayoutPreset::dynamicFlow;
    // Outside the dynamic flow a tap leaves at most one pick of its purpose in the column, while
    // picks of other purposes stay. With Anna and Ben both picked as who, tapping Anna leaves Anna
    // alone; tapping her again unpicks her.
    if (!dynamic) {
        const auto purpose = purposeAt(_board, column, index);
        QList<Selected> ofPurpose, rest;
        for (const auto& pick : picks)
            (purposeAt(_board, column, pick.index) == purpose ? ofPurpose : rest).append(pick);
        const bool onlyThis = ofPurpose.size() == 1 && same(ofPurpose.first(), index, label);
        if (!onlyThis) rest.append({label, index});
        picks = rest;
        // Rooms picked in other columns go too, so a plain tap never leaves rooms picked in two
        // columns.
        if (purpose == ButtonPurpose::where) {
            for (int c = 0; c < _selections.size(); ++c) {
                if (c == column) continue;
                _selections[c].removeIf(
                    [&](const Selected& pick) { return purposeAt(_board, c, pick.index) == ButtonPurpose::where; });
            }
        }
    } else if (!wasPicked) {
        picks = {{label, index}};
    }
    // Composed before the result is returned, so a caller told to send finds the text ready.
    _composeFromPicks();
    return dynamic ? dynamicAdvance(column) : After::nothing;
}

void BoardSelection::addSelect(int column, const QString& label, int index) {
    if (column < 0 || column >= _selections.size()) return;
    // Buttons outside the board are turned away here as well, since they have no purpose.
    if (!allowsMultiPick(_board, column, index, _multipleRooms)) return;
    auto& picks = _selections[column];
    const auto at = std::find_if(picks.begin(), picks.end(), [&](const Selected& p) { return same(p, index, label); });
    if (at != picks.end())
        picks.erase(at);
    else
        picks.append({label, index});
    _composeFromPicks();
}

bool BoardSelection::isPicked(int column, int index, const QString& label) const {
    return column >= 0 && column < _selections.size() && isPickedIn(_selections[column], index, label);
}

bool BoardSelection::anyPick() const {
    for (const auto& picks : _selections)
        if (!picks.isEmpty()) return true;
    return false;
}

// The step is a position in the order, not a column number: when only sets 0 and 2 have buttons,
// step 1 means set 2. A step outside the order gives -1.
int BoardSelection::dynamicCurrentSet() const {
    const auto order = dynamicOrder(_board);
    return _dynamicStep >= 0 && _dynamicStep < order.size() ? order[_dynamicStep] : -1;
}

bool BoardSelection::dynamicShowsNext() const {
    if (_preset != LayoutPreset::dynamicFlow) return false;
    const int current = dynamicCurrentSet();
    return current >= 0 && current < _selections.size() && _selections[current].size() > 1;
}

// True only for text that stands without picks, such as a typed message.
bool BoardSelection::dynamicShowsSend() const { return !_composeText.trimmed().isEmpty() && !anyPick(); }

BoardSelection::After BoardSelection::dynamicAdvance(int column) {
    const auto order = dynamicOrder(_board);
    const auto at = order.indexOf(column);
    if (at < 0) return After::nothing;
    if (at < order.size() - 1) {
        // The next step follows from the given column, not from the current step, so a tap in an
        // earlier column takes the flow back to just after it.
        _dynamicStep = static_cast<int>(at) + 1;
        return After::nothing;
    }
    return After::send;
}

QString BoardSelection::sendLabel() const {
    // Sizes are signed, so an empty board gives -1 here and the label is "Send".
    const bool beforeLast = _dynamicStep < dynamicOrder(_board).size() - 1;
    return dynamicShowsNext() && beforeLast ? QStringLiteral("Next") : QStringLiteral("Send");
}

void BoardSelection::clearSelections() {
    // Only the inner lists are emptied; the outer list keeps one entry per set, which select needs
    // for its range check.
    for (auto& picks : _selections) picks.clear();
    _dynamicStep = 0;
}

void BoardSelection::resetCompose() {
    clearSelections();
    _composeText.clear();
}

void BoardSelection::setPicks(Selections picks, QString composeText) {
    // Missing columns are padded with empty lists and extra ones cut off. The picks are not
    // checked against labels, and the text is taken as given.
    picks.resize(_board.itemSets().size());
    _selections = std::move(picks);
    _dynamicStep = 0;
    _composeText = std::move(composeText);
}

// Without any value to compose the text becomes empty.
void BoardSelection::_composeFromPicks() { _composeText = composedMessage().value_or(QString()); }

}  // namespace corvane::models
