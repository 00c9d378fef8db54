#include "screens/channels/channel_dialogs.h"

#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_field_sheet.h"
#include "ui/theme/text_styles.h"
#include "widgets/dialog_button_row.h"
#include "widgets/staff/dialog_parts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::screens {
namespace {

// Options taller than this scroll.
constexpr int kMaxOptionsHeight = 340;

// One radio row: a round mark (filled in the accent colour when chosen) and the label.
class RadioRow final : public QWidget {
public:
    RadioRow(int value, const QString& label, std::function<void(int)> onTap, QWidget* parent)
        : QWidget(parent), _value(value), _label(label), _onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("picker-option-") + QString::number(value));
        setFixedHeight(40);
        setCursor(Qt::PointingHandCursor);
    }
    void setChosen(bool chosen) {
        if (_chosen == chosen) return;
        _chosen = chosen;
        update();
    }
    bool chosen() const { return _chosen; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ui::AppTheme theme = ui::AppThemeLookup::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor mark = _chosen ? theme.status().accent : theme.surfaces().textMuted;
        p.setPen(QPen(mark, 2));
        p.setBrush(Qt::NoBrush);
        const QPointF c(14, height() / 2.0);
        p.drawEllipse(c, 8, 8);
        if (_chosen) {
            p.setPen(Qt::NoPen);
            p.setBrush(mark);
            p.drawEllipse(c, 4.5, 4.5);
        }
        p.setPen(theme.surfaces().text);
        p.setFont(ui::textFont(ui::TextStyle::body, font()));
        p.drawText(QRectF(34, 0, width() - 34, height()), Qt::AlignVCenter | Qt::AlignLeft, _label);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap(_value);
    }

private:
    int _value;
    QString _label;
    std::function<void(int)> _onTap;
    bool _chosen = false;
};

QHBoxLayout* buttonRow(QDialog* dialog, const QString& okLabel, const QString& key, QPushButton** cancel,
                       QPushButton** ok) {
    const ui::AppTheme theme = ui::AppThemeLookup::of(dialog->parentWidget() ? dialog->parentWidget() : dialog);
    const widgets::TextButtonRow buttons = widgets::textButtonRow(okLabel, theme, dialog);
    *cancel = buttons.cancel;
    (*cancel)->setObjectName(key + QStringLiteral("-cancel"));
    *ok = buttons.confirm;
    (*ok)->setObjectName(key + QStringLiteral("-ok"));
    (*cancel)->setAutoDefault(false);
    (*ok)->setAutoDefault(false);
    return buttons.row;
}

}  // namespace

RadioPickerDialog::RadioPickerDialog(PickerSpec spec, QWidget* parent)
    : ui::AppDialog(parent), _spec(std::move(spec)), _selected(_spec.initial) {
    setObjectName(QStringLiteral("picker-dialog"));
    setWindowTitle(_spec.title);
    setFixedWidth(320);
    const ui::AppTheme theme = ui::AppThemeLookup::of(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 12);
    column->setSpacing(10);
    auto* title = widgets::dialogTitle(_spec.title, this);
    title->setWordWrap(true);
    column->addWidget(title);
    if (_spec.dropdown) {
        _combo = new QComboBox(this);
        _combo->setObjectName(QStringLiteral("picker-dropdown"));
        for (int n = 1; n <= _spec.max; ++n) _combo->addItem(_spec.label(n), n);
        _combo->setCurrentIndex(std::clamp(_selected, 1, std::max(1, _spec.max)) - 1);
        connect(_combo, &QComboBox::activated, this, [this](int index) { choose(index + 1); });
        column->addWidget(_combo);
    } else {
        auto* scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        auto* options = new QWidget(scroll);
        auto* list = new QVBoxLayout(options);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(0);
        for (int n = 1; n <= _spec.max; ++n) {
            auto* row = new RadioRow(
                n, _spec.label(n), [this](int v) { choose(v); }, options);
            list->addWidget(row);
            _rows.append(row);
        }
        scroll->setWidget(options);
        scroll->setFixedHeight(std::min(kMaxOptionsHeight, 40 * _spec.max));
        column->addWidget(scroll);
        _redrawRadios();
    }
    QPushButton* cancel = nullptr;
    QPushButton* save = nullptr;
    column->addLayout(buttonRow(this, QStringLiteral("Save"), QStringLiteral("picker"), &cancel, &save));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    Q_UNUSED(theme);
}

