/*
 * Asks the user for a whole number or a channel name and hands the answer back as an awaitable
 * task. The number picker fills a combo box or a scrolling list of radio rows from its spec, and
 * both report to choose(), which keeps the selection, the widgets and the preview in step.
 * askNumber() shows the picker and reads the selection after it has closed. The name dialog only
 * supplies texts and a rule to the shared NameDialog, which does the rest.
 */
#include "screens/channels/channel_dialogs.h"

#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"
#include "widgets/dialog_button_row.h"
#include "widgets/staff/dialog_parts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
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
    // A row does not mark itself when tapped: it reports its value, and the dialog then sets the
    // mark on all rows through setChosen().
    RadioRow(int value, const QString& label, std::function<void(int)> onTap, QWidget* parent)
        : QWidget(parent), _value(value), _label(label), _onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("picker-option-") + QString::number(value));
        setFixedHeight(40);
        setCursor(Qt::PointingHandCursor);
    }
    void setChosen(bool chosen) {
        // The dialog calls this for every row on each choice; the check limits repainting to the
        // rows that change.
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
        // The ring has a radius of 8 around x = 14 and a pen of 2, so it ends at 23 and leaves a
        // gap before the label at 34.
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
        // The release must fall inside the row, so pressing and then sliding off cancels the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap(_value);
    }

private:
    int _value;
    QString _label;
    std::function<void(int)> _onTap;
    bool _chosen = false;
};

// Returns the layout and passes both buttons out through the pointers, named after the key; the
// caller connects them. Auto-default is switched off because a QDialog would otherwise let Enter
// press one of them.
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

// _selected is read from _spec after the move, which works because _spec is declared first in the
// class.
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
        // Values start at 1 and combo indexes at 0. With a max of 5, an initial 9 selects index 4
        // and an initial 0 selects index 0. The inner max keeps the upper bound from falling below
        // the lower one, which std::clamp does not allow.
        _combo->setCurrentIndex(std::clamp(_selected, 1, std::max(1, _spec.max)) - 1);
        // activated fires only for a choice by the user, so the setCurrentIndex() call in choose()
        // does not come back here.
        connect(_combo, &QComboBox::activated, this, [this](int index) { choose(index + 1); });
        column->addWidget(_combo);
    } else {
        auto* scroll = new QScrollArea(this);
        // A Tab stop: a screen reader names it by the question it holds.
        scroll->setAccessibleName(_spec.title);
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
        // The 40 must match the fixed height of a RadioRow. Five options take 200 and need no
        // scrolling; nine would take 360, so they are held at 340 and scroll.
        scroll->setFixedHeight(std::min(kMaxOptionsHeight, 40 * _spec.max));
        column->addWidget(scroll);
        // Marks the initial row directly and not through choose(), so opening the dialog plays no
        // preview.
        _redrawRadios();
    }
    QPushButton* cancel = nullptr;
    QPushButton* save = nullptr;
    column->addLayout(buttonRow(this, QStringLiteral("Save"), QStringLiteral("picker"), &cancel, &save));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    Q_UNUSED(theme);
}

// Values outside 1 to max are ignored. In either form one of the two updates has nothing to do:
// without a drop-down _combo is null, and with one _rows is empty. The preview runs on each
// accepted call, also when the value was already selected.
void RadioPickerDialog::choose(int value) {
    if (value < 1 || value > _spec.max) return;
    _selected = value;
    if (_combo && _combo->currentIndex() != value - 1) _combo->setCurrentIndex(value - 1);
    _redrawRadios();
    if (_spec.onPreview) _spec.onPreview(value);
}

void RadioPickerDialog::_redrawRadios() {
    // _rows is typed as QWidget because RadioRow is known only in this source file; the cast holds
    // as long as nothing else is appended. Row i stands for the value i + 1.
    for (int i = 0; i < _rows.size(); ++i) static_cast<RadioRow*>(_rows[i])->setChosen(i + 1 == _selected);
}

QCoro::Task<std::optional<int>> askNumber(QWidget* context, PickerSpec spec) {
    // The dialog can be destroyed during the wait, for example together with its parent, so it is
    // held weakly and checked again before the selection is read.
    const QPointer<RadioPickerDialog> dialog = new RadioPickerDialog(std::move(spec), context);
    const std::optional<int> result = co_await ui::showDialog(dialog);
    if (!result || *result != QDialog::Accepted || !dialog) co_return std::nullopt;
    const int chosen = dialog->selected();
    co_return chosen;
}

namespace {

widgets::NameDialog::Spec channelNameSpec(const QString& currentName, bool rename) {
    widgets::NameDialog::Spec spec;
    spec.texts = {.dialogKey = rename ? QStringLiteral("rename-channel-dialog") : QStringLiteral("new-channel-dialog"),
                  .title = rename ? QStringLiteral("Rename channel") : QStringLiteral("New channel"),
                  .label = QStringLiteral("Channel name"),
                  .confirm = rename ? QStringLiteral("Rename") : QStringLiteral("Create"),
                  .fieldKey = QStringLiteral("channel-name-field"),
                  .cancelKey = QStringLiteral("channel-name-cancel"),
                  .confirmKey = QStringLiteral("channel-name-ok"),
                  .errorKey = QStringLiteral("channel-name-error")};
    spec.look = widgets::NameDialogLook::plain;
    spec.initial = rename ? currentName : QString();
    // An empty string refuses the name without a message, and nullopt lets it through. A rename
    // from " Ops " refuses "Ops", because the old name is trimmed first, but accepts "ops", as the
    // comparison is exact.
    spec.rule = [current = currentName.trimmed(), rename](const QString& name) -> std::optional<QString> {
        if (name.isEmpty() || (rename && name == current)) return QString();
        return std::nullopt;
    };
    spec.capitalizeWords = true;
    return spec;
}

}  // namespace

ChannelNameDialog::ChannelNameDialog(const QString& currentName, bool rename, QWidget* parent)
    : widgets::NameDialog(channelNameSpec(currentName, rename), parent) {}

// Not a coroutine itself: the dialog is created during the call, and the task handed back is the
// one from askName().
QCoro::Task<std::optional<QString>> askChannelName(QWidget* context, QString currentName, bool rename) {
    return widgets::askName(new ChannelNameDialog(currentName, rename, context));
}

}  // namespace corvane::screens
