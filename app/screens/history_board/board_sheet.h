#pragma once

// The response sheet's content: the channel it answers on, the page's text,
// the reply buttons two to a row, "Acknowledge" and "Compose…", and "Close".

#include <QStringList>
#include <QWidget>

namespace corvane::widgets {
class CorvButton;
}

namespace corvane::screens {

class BoardSheet final : public QWidget {
    Q_OBJECT

public:
    // `width`: the window's width, which the reply buttons are sized from.
    BoardSheet(const QString& channelName, const QString& pageText, const QStringList& replies, int width,
               QWidget* parent = nullptr);

    QStringList replies() const { return _replies; }
    widgets::CorvButton* replyButton(const QString& label) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void replyChosen(const QString& label);
    void acknowledgeChosen();
    void composeChosen();
    void closeChosen();

private:
    QStringList _replies;
};

}  // namespace corvane::screens
