#include "ui/app_dialog.h"

#include "ui/overlay_hold.h"
#include "ui/theme/app_theme_data.h"
#include "ui/theme/app_theme_scope.h"

#include <QCloseEvent>
#include <QCoroSignal>
#include <QKeyEvent>
#include <QPointer>

#include <memory>

namespace corvane::ui {
namespace {

// Turns "finished" and "destroyed" into one answer.
class DialogWatch final : public QObject {
    Q_OBJECT
public:
    explicit DialogWatch(QDialog* dialog) {
        connect(dialog, &QDialog::finished, this, [this](int code) { emit done(code); });
        connect(dialog, &QObject::destroyed, this, [this] { emit done(std::nullopt); });
    }
signals:
    void done(std::optional<int> result);
};

}  // namespace

AppDialog::AppDialog(QWidget* parent, bool dismissible) : QDialog(parent), _dismissible(dismissible) {
    // A dialog is a window of its own: it takes the theme of the screen that
    // opened it, on the theme's dialog background.
    if (parent) {
        const AppThemeData data = appThemeData(AppThemeLookup::of(parent));
        QPalette palette = data.palette();
        palette.setColor(QPalette::Window, data.dialogBackground);
        setPalette(palette);
    }
}

void AppDialog::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (!_dismissible && key == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // An Enter no control took presses nothing: QDialog would press its first push
    // button, a Cancel or a confirm the focus is not on.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AppDialog::closeEvent(QCloseEvent* event) {
    // Closing through the window frame counts as dismissing.
    if (!_dismissible && event->spontaneous()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

QCoro::Task<std::optional<int>> showDialog(QDialog* dialog) {
    if (!dialog) co_return std::nullopt;
    QPointer<QDialog> guard(dialog);
    auto watch = std::make_unique<DialogWatch>(dialog);
    // An answer that comes while the window is held (an emergency) opens once it is free.
    const QPointer<OverlayHold> hold = OverlayHold::of(dialog->parentWidget());
    const QPointer<QObject> waiter(dialog);
    const bool free = co_await OverlayHold::whenFree(hold, waiter);
    if (!free || !guard) co_return std::nullopt;
    dialog->open();
    const std::optional<int> result = co_await qCoro(watch.get(), &DialogWatch::done);
    if (guard) guard->deleteLater();
    co_return result;
}

}  // namespace corvane::ui

#include "app_dialog.moc"
