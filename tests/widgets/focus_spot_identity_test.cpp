// Rows of one kind share their names and labels ("Remove door 1" is the next door's
// once door 1 goes): a rebuilt view finds its focused control again by what it stands
// for, and when that is gone the focus goes home, never to the row that took its place.

#include "ui/focus_guard.h"
#include "widgets/focus_spot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace corvane;

namespace {

// One × a door, numbered by its place and known by its door.
struct DoorRows {
    DoorRows() {
        window.resize(300, 300);
        auto* column = new QVBoxLayout(&window);
        home = new QPushButton(QStringLiteral("+ Door"), &window);
        home->setObjectName(QStringLiteral("home"));
        column->addWidget(home);
        rows = new QWidget(&window);
        new QVBoxLayout(rows);
        column->addWidget(rows);
    }

    void build(const QStringList& doors) {
        for (QPushButton* old : rows->findChildren<QPushButton*>()) {
            old->hide();
            old->deleteLater();
        }
        for (int i = 0; i < doors.size(); ++i) {
            auto* remove = new QPushButton(QStringLiteral("×"), rows);
            remove->setObjectName(QStringLiteral("floor-door-remove"));
            remove->setAccessibleName(QStringLiteral("Remove door ") + QString::number(i + 1));
            ui::FocusGuard::setIdentity(remove, QStringLiteral("remove ") + doors[i]);
            rows->layout()->addWidget(remove);
            remove->show();
        }
    }

    QPushButton* door(const QString& code) const {
        for (QPushButton* b : rows->findChildren<QPushButton*>())
            if (b->isVisible() && ui::FocusGuard::identityOf(b) == QStringLiteral("remove ") + code) return b;
        return nullptr;
    }

    QWidget window;
    QPushButton* home = nullptr;
    QWidget* rows = nullptr;
};

}  // namespace

TEST(FocusSpotIdentity, AControlIsFoundAgainByWhatItStandsForNotByItsPlaceOrWords) {
    struct Case {
        const char* what;
        QStringList before;
        QString focused;
        QStringList after;
        // The door whose × has the focus after; empty for home.
        QString rests;
    };
    const Case cases[] = {
        {"door 1 removed: not the new door 1's ×", {"S:1.00", "N:0.30", "E:0.50"}, "S:1.00", {"N:0.30", "E:0.50"}, ""},
        {"door 2 moved up to door 1: still its ×", {"S:1.00", "N:0.30"}, "N:0.30", {"N:0.30"}, "N:0.30"},
        {"an update that changes nothing", {"S:1.00", "N:0.30"}, "N:0.30", {"S:1.00", "N:0.30"}, "N:0.30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DoorRows rows;
        rows.build(c.before);
        rows.window.show();
        QApplication::setActiveWindow(&rows.window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&rows.window));
        QPushButton* focused = rows.door(c.focused);
        ASSERT_TRUE(focused);
        focused->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(focused->hasFocus());
        const widgets::FocusSpot spot = widgets::FocusSpot::inside(rows.rows);
        rows.build(c.after);
        spot.restore(rows.rows, rows.home);
        QWidget* expected = c.rests.isEmpty() ? static_cast<QWidget*>(rows.home) : rows.door(c.rests);
        ASSERT_TRUE(expected);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
}
