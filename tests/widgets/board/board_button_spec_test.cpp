/*
 * Checks how a window size is classified, which button look each class gets, and when two lists of
 * page inputs count as equal. The sizes sit right at the limits, and the equality test changes one
 * element at a time.
 */
#include "widgets/board/board_button_spec.h"
#include "widgets/board/page_inputs.h"

#include <gtest/gtest.h>

#include <QObject>

using namespace corvane::widgets;

TEST(BoardButtonSpec, WindowClassesPickTheButtonLook) {
    struct Case {
        QSizeF window;
        WindowClass expected;
        BoardButtonSpec spec;
    };
    // 599 against 600 wide and 499 against 500 high pin the limits. The first flag follows the
    // height, the second the width, and the third is set when either is.
    const Case cases[] = {
        {{1280, 800}, {false, false, false}, {22, 12, 600, 56, true, true}},
        {{599, 800}, {false, true, true}, {22, 12, 400, 44, false, true}},
        {{600, 500}, {false, false, false}, {22, 12, 600, 56, true, true}},
        {{1280, 499}, {true, false, true}, {22, 12, 400, 44, true, true}},
        {{0, 0}, {true, true, true}, {22, 12, 400, 44, false, true}},
        {{-5, -5}, {true, true, true}, {22, 12, 400, 44, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.window.width() << "x" << c.window.height());
        EXPECT_EQ(windowClassOf(c.window), c.expected);
        // Uses the expected class rather than the computed one, so a wrong class does not also
        // fail this check.
        EXPECT_EQ(boardButtonSpec(c.expected), c.spec);
    }
}

TEST(PageInputs, EqualElementByElementEvenAsNewLists) {
    QObject theme;
    const PageInputs a(QVariantList{QVariant::fromValue(&theme), true, QVariant(), QStringList{"On my way"}});
    const PageInputs b(QVariantList{QVariant::fromValue(&theme), true, QVariant(), QStringList{"On my way"}});
    EXPECT_TRUE(a == b);
    // Objects compare by pointer, so another QObject makes the lists differ.
    QObject other;
    EXPECT_FALSE(a ==
                 PageInputs(QVariantList{QVariant::fromValue(&other), true, QVariant(), QStringList{"On my way"}}));
    EXPECT_FALSE(a == PageInputs(QVariantList{QVariant::fromValue(&theme), true, QVariant()}));
    // An integer 0 must not equal the invalid QVariant in the same place.
    EXPECT_FALSE(a == PageInputs(QVariantList{QVariant::fromValue(&theme), true, 0, QStringList{"On my way"}}));
    EXPECT_TRUE(PageInputs() == PageInputs(QVariantList{}));
}
