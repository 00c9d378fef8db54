#include "widgets/update_notice.h"
#include "platform/url/url_opener.h"
#include "ui/snack_bar_messenger.h"
#include "widgets/corv_button.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

using namespace corvane::widgets;

namespace {

class FakeOpener final : public corvane::platform::UrlOpener {
public:
    enum class Answer { opened, refused, throws };
    Answer answer = Answer::opened;
    QList<QUrl> opened;
    bool open(const QUrl& url) override {
        // The address is recorded before the answer is chosen, so a call that throws still counts
        // as an attempt.
        opened.append(url);
        if (answer == Answer::throws) throw std::runtime_error("no browser");
        return answer == Answer::opened;
    }
};

}  // namespace

TEST(UpdateNotice, ShowsOnlyForANewerVersionNotDismissed) {
    FakeOpener opener;
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    // The notice starts without a parent; addWidget() places it in the window, which then owns it.
    auto* notice = new UpdateNotice(QStringLiteral("2.2.0"), opener);
    column->addWidget(notice);
    column->addStretch();
    window.resize(800, 400);
    window.show();

    struct Row {
        std::optional<QString> latest;
        bool shown;
    };
    // No version, an equal one, an older one and an unreadable one all keep the notice hidden. The
    // row that shows it has to stay last, because the checks after the loop read the notice as 2.3
    // left it.
    const Row rows[] = {{std::nullopt, false},
                        {QStringLiteral("2.2.0"), false},
                        {QStringLiteral("2.1"), false},
                        {QStringLiteral("x"), false},
                        {QStringLiteral("2.3"), true}};
    for (const Row& row : rows) {
        notice->setLatest(row.latest);
        EXPECT_EQ(notice->isVisible(), row.shown) << row.latest.value_or("none").toStdString();
        if (!row.shown) {
            EXPECT_EQ(notice->heightForWidth(800), 0) << "takes no space";
        }
    }
    EXPECT_EQ(notice->messageText(), QStringLiteral("Corvane 2.3 is available. This device is on 2.2.0."));
    EXPECT_TRUE(notice->messageLabel()->text().contains(QStringLiteral("Corvane 2.3 is available.")));
    EXPECT_EQ(notice->closeButton()->toolTip(), QStringLiteral("Dismiss"));
    EXPECT_GE(notice->closeButton()->width(), 32);

    QTest::mouseClick(notice->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(notice->dismissed(), QStringLiteral("2.3"));
    // The dismissal belongs to the version, not to the widget: offering 2.3 again changes nothing,
    // while 2.4 differs from the dismissed value and shows.
    notice->setLatest(QStringLiteral("2.3"));
    EXPECT_FALSE(notice->isVisible()) << "stays dismissed for 2.3";
    notice->setLatest(QStringLiteral("2.4"));
    EXPECT_TRUE(notice->isVisible()) << "a newer version shows again";
}

TEST(UpdateNotice, OneRowWhenWideButtonBelowWhenNarrow) {
    // Stands in for the text measurement: the height is 36 whatever the width, so the results
    // don't depend on fonts.
    const auto text = [](int) { return 36; };
    const UpdateNoticeGeometry wide = updateNoticeGeometry(800, true, text);
    EXPECT_EQ(wide.button.size(), QSize(220, 40));
    EXPECT_EQ(wide.close.size(), QSize(32, 32));
    // QRect::right() is left + width - 1, so the free pixels between two rectangles are left -
    // right - 1. A rectangle at 0 with width 10 has right() 9, and a neighbour starting at 14
    // leaves 14 - 9 - 1 = 4. bottom() works the same way below.
    EXPECT_EQ(wide.close.left() - wide.button.right() - 1, 4);
    EXPECT_EQ(wide.button.left() - wide.text.right() - 1, 12);
    EXPECT_EQ(wide.text.center().y(), wide.button.center().y());
    EXPECT_EQ(wide.height, wide.box.height() + 10) << "10 free below";

    const UpdateNoticeGeometry narrow = updateNoticeGeometry(400, false, text);
    EXPECT_EQ(narrow.close.left() - narrow.text.right() - 1, 8);
    EXPECT_EQ(narrow.close.top(), narrow.text.top());
    EXPECT_EQ(narrow.button.top() - narrow.text.bottom() - 1, 8);
    EXPECT_EQ(narrow.button.size(), QSize(220, 40));
    EXPECT_GT(narrow.height, wide.height);
}

TEST(UpdateNotice, OpensTheUpdatePageOrSaysItCouldNot) {
    struct Row {
        FakeOpener::Answer answer;
        bool messenger;
        bool note;
    };
    // A refusal and an exception must lead to the same note. The last row has no messenger, so the
    // click has to get by with nowhere to report the failure.
    const Row rows[] = {{FakeOpener::Answer::opened, true, false},
                        {FakeOpener::Answer::refused, true, true},
                        {FakeOpener::Answer::throws, true, true},
                        {FakeOpener::Answer::refused, false, false}};
    for (const Row& row : rows) {
        FakeOpener opener;
        opener.answer = row.answer;
        QWidget window;
        window.resize(800, 400);
        corvane::ui::SnackBarMessenger* messenger = nullptr;
        if (row.messenger) messenger = new corvane::ui::SnackBarMessenger(&window);
        auto* notice = new UpdateNotice(QStringLiteral("1.0"), opener, &window);
        notice->setLatest(QStringLiteral("1.1"));
        // No layout manages the notice here, so it is sized by hand. This follows setLatest()
        // because a hidden notice reports a height of 0.
        notice->resize(800, notice->heightForWidth(800));
        window.show();
        CorvButton* button = notice->openButton();
        EXPECT_EQ(button->label(), QStringLiteral("How to update"));
        EXPECT_EQ(button->fontSize(), 15);
        EXPECT_EQ(button->minHeight(), 40);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->faceRect().center().toPoint());
        // Stops the test here if nothing was opened, since first() below needs a non-empty list.
        ASSERT_EQ(opener.opened.size(), 1);
        EXPECT_TRUE(opener.opened.first().toString().endsWith(QStringLiteral("/update")));
        if (messenger) {
            EXPECT_EQ(messenger->isShowing(), row.note);
            if (row.note) {
                EXPECT_EQ(messenger->currentText(), QStringLiteral("Couldn't open the link"));
            }
        }
    }
}
