// The editable list kit and the small setup dialogs.

#include "screens/setup/shell/editable_section.h"
#include "models/layout/layout_item.h"
#include "screens/setup/buttons/reorder_columns_dialog.h"
#include "screens/setup/shell/setup_dialogs.h"
#include "support/wait_until.h"
#include "ui/focus_guard.h"
#include "widgets/corv_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace corvane::testing {

namespace {

using screens::setup::EditableSection;
using screens::setup::EditableSectionSpec;
using screens::setup::EditSet;
using screens::setup::SectionState;

// Gives each item its list position as the second LayoutItem argument and leaves the edit, delete,
// move and reorder callbacks unset, so a test assigns just the ones it checks. The do-nothing
// onAdd matters: with a null one the section shows its disabled full button instead.
EditableSectionSpec spec(QStringList labels, SectionState state = SectionState::ready) {
    EditableSectionSpec s;
    s.accent = Qt::blue;
    s.borderColour = Qt::gray;
    s.gradientTop = Qt::white;
    s.gradientBottom = Qt::lightGray;
    s.title = QStringLiteral("Who");
    s.emptyText = QStringLiteral("No buttons yet.");
    s.errorText = QStringLiteral("Could not load.");
    for (int i = 0; i < labels.size(); ++i) s.items << models::LayoutItem(labels[i], i);
    s.onAdd = [] {};
    s.state = state;
    return s;
}

// Visibility is asked relative to root, so this works on a section that was never shown. A widget
// that doesn't exist counts as not shown, so a false result covers both a hidden part and one that
// was never built.
bool shows(QWidget& root, const char* key) {
    auto* w = root.findChild<QWidget*>(QString::fromLatin1(key));
    return w && w->isVisibleTo(&root);
}

}  // namespace

TEST(EditableSectionTest, BodyFollowsTheLoadState) {
    struct Case {
        SectionState state;
        QStringList items;
        bool loading, error, rows, empty, add;
    };
    // The loading and error cases carry an item on purpose: the state must win over the content,
    // so "A" gets no row there. In the ready state the items decide between rows and the empty
    // text, and Add shows in both.
    const Case cases[] = {
        {SectionState::loading, {"A"}, true, false, false, false, false},
        {SectionState::error, {"A"}, false, true, false, false, false},
        {SectionState::ready, {"A"}, false, false, true, false, true},
        {SectionState::ready, {}, false, false, false, true, true},
    };
    for (const Case& c : cases) {
        EditableSection section(spec(c.items, c.state));
        EXPECT_EQ(shows(section, "setup-section-loading"), c.loading);
        EXPECT_EQ(shows(section, "section-error"), c.error);
        EXPECT_EQ(shows(section, "setup-section-rows"), c.rows);
        EXPECT_EQ(shows(section, "setup-section-empty"), c.empty);
        EXPECT_EQ(shows(section, "setup-section-add"), c.add);
    }
}

TEST(EditableSectionTest, WithoutAnAddActionTheButtonIsFull) {
    auto s = spec({"A"});
    s.onAdd = nullptr;
    EditableSection section(s);
    auto* add = section.findChild<QPushButton*>("setup-section-add");
    EXPECT_EQ(add->text(), QStringLiteral("Add button (full)"));
    EXPECT_FALSE(add->isEnabled());
}

TEST(EditableSectionTest, RowsShowUnnamedAndTheHiddenMark) {
    auto s = spec({});
    // The second and third items both have a fourth argument, but only "Hidden;" brings the mark,
    // so a non-empty text there isn't enough. The first item has an empty label, which the row
    // replaces with "(unnamed)".
    s.items = {models::LayoutItem(QString(), 0), models::LayoutItem(QStringLiteral("Lab"), 1, "none", "Hidden;"),
               models::LayoutItem(QStringLiteral("Desk"), 2, "none", "is=where;")};
    EditableSection section(s);
    const auto rows = section.rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->labelShown(), QStringLiteral("(unnamed)"));
    EXPECT_FALSE(rows[0]->showsHiddenMark());
    EXPECT_TRUE(rows[1]->showsHiddenMark());
    EXPECT_FALSE(rows[2]->showsHiddenMark());
}

