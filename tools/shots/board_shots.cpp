// The board grid in each preset, with the app's board buttons.

#include "models/board/board.h"
#include "models/board/layout_preset.h"
#include "shot_list.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/board/board_button_spec.h"
#include "widgets/board/board_grid_view.h"
#include "widgets/corv_button.h"
#include "widgets/shrink_group.h"

#include <QVBoxLayout>

#include <deque>

namespace corvane::shots {
namespace {

using models::Board;
using models::LayoutItem;
using models::LayoutItemSet;
using models::LayoutPreset;

// Draws sample boards in a BoardGridView, one shot for each layout preset plus four special cases:
// a later flow step, an empty board and an oversized board in two presets. makeShots collects the
// states once; each holds a lambda that builds its board only when the shot is taken. showBoard
// derives the window class from the stage, takes the button measures from that class and gives the
// view a factory that makes the buttons, all of them joined in one shrink group.
LayoutItemSet setOf(const QString& name, int size, const QStringList& labels, const QList<int>& fullWidth = {}) {
    QList<LayoutItem> items;
    for (const QString& label : labels) {
        // The size before the append is this item's index, so fullWidth holds positions counted
        // from 0. In the office board's Messages set, {7} picks the eighth label, "Emergency".
        const bool full = fullWidth.contains(int(items.size()));
        items.append(
            LayoutItem(label, items.size(), QStringLiteral("none"), full ? QStringLiteral("full-width") : QString()));
    }
    return LayoutItemSet(name, size, {}, {}, {}, items);
}

// A front desk's board: rooms, people, what is wanted and a few longer notes.
Board officeBoard() {
    return Board(
        {setOf(QStringLiteral("Rooms"), 1,
               {QStringLiteral("Room 1"), QStringLiteral("Room 2"), QStringLiteral("Room 3"), QStringLiteral("Room 4"),
                QStringLiteral("X-ray"), QStringLiteral("Front desk")}),
         setOf(QStringLiteral("Staff"), 1,
               {QStringLiteral("Dr. Adams"), QStringLiteral("Dr. Baker"), QStringLiteral("Hygienist"),
                QStringLiteral("Assistant"), QStringLiteral("Office manager")}),
         setOf(QStringLiteral("Messages"), 2,
               {QStringLiteral("Patient ready"), QStringLiteral("Please come"), QStringLiteral("Sterilisation needed"),
                QStringLiteral("Phone call"), QStringLiteral("Running late"), QStringLiteral("Lab case arrived"),
                QStringLiteral("Next patient is here and waiting in reception"), QStringLiteral("Emergency")},
               {7}),
         setOf(QStringLiteral("Time"), 1,
               {QStringLiteral("Now"), QStringLiteral("2 min"), QStringLiteral("5 min"), QStringLiteral("10 min")})},
        {});
}

// Far more than any office has, with labels no button can hold.
Board hostileBoard() {
    QList<LayoutItemSet> sets;
    const QString longWord = QStringLiteral("Supercalifragilisticexpialidocious-and-then-some-more");
    const QString sentence = QStringLiteral(
        "A label typed as a whole sentence that explains far too much for "
        "any button on any screen to show at once");
    for (int s = 0; s < 24; ++s) {
        QStringList labels;
        for (int i = 0; i < 60; ++i) {
            // The first matching test wins. Index 3 gets the long word and index 1 the sentence;
            // 31 meets both conditions (31 % 7 is 3, 31 % 5 is 1) and gets the long word.
            if (i % 7 == 3)
                labels.append(longWord);
            else if (i % 5 == 1)
                labels.append(sentence);
            else
                labels.append(QStringLiteral("Item %1.%2").arg(s + 1).arg(i + 1));
        }
        // Sizes cycle 1, 2, 3 over the sets. The full-width positions 0 and 30 meet neither test
        // above, so in set 1 they are the plain labels "Item 1.1" and "Item 1.31". In total the
        // board has 24 times 60, or 1440, items.
        sets.append(setOf(QStringLiteral("Set %1").arg(s + 1), 1 + s % 3, labels, {0, 30}));
    }
    return Board(sets, {});
}

// The board filling the stage, 12 px in, with buttons as the main screen makes them.
void showBoard(ShotStage& stage, const Board& board, LayoutPreset preset, int step = 0) {
    // One window class feeds both the button spec and the compact flag passed to setBoard, so
    // buttons and grid are set up for the same kind of window.
    const widgets::WindowClass window = widgets::windowClassOf(QSizeF(stage.size()));
    const widgets::BoardButtonSpec spec = widgets::boardButtonSpec(window);
    // Belongs to the stage because the factory below keeps a pointer to it after this function has
    // returned.
    auto* group = new widgets::ShrinkGroup(&stage);
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(12, 12, 12, 12);
    // Captures the group pointer and the spec by value, as these locals are gone once showBoard
    // returns. The palette is chosen by set number through a function, so the button asks the
    // current AppButtons for its colours instead of holding fixed ones.
    auto* view = new widgets::BoardGridView([group, spec](int set, int, const LayoutItem& item, QWidget* parent) {
        auto* button = new widgets::CorvButton(
            item.value(), [set](const ui::AppButtons& b) { return b.paletteAt(set); }, parent);
        button->setFontSize(spec.fontSize);
        button->setMinFontSize(spec.minFontSize);
        button->setFontWeight(QFont::Weight(spec.fontWeight));
        button->setMinHeight(spec.minHeight);
        button->setWrapWords(spec.wrapWords);
        button->setAutoSize(spec.autoSize);
        button->setGroup(group);
        return button;
    });
    layout->addWidget(view);
    stage.fill(host);
    // Comes last, once the view is in the host and the host fills the stage.
    view->setBoard(board, preset, step, window.compact);
}

ShotState presetShot(LayoutPreset preset) {
    static std::deque<QByteArray> names;  // stable addresses for the names
    // The state is given a raw pointer into this array, so the entry has to outlive the call.
    // Appending to a std::deque leaves its existing elements where they are, so earlier names stay
    // valid.
    names.push_back("board-" + models::layoutPresetName(preset).toLatin1());
    return {names.back().constData(), [preset](ShotStage& s) { showBoard(s, officeBoard(), preset); }};
}

std::vector<ShotState> makeShots() {
    std::vector<ShotState> shots;
    // The 4 stands for the extra states pushed after the loop. It only saves reallocations; a
    // wrong count would not change the result.
    shots.reserve(std::size(models::kAllLayoutPresets) + 4);
    for (LayoutPreset preset : models::kAllLayoutPresets) shots.push_back(presetShot(preset));
    shots.push_back(
        {"board-dynamicFlow-step2", [](ShotStage& s) { showBoard(s, officeBoard(), LayoutPreset::dynamicFlow, 2); }});
    // A default-made Board has no sets, which shows what the view draws when there is nothing to
    // press.
    shots.push_back({"board-no-buttons", [](ShotStage& s) { showBoard(s, Board(), LayoutPreset::classic); }});
    shots.push_back({"board-hostile", [](ShotStage& s) { showBoard(s, hostileBoard(), LayoutPreset::classic); }});
    shots.push_back(
        {"board-hostile-bigGrid", [](ShotStage& s) { showBoard(s, hostileBoard(), LayoutPreset::bigGrid); }});
    return shots;
}

}  // namespace

// The list is built on the first call and kept, so presetShot adds its names once per run and
// callers can hold on to the reference.
const std::vector<ShotState>& boardShots() {
    static const std::vector<ShotState> kShots = makeShots();
    return kShots;
}

}  // namespace corvane::shots