void RadioPickerDialog::choose(int value) {
    if (value < 1 || value > _spec.max) return;
    _selected = value;
    if (_combo && _combo->currentIndex() != value - 1) _combo->setCurrentIndex(value - 1);
    _redrawRadios();
    if (_spec.onPreview) _spec.onPreview(value);
}

void RadioPickerDialog::_redrawRadios() {
    for (int i = 0; i < _rows.size(); ++i) static_cast<RadioRow*>(_rows[i])->setChosen(i + 1 == _selected);
}

QCoro::Task<std::optional<int>> askNumber(QWidget* context, PickerSpec spec) {
    const QPointer<RadioPickerDialog> dialog = new RadioPickerDialog(std::move(spec), context);
    const std::optional<int> result = co_await ui::showDialog(dialog);
    if (!result || *result != QDialog::Accepted || !dialog) co_return std::nullopt;
    const int chosen = dialog->selected();
    co_return chosen;
}

ChannelNameDialog::ChannelNameDialog(const QString& currentName, bool rename, QWidget* parent)
    : ui::AppDialog(parent), _current(currentName), _rename(rename) {
    setObjectName(rename ? QStringLiteral("rename-channel-dialog") : QStringLiteral("new-channel-dialog"));
    const QString title = rename ? QStringLiteral("Rename channel") : QStringLiteral("New channel");
    setWindowTitle(title);
    setFixedWidth(420);
    const ui::AppTheme theme = ui::AppThemeLookup::of(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 14);
    column->setSpacing(10);
    column->addWidget(widgets::dialogTitle(title, this));
    column->addWidget(widgets::dialogLabel(QStringLiteral("Channel name"), theme, this));
    _field = new QLineEdit(rename ? currentName : QString(), this);
    _field->setObjectName(QStringLiteral("channel-name-field"));
    _field->setStyleSheet(ui::textFieldSheet(theme));
    column->addWidget(_field);
    QPushButton* cancel = nullptr;
    QPushButton* ok = nullptr;
    column->addLayout(buttonRow(this, rename ? QStringLiteral("Rename") : QStringLiteral("Create"),
                                QStringLiteral("channel-name"), &cancel, &ok));
    connect(cancel, &QPushButton::clicked, this, [this] {
        _answer.reset();
        reject();
    });
    connect(ok, &QPushButton::clicked, this, &ChannelNameDialog::submit);
    connect(_field, &QLineEdit::returnPressed, this, &ChannelNameDialog::submit);
    // Words start with a capital as they are typed.
    connect(_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        QString capitalised = text;
        for (int i = 0; i < capitalised.size(); ++i)
            if ((i == 0 || capitalised[i - 1].isSpace()) && capitalised[i].isLower())
                capitalised[i] = capitalised[i].toUpper();
        if (capitalised != text) {
            const int cursor = _field->cursorPosition();
            _field->setText(capitalised);
            _field->setCursorPosition(cursor);
        }
    });
}

void ChannelNameDialog::showEvent(QShowEvent* event) {
    ui::AppDialog::showEvent(event);
    _field->setFocus(Qt::OtherFocusReason);
}

void ChannelNameDialog::submit() {
    const QString name = _field->text().trimmed();
    // An empty name, or for a rename the same name, leaves the dialog open.
    if (name.isEmpty() || (_rename && name == _current.trimmed())) return;
    _answer = name;
    accept();
}

QCoro::Task<std::optional<QString>> askChannelName(QWidget* context, QString currentName, bool rename) {
    const QPointer<ChannelNameDialog> dialog = new ChannelNameDialog(currentName, rename, context);
    const std::optional<int> result = co_await ui::showDialog(dialog);
    if (!result || !dialog) co_return std::nullopt;
    const std::optional<QString> answer = dialog->answer();
    co_return answer;
}

}  // namespace corvane::screens