TEST(EditableSectionTest, TapsAndRemovalsReportTheRowIndex) {
    // Each callback appends to its own list, so comparing whole lists checks the index, that the
    // callback ran exactly once, and that a click on Remove or Move didn't also count as an edit.
    QList<int> edited, removed, moved;
    auto s = spec({"A", "B", "C"});
    s.onEdit = [&](int i) { edited << i; };
    s.onDelete = [&](int i) { removed << i; };
    s.onItemMove = [&](int i) { moved << i; };
    EditableSection section(s);
    section.resize(400, 400);
    section.show();
    // The point is in the row's own coordinates and the event goes straight to the row, so this is
    // a tap on the row itself and not on one of its buttons.
    QTest::mouseClick(section.rows()[1], Qt::LeftButton, {}, QPoint(20, 10));
    section.rows()[2]->findChild<QAbstractButton*>("setup-row-remove")->click();
    section.rows()[0]->findChild<QAbstractButton*>("setup-row-move")->click();
    EXPECT_EQ(edited, QList<int>{1});
    EXPECT_EQ(removed, QList<int>{2});
    EXPECT_EQ(moved, QList<int>{0});
}

// Remove by Space rebuilds the card: the focus goes where the part around the card names
// (here none: the window itself), not to the window's first stop, the next row's Remove or
// the card's Add, which opens a dialog; the next Space, Enter, Space, Enter press nothing.
TEST(EditableSectionTest, ARemoveByKeyboardLeavesTheFocusWhereTheNextKeysPressNothing) {
    QWidget window;
    window.resize(400, 500);
    // The window's focus rule, as the navigator holds it in the app.
    ui::FocusGuard guard(&window);
    auto* column = new QVBoxLayout(&window);
    auto* back = new QPushButton(QStringLiteral("Back"), &window);
    column->addWidget(back);
    QStringList labels{"A", "B", "C"};
    QList<int> removed;
    // Declared before it can be built, because the delete callback inside make needs the pointer
    // and the section needs a spec from make. It is assigned before any key is sent, so the
    // callback never sees null.
    EditableSection* section = nullptr;
    // A std::function rather than auto, since the lambda calls itself through its own name. It
    // captures by reference, so each call builds the spec from the labels as they are at that
    // moment.
    std::function<EditableSectionSpec()> make = [&] {
        EditableSectionSpec s = spec(labels);
        s.onDelete = [&](int i) {
            removed << i;
            // The label must go before make() runs, or the rebuilt card would still hold the
            // removed row. Removing index 1 from A, B, C leaves A, C, and the new rows again match
            // the list positions that the next onDelete would report.
            labels.removeAt(i);
            section->setSpec(make());
        };
        return s;
    };
    section = new EditableSection(make(), &window);
    column->addWidget(section);
    window.show();
    QApplication::setActiveWindow(&window);
    // Window activation arrives asynchronously, and a widget has the keyboard focus only while its
    // window is active, so setting the focus has to wait for this.
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
    auto* remove = section->rows()[1]->findChild<QAbstractButton*>("setup-row-remove");
    ASSERT_TRUE(remove);
    remove->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return remove->hasFocus(); }));

    // Keys go to the window handle and not to a chosen widget, so Qt delivers them to whatever
    // holds the focus. That lets the later keys show where the focus really went. The old button
    // pointer isn't used again, as the rebuild may have deleted it.
    QTest::keyClick(window.windowHandle(), Qt::Key_Space);
    ASSERT_TRUE(settle());
    EXPECT_EQ(removed, QList<int>{1});
    EXPECT_EQ(QApplication::focusWidget(), &window);
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Space, Qt::Key_Return}) {
        QTest::keyClick(window.windowHandle(), key);
        ASSERT_TRUE(settle());
    }
    EXPECT_EQ(removed, QList<int>{1}) << "nothing more removed";
    EXPECT_EQ(labels, (QStringList{"A", "C"}));
}

