// Clicks what a user sees: the button of a key that shows in a dialog.
#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QString>
#include <QWidget>

namespace corvane::testing {

// Clicks the visible button of that key in the dialog; false when none shows.
inline bool pressVisible(QWidget& dialog, const QString& key) {
    QCoreApplication::processEvents();
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>(key))
        if (button->isVisibleTo(&dialog)) {
            button->click();
            return true;
        }
    return false;
}

}  // namespace corvane::testing
