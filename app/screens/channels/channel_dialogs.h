#pragma once

// The channels screen's dialogs: a choice of one whole number (a drop-down or
// radio rows) and the name dialogs for a new channel and a rename.

#include "ui/app_dialog.h"
#include "widgets/name_dialog.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QComboBox;
class QVBoxLayout;

namespace corvane::screens {

struct PickerSpec {
    QString title;
    int max = 1;
    int initial = 1;
    std::function<QString(int)> label;
    // Called with each newly chosen value; absent: no preview.
    std::function<void(int)> onPreview;
    bool dropdown = false;
};

class RadioPickerDialog final : public ui::AppDialog {
    Q_OBJECT

public:
    RadioPickerDialog(PickerSpec spec, QWidget* parent = nullptr);

    int selected() const { return _selected; }
    void choose(int value);

private:
    void _redrawRadios();

    PickerSpec _spec;
    int _selected;
    QComboBox* _combo = nullptr;
    QList<QWidget*> _rows;
};

// The chosen number; none for Cancel or any other way of closing.
QCoro::Task<std::optional<int>> askNumber(QWidget* context, PickerSpec spec);

// The name dialog in the channels screen's words. An empty name, or for a rename the
// same name, leaves it open.
class ChannelNameDialog final : public widgets::NameDialog {
    Q_OBJECT

public:
    // An empty current name: the new-channel dialog; else the rename dialog.
    ChannelNameDialog(const QString& currentName, bool rename, QWidget* parent = nullptr);
};

QCoro::Task<std::optional<QString>> askChannelName(QWidget* context, QString currentName, bool rename);

}  // namespace corvane::screens