TEST(EditableSectionTest, ReorderReportsFromAndFinalIndex) {
    // The centres are the rows' middle heights before the drag, and the result is the index the
    // row has once it has been taken out and put back.
    const QList<double> centres = {20, 60, 100};
    struct Case {
        int from;
        double drop;
        int to;
    };
    // The results match the number of other rows whose centre lies above the drop. From 0 at 80,
    // the others are at 60 and 100, one is above, so 1. From 1 at 61, the others are at 20 and
    // 100, so it stays at 1.
    const Case cases[] = {{0, 80, 1}, {2, 5, 0}, {1, 61, 1}, {0, 150, 2}, {1, 10, 0}};
    for (const Case& c : cases) EXPECT_EQ(screens::setup::reorderFinalIndex(c.from, c.drop, centres), c.to);

    QList<QPair<int, int>> moves;
    auto s = spec({"A", "B", "C"});
    s.onReorder = [&](int from, int to) { moves << qMakePair(from, to); };
    EditableSection section(s);
    section.resize(400, 400);
    section.show();
    QCoreApplication::processEvents();
    const auto rows = section.rows();
    // Centres are mapped into the section's coordinates, the ones endDrag is given, and read after
    // the events have run so that the layout has placed the rows.
    auto centreOf = [&](int i) { return rows[i]->mapTo(&section, QPointF(0, rows[i]->height() / 2.0)).y(); };
    // The first row dragged below the second, the last to the top, one dropped where it was.
    section.beginDrag(0);
    section.endDrag((centreOf(1) + centreOf(2)) / 2);
    section.beginDrag(2);
    section.endDrag(centreOf(0) - 5);
    section.beginDrag(1);
    section.endDrag(centreOf(1));
    // Three drags give two reports: dropping a row on its own centre yields the index it started
    // from, and onReorder isn't called for that.
    EXPECT_EQ(moves, (QList<QPair<int, int>>{{0, 1}, {2, 0}}));
}

TEST(SetupDialogsTest, ColumnOrderShowsOnlyTheNamesAndHandlesAndAppliesTheMoves) {
    QList<EditSet> columns;
    for (const char* name : {"Who", "What", "Where"}) {
        EditSet column;
        column.name = QString::fromLatin1(name);
        columns << column;
    }
    screens::setup::ReorderColumnsDialog dialog(columns);
    dialog.show();
    const auto names = [](const QList<EditSet>& sets) {
        QStringList out;
        for (const EditSet& set : sets) out << set.name;
        return out;
    };
    // No title line (it would stand empty above the note), no add or remove control.
    EXPECT_EQ(dialog.findChild<QWidget*>(QStringLiteral("setup-section-title")), nullptr);
    EXPECT_FALSE(shows(dialog, "setup-section-add"));
    EXPECT_FALSE(shows(dialog, "setup-row-remove"));
    ASSERT_EQ(dialog.findChildren<screens::setup::EditableRow*>().size(), 3);

    dialog.move(0, 2);
    dialog.move(5, 0);  // out of range: ignored
    // The working order changes with each move, while applied() stays empty until Apply is
    // pressed, so a caller can tell a finished reorder from an abandoned one.
    EXPECT_EQ(names(dialog.order()), (QStringList{"What", "Where", "Who"}));
    EXPECT_FALSE(dialog.applied());
    auto* apply = dialog.findChild<widgets::CorvButton*>(QStringLiteral("setup-reorder-apply"));
    QTest::mouseClick(apply, Qt::LeftButton, {}, apply->rect().center());
    ASSERT_TRUE(dialog.applied());
    EXPECT_EQ(names(*dialog.applied()), (QStringList{"What", "Where", "Who"}));
}

TEST(SetupDialogsTest, MoveTargetListsColumnsWithTheirCounts) {
    EditSet one = EditSet::blank(QString());
    one.items << models::LayoutItem(QStringLiteral("A"), 0);
    EditSet seven = EditSet::blank(QStringLiteral("What"));
    for (int i = 0; i < 7; ++i) seven.items << models::LayoutItem(QString::number(i), i);
    EXPECT_EQ(screens::setup::buttonCountText(1), QStringLiteral("1 button"));
    EXPECT_EQ(screens::setup::buttonCountText(7), QStringLiteral("7 buttons"));
    EXPECT_EQ(screens::setup::buttonCountText(0), QStringLiteral("0 buttons"));
    // The buttons are named after the column's position in this list, and chosen() returns that
    // same position, so choosing "setup-move-1" means the column "What".
    screens::setup::MoveTargetDialog dialog({one, seven});
    auto* first = dialog.findChild<QAbstractButton*>("setup-move-0");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(), QStringLiteral("(unnamed)"));
    dialog.findChild<QAbstractButton*>("setup-move-1")->click();
    EXPECT_EQ(dialog.chosen(), std::optional<int>(1));
}

