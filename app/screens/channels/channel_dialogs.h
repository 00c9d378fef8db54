#pragma once

// The channels screen's dialogs: a choice of one whole number (a drop-down or
// radio rows) and the name dialogs for a new channel and a rename.

#include "ui/app_dialog.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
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

class ChannelNameDialog final : public ui::AppDialog {
    Q_OBJECT

public:
    // An empty current name: the new-channel dialog; else the rename dialog.
    ChannelNameDialog(const QString& currentName, bool rename, QWidget* parent = nullptr);

    const std::optional<QString>& answer() const { return _answer; }
    QLineEdit* field() const { return _field; }
    void submit();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString _current;
    bool _rename;
    QLineEdit* _field;
    std::optional<QString> _answer;
};

QCoro::Task<std::optional<QString>> askChannelName(QWidget* context, QString currentName, bool rename);

}  // namespace corvane::screens
