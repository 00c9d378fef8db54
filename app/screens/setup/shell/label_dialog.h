#pragma once

// The one dialog that adds or edits a single button of any kind: a board
// button, an emergency button, a room, patient or people state, a quick reply.
// The inputs choose which controls it offers; it edits its own copy and closes
// with a result on Save or Add, with none on Cancel or dismissal. It writes
// nothing; its only outside call is the opener's classifier.

#include "platform/life_token.h"
#include "screens/setup/shell/label_dialog_rules.h"
#include "ui/app_dialog.h"

#include <QCoroTask>
#include <QList>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane::widgets {
class CorvButton;
class SetupCheckRow;
}  // namespace corvane::widgets

namespace corvane::screens::setup {

class LabelDialog final : public ui::AppDialog {
    Q_OBJECT

public:
    explicit LabelDialog(LabelDialogInputs inputs, QWidget* parent = nullptr);
    ~LabelDialog() override;

    const LabelDialogInputs& inputs() const { return _inputs; }
    const LabelDialogValues& values() const { return _values; }
    bool isChecking() const { return _checking; }
    bool moreOpen() const { return _moreOpen; }
    QString errorShown() const;
    const std::optional<LabelDialogResult>& result() const { return _result; }

    // The confirm button and Enter: ignored while a check runs.
    void submit();
    void setMoreOpen(bool open);

    void done(int code) override;

signals:
    void checkingChanged(bool checking);

private:
    QCoro::Task<void> _submit();
    void _onTyped(const QString& text);
    void _sync();
    QWidget* _buildOptions();

    LabelDialogInputs _inputs;
    LabelDialogValues _values;
    bool _meaningTouched = false;
    bool _checking = false;
    bool _moreOpen = false;
    bool _closed = false;
    std::optional<LabelDialogResult> _result;

    QLineEdit* _field = nullptr;
    QLabel* _error = nullptr;
    QList<QPushButton*> _swatches;
    QLineEdit* _minutes = nullptr;
    QLabel* _minutesHint = nullptr;
    QPushButton* _more = nullptr;
    widgets::SetupCheckRow* _unshare = nullptr;
    QWidget* _options = nullptr;
    QWidget* _purposeBox = nullptr;
    QComboBox* _purposePick = nullptr;
    QWidget* _soundBox = nullptr;
    QComboBox* _soundPick = nullptr;
    widgets::SetupCheckRow* _isRoom = nullptr;
    QWidget* _listBox = nullptr;
    QComboBox* _listPick = nullptr;
    widgets::SetupCheckRow* _fullWidth = nullptr;
    widgets::SetupCheckRow* _meaning = nullptr;
    widgets::SetupCheckRow* _hidden = nullptr;
    widgets::CorvButton* _confirm = nullptr;
    platform::LifeToken _life;
};

// Shows the dialog and answers its result; none on Cancel, dismissal, or when the screen went.
QCoro::Task<std::optional<LabelDialogResult>> askLabel(QWidget* context, LabelDialogInputs inputs);

}  // namespace corvane::screens::setup
