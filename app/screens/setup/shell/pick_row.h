#pragma once

#include <QAbstractButton>
#include <QString>

namespace corvane::screens::setup {

// How a pick row sits in its dialog.
struct PickRowLook {
    int height = 48;
    int widthHint = 160;
    int sidePadding = 10;
    int endPadding = 4;
    // Long lines end in "…" rather than running past the row.
    bool elide = true;
};

// One row of a setup picker: a title over a muted line; a tap picks it.
class PickRow final : public QAbstractButton {
public:
    PickRow(const QString& title, const QString& subtitle, PickRowLook look, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QString _subtitle;
    PickRowLook _look;
};

}  // namespace corvane::screens::setup
