#pragma once

#include <QCoroTask>
#include <QDialog>

#include <optional>

namespace corvane::ui {

// A dialog opened without a nested event loop. When it is not dismissible,
// neither Escape nor the window's close button closes it: only its own buttons.
class AppDialog : public QDialog {
    Q_OBJECT

public:
    explicit AppDialog(QWidget* parent = nullptr, bool dismissible = true);

    bool dismissible() const { return _dismissible; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool _dismissible;
};

// Opens the dialog window-modal with open() (never exec()) and completes with its
// result code once it finishes; none when the dialog was destroyed first (its
// screen went away). While its window is held (an emergency takeover shows) the
// dialog waits, unseen, and opens once the hold ends. The dialog is deleted after
// it finishes.
QCoro::Task<std::optional<int>> showDialog(QDialog* dialog);

}  // namespace corvane::ui