TEST(SetupDialogsTest, ColumnNameIsTrimmedAndValidated) {
    const QList<EditSet> columns = {EditSet::blank(QStringLiteral("Who")), EditSet::blank(QStringLiteral("Rooms"))};
    using screens::setup::validateColumnName;
    // The last argument is the index of the column being renamed, which the duplicate check skips;
    // nullopt compares against all columns. Case is ignored, and the message quotes the existing
    // spelling: "rooms" is refused as "Rooms". A nullopt result means the name is accepted.
    EXPECT_EQ(validateColumnName(QStringLiteral("  "), columns, std::nullopt), QStringLiteral("Enter a column name"));
    EXPECT_EQ(validateColumnName(QStringLiteral("rooms"), columns, std::nullopt),
              QStringLiteral("A column named \"Rooms\" already exists"));
    EXPECT_EQ(validateColumnName(QStringLiteral("ROOMS"), columns, 1), std::nullopt) << "its own name";

    QStringList validated;
    screens::setup::ColumnNameDialog dialog(false, QStringLiteral("  Rooms  "), [&](const QString& name) {
        validated << name;
        return validateColumnName(name, columns, std::nullopt);
    });
    dialog.submit();
    // The dialog trims before it calls the validator, so the validator sees "Rooms" without the
    // spaces. A returned text is kept as the error shown.
    EXPECT_EQ(validated, QStringList{"Rooms"});
    EXPECT_EQ(dialog.errorShown(), QStringLiteral("A column named \"Rooms\" already exists"));
    QTest::keyClicks(dialog.field(), QStringLiteral("x"));
    EXPECT_TRUE(dialog.errorShown().isEmpty()) << "a change of the text clears the error";
    dialog.field()->setText(QStringLiteral(" Where "));
    dialog.submit();
    EXPECT_EQ(dialog.name(), std::optional<QString>(QStringLiteral("Where")));
}

TEST(SetupDialogsTest, ConfirmAnswersTrueFalseOrNothing) {
    for (const char* key : {"setup-confirm-ok", "setup-confirm-cancel"}) {
        screens::setup::ConfirmDialog dialog(QStringLiteral("Delete \"Lab\"?"), QStringLiteral("Gone for good."),
                                             QStringLiteral("Delete"));
        dialog.show();
        auto* button = dialog.findChild<widgets::CorvButton*>(QString::fromLatin1(key));
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        // Both buttons give an engaged optional, true for OK and false for Cancel. Escape, below,
        // leaves it empty, so a caller must check for a value before reading the answer.
        EXPECT_EQ(dialog.answer(), std::optional<bool>(QString::fromLatin1(key) == "setup-confirm-ok"));
    }
    screens::setup::ConfirmDialog outside(QStringLiteral("T"), QStringLiteral("M"), QStringLiteral("OK"));
    outside.show();
    QTest::keyClick(&outside, Qt::Key_Escape);
    EXPECT_FALSE(outside.answer().has_value());
}

TEST(SetupDialogsTest, DialogsAreAsTallAsTheirContentUpToTheListBound) {
    screens::setup::ConfirmDialog confirm(QStringLiteral("Delete \"Lab\"?"), QStringLiteral("Gone for good."),
                                          QStringLiteral("Delete"));
    confirm.show();
    auto* message = confirm.findChild<QLabel*>(QStringLiteral("setup-confirm-message"));
    ASSERT_TRUE(message);
    auto* area = confirm.findChild<QScrollArea*>();
    ASSERT_TRUE(area);
    // A wrapped label's height depends on its width, so the expected height is taken at the
    // viewport's actual width.
    EXPECT_EQ(area->height(), message->heightForWidth(area->viewport()->width())) << "no empty band around it";
    auto* title = confirm.findChild<QLabel*>(QStringLiteral("setup-dialog-title"));
    // QRect::bottom() is top + height - 1, hence the extra 1: a title at top 10 with height 20 has
    // bottom 29, and an area starting at 45 leaves 45 - 29 - 1 = 15 free pixels.
    EXPECT_EQ(area->geometry().top() - title->geometry().bottom() - 1, widgets::kDialogTitleGap);
    auto* cancel = confirm.findChild<QWidget*>(QStringLiteral("setup-confirm-cancel"));
    EXPECT_EQ(cancel->geometry().top() - area->geometry().bottom() - 1, 20) << "the buttons' gap";

    QList<EditSet> many;
    // Forty rows are enough to pass the bound, so the list must stop at exactly the maximum
    // height; the single row further down checks that the bound isn't used as a fixed height.
    for (int i = 0; i < 40; ++i) many << EditSet::blank(QString::number(i));
    screens::setup::MoveTargetDialog longList(many);
    longList.show();
    auto* list = longList.findChild<QScrollArea*>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->height(), widgets::kDialogListMaxHeight) << "a long list scrolls within its bound";
    screens::setup::MoveTargetDialog shortList({EditSet::blank(QStringLiteral("Who"))});
    shortList.show();
    EXPECT_LT(shortList.findChild<QScrollArea*>()->height(), 100) << "one row leaves no empty band";
}

}  // namespace corvane::testing
