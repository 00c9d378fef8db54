#pragma once

// A title over a subtitle, the text column of a list row: the caller makes the
// two labels in its own looks and puts the column beside a box or an icon.

#include <QVBoxLayout>

class QLabel;

namespace corvane::ui {

class TwoLineRow final : public QVBoxLayout {
    Q_OBJECT

public:
    TwoLineRow(QLabel* title, QLabel* subtitle, int spacing = 2);

    QLabel* title() const { return _title; }
    QLabel* subtitle() const { return _subtitle; }

private:
    QLabel* _title;
    QLabel* _subtitle;
};

}  // namespace corvane::ui
