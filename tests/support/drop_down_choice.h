#pragma once

// A choice in a drop-down as the user makes it with the keyboard: the list opens,
// the item is brought under the cursor and Return takes it.

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

namespace corvane::testing {

// Whether the drop-down shows `row` afterwards.
inline bool chooseInDropDown(QComboBox* box, int row) {
    box->showPopup();
    QAbstractItemView* list = box->view();
    list->setCurrentIndex(box->model()->index(row, box->modelColumn(), box->rootModelIndex()));
    QTest::keyClick(list, Qt::Key_Return);
    return box->currentIndex() == row && !list->isVisible();
}

}  // namespace corvane::testing
