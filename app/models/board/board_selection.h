#pragma once

// Picking buttons on the board and what the picks compose: the rules for a tap
// and a long press per button purpose, the composed values and sounds, the
// step-by-step flow, and keeping picks valid when the board changes.

#include "models/board/board.h"
#include "models/board/button_purpose.h"
#include "models/board/layout_preset.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::models {

// One picked button: its label as it was picked and its position in its column.
struct Selected {
    QString value;
    int index = 0;
    friend bool operator==(const Selected&, const Selected&) = default;
};

using Selections = QList<QList<Selected>>;

struct ComposedEntry {
    QString sound;
    QString value;
    friend bool operator==(const ComposedEntry&, const ComposedEntry&) = default;
};

struct ComposedColumn {
    QList<ComposedEntry> items;
    friend bool operator==(const ComposedColumn&, const ComposedColumn&) = default;
};

// The board's purpose of that button; none outside the board.
std::optional<ButtonPurpose> purposeAt(const Board& board, int column, int index);
bool isPickedIn(const QList<Selected>& picks, int index, const QString& label);
// A long press may add to a multiple pick: never without a purpose, a room
// only while several rooms are allowed.
bool allowsMultiPick(const Board& board, int column, int index, bool multipleRooms);

// Composed columns for who, what, detail, where, each in board order.
QList<ComposedColumn> composedColumnsOf(const Board& board, const Selections& selections);
QStringList selectedValuesOf(const Board& board, const Selections& selections);
QStringList selectedSoundsOf(const Board& board, const Selections& selections);
// The values joined with spaces; none without values.
std::optional<QString> composedMessageOf(const Board& board, const Selections& selections);

// The columns that have buttons: the steps of the dynamic flow.
QList<int> dynamicOrder(const Board& board);

// Each pick kept where its label still stands, else moved to the label's first
// position, else dropped.
QList<Selected> reconcilePicks(const QList<Selected>& picked, const QStringList& labels);

// The picks, the step and the composed text of one board.
class BoardSelection {
public:
    BoardSelection() = default;

    // A new board (after a layout apply): picks reconciled against it.
    void setBoard(Board board);
    const Board& board() const { return _board; }
    void setPreset(LayoutPreset preset) { _preset = preset; }
    LayoutPreset preset() const { return _preset; }
    void setMultipleRooms(bool on) { _multipleRooms = on; }

    const Selections& selections() const { return _selections; }
    int dynamicStep() const { return _dynamicStep; }
    // The message being composed; picks set it, the user may edit it.
    const QString& composeText() const { return _composeText; }
    void setComposeText(QString text) { _composeText = std::move(text); }

    // What a tap asks of the screen after the picks changed.
    enum class After { nothing, send };
    // A tap on a board button.
    After select(int column, const QString& label, int index);
    // A long press: toggles the button in its column's multiple pick.
    void addSelect(int column, const QString& label, int index);
    bool isPicked(int column, int index, const QString& label) const;

    QList<ComposedColumn> selectedColumns() const { return composedColumnsOf(_board, _selections); }
    std::optional<QString> composedMessage() const { return composedMessageOf(_board, _selections); }
    bool anyPick() const;

    int dynamicCurrentSet() const;
    bool dynamicShowsNext() const;
    bool dynamicShowsSend() const;
    // Moves past that column's step; at the last step the page is sent.
    After dynamicAdvance(int column);
    // "Next" while a multiple pick waits on a step before the last, else "Send".
    QString sendLabel() const;

    // Every column's picks emptied and the flow back at its first step.
    void clearSelections();
    // Picks and text cleared (after a send).
    void resetCompose();
    // Picks made elsewhere (a page composed on the floor views) and their text; one
    // list per set of the board, the flow back at its first step.
    void setPicks(Selections picks, QString composeText);

private:
    void _composeFromPicks();

    Board _board;
    LayoutPreset _preset = LayoutPreset::classic;
    bool _multipleRooms = false;
    Selections _selections;
    int _dynamicStep = 0;
    QString _composeText;
};

}  // namespace corvane::models
