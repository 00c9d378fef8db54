/*
 * Asks for a button's label and settings, for a new button or an existing one, and returns them
 * only if the user confirms. askLabel builds the dialog, waits for it and copies out the result.
 * Controls write into _values, and _sync works out from _inputs and _values what is visible,
 * checked and captioned. Submitting validates the label, may wait for classify to judge its
 * meaning, stores the result and only then accepts. That wait can outlive the dialog, so _submit
 * checks _life and _closed before it goes on.
 */
#include "screens/setup/shell/label_dialog.h"

#include "platform/unawaited_task.h"
#include "screens/setup/shell/setup_dialogs.h"
#include "ui/colour_names.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/themed_button.h"
#include "widgets/corv_button.h"
#include "widgets/dialog_button_row.h"
#include "widgets/setup/setup_cards.h"
#include "widgets/staff/dialog_parts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::screens::setup {

namespace {
constexpr int kLabelSwatch = 36;
constexpr int kLabelSwatchGap = 10;
constexpr int kMinutesWidth = 74;
// This counts the column's own 8 px spacing, so the spacer before the buttons adds only the other
// 12.
constexpr int kLabelButtonsGap = 20;

using models::ButtonPurpose;

// A square colour swatch; the chosen one has a 3 px border in the highlight colour.
class Swatch final : public QPushButton {
public:
    Swatch(QColor color, QWidget* parent) : QPushButton(parent), _color(std::move(color)) {
        setFixedSize(kLabelSwatch, kLabelSwatch);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto theme = ui::AppThemeLookup::of(this);
        const double border = isChecked() ? 3.0 : 1.0;
        painter.setBrush(_color);
        painter.setPen(QPen(isChecked() ? theme.status().highlight : theme.surfaces().panelBorder, border));
        painter.drawRoundedRect(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2), 6, 6);
    }

private:
    QColor _color;
};

// The order matters. The purpose picker stores a position in this list as item data and preselects
// row int(purpose) + 1, so each entry must sit at its enum value.
const QList<std::pair<ButtonPurpose, QString>>& purposeEntries() {
    static const QList<std::pair<ButtonPurpose, QString>> entries = {
        {ButtonPurpose::who, QStringLiteral("Who: a person, with their own sound")},
        {ButtonPurpose::what, QStringLiteral("What: a request")},
        {ButtonPurpose::detail, QStringLiteral("Detail: extra words, no other meaning")},
        {ButtonPurpose::where, QStringLiteral("Where: a room or place")},
    };
    return entries;
}

QLabel* caption(const QString& text, QWidget* parent) {
    QLabel* label = widgets::themedLabel(text, ui::TextStyle::meta, widgets::TextRole::muted, parent, QFont::DemiBold);
    label->setWordWrap(false);
    return label;
}

QWidget* captioned(const QString& text, QWidget* control, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(4);
    column->addWidget(caption(text, box));
    column->addWidget(control);
    return box;
}

QString sharedNames(const QStringList& names) { return names.join(QStringLiteral(", ")); }
}  // namespace

// _values reads the stored _inputs, so _inputs has to be declared first in the class. The
// constructor makes the controls and leaves visibility and the changing captions to the _sync call
// at its end.
LabelDialog::LabelDialog(LabelDialogInputs inputs, QWidget* parent)
    : ui::AppDialog(parent), _inputs(std::move(inputs)), _values(LabelDialogValues::from(_inputs)) {
    setObjectName(QStringLiteral("label-dialog"));
    _moreOpen = moreOpenAtStart(_inputs);
    const QString title = _inputs.initialLabel ? QStringLiteral("Rename button") : QStringLiteral("New button");
    setWindowTitle(title);
    auto* outer = new QVBoxLayout(this);
    auto* body = new QWidget(this);
    const int bodyWidth = widgets::dialogBodyWidth(parent);
    body->setFixedWidth(bodyWidth);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QLabel* heading = widgets::dialogTitle(title, body);
    heading->setObjectName(QStringLiteral("label-dialog-title"));
    column->addWidget(heading);

    // The label.
    _field = new QLineEdit(_values.label, body);
    _field->setObjectName(QStringLiteral("label-dialog-label"));
    // Its caption is a label above it: the field says it itself.
    _field->setAccessibleName(QStringLiteral("Button label"));
    _field->setInputMethodHints(Qt::ImhNoPredictiveText);
    column->addWidget(captioned(QStringLiteral("Button label"), _field, body));
    _error = new QLabel(body);
    _error->setObjectName(QStringLiteral("label-dialog-error"));
    _error->setWordWrap(true);
    widgets::setTextColor(_error, ui::AppThemeLookup::of(parent ? parent : this).status().bad);
    _error->hide();
    column->addWidget(_error);
    // textEdited fires for the user's typing and not for setText, while returnPressed takes the
    // same path as the confirm button.
    connect(_field, &QLineEdit::textEdited, this, &LabelDialog::_onTyped);
    connect(_field, &QLineEdit::returnPressed, this, &LabelDialog::submit);

    // The colour swatches.
    if (_inputs.tones) {
        auto* row = new QWidget(body);
        // Wrapping rows at the dialog's fixed width.
        const int perRow = std::max(1, (bodyWidth + kLabelSwatchGap) / (kLabelSwatch + kLabelSwatchGap));
        // n swatches have n - 1 gaps, hence the one gap added to the width in perRow: 300 px gives
        // 310 / 46 = 6, and six swatches take 266 px.
        auto* grid = new QGridLayout(row);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(kLabelSwatchGap);
        grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const QStringList names = ui::colourNames(*_inputs.tones);
        for (int i = 0; i < _inputs.tones->size(); ++i) {
            auto* swatch = new Swatch(_inputs.tones->at(i), row);
            swatch->setObjectName(QStringLiteral("label-dialog-tone-") + QString::number(i));
            swatch->setAccessibleName(names.at(i));
            swatch->setToolTip(names.at(i));
            // A checkable button flips itself when clicked, so clicking the chosen swatch would
            // clear it; _sync checks it again.
            connect(swatch, &QPushButton::clicked, this, [this, i] {
                _values.tone = i;
                _sync();
            });
            grid->addWidget(swatch, i / perRow, i % perRow);
            _swatches << swatch;
        }
        column->addWidget(captioned(QStringLiteral("Colour"), row, body));
    }

    // The state's alert flag and countdown.
    if (_inputs.offerAlerts) {
        auto* alerts = new widgets::SetupCheckRow(
            [this](bool on) { _values.alerts = on; },
            QStringLiteral("Setting this state alerts the other screens, like an ordinary signal. Leave it off and the "
                           "state changes quietly."),
            QStringLiteral("Also send a signal"), _values.alerts, QStringLiteral("label-dialog-alerts"), body);
        column->addWidget(alerts);
    }
    if (_inputs.offerCountdown) {
        auto* row = new QHBoxLayout;
        _minutes = new QLineEdit(_values.minutes, body);
        _minutes->setObjectName(QStringLiteral("label-dialog-countdown"));
        _minutes->setAccessibleName(QStringLiteral("Countdown minutes"));
        _minutes->setFixedWidth(kMinutesWidth);
        _minutes->setAlignment(Qt::AlignCenter);
        _minutes->setPlaceholderText(QStringLiteral("--"));
        _minutes->setInputMethodHints(Qt::ImhDigitsOnly);
        _minutesHint =
            widgets::themedLabel(countdownHint(_values.minutes), ui::TextStyle::meta, widgets::TextRole::muted, body);
        _minutesHint->setObjectName(QStringLiteral("label-dialog-countdown-hint"));
        connect(_minutes, &QLineEdit::textChanged, this, [this](const QString& text) {
            _values.minutes = text;
            _minutesHint->setText(countdownHint(text));
        });
        row->addWidget(_minutes);
        row->addWidget(_minutesHint, 1);
        column->addLayout(row);
    }

    // More options, and the unshare box above them.
    _more = widgets::textButton(QString(), body);
    _more->setObjectName(QStringLiteral("label-dialog-more"));
    widgets::setTextButtonColor(_more, ui::AppThemeLookup::of(parent ? parent : this).status().accent);
    connect(_more, &QPushButton::clicked, this, [this] { setMoreOpen(!_moreOpen); });
    column->addWidget(_more, 0, Qt::AlignLeft);
    // _unshare exists only when the button is shared, so later uses test it for null. It sits
    // outside the options box and stays visible when that is closed.
    if (!_inputs.sharedWith.isEmpty()) {
        _unshare = new widgets::SetupCheckRow(
            [this](bool on) {
                _values.unshare = on;
                _sync();
            },
            QString(), QStringLiteral("Stop sharing with ") + sharedNames(_inputs.sharedWith), false,
            QStringLiteral("button-unshare"), body);
        column->addWidget(_unshare);
    }
    _options = _buildOptions();
    column->addWidget(_options);

    // Cancel and confirm.
    column->addSpacing(kLabelButtonsGap - 8);
    const widgets::CorvButtonRow buttons = widgets::corvButtonRow(QString(), sendButtonStyle, body);
    widgets::CorvButton* cancel = buttons.cancel;
    cancel->setObjectName(QStringLiteral("label-dialog-cancel"));
    _confirm = buttons.confirm;
    _confirm->setObjectName(QStringLiteral("label-dialog-save"));
    QPointer<LabelDialog> guard(this);
    cancel->setOnPressed([guard] {
        if (guard) guard->reject();
    });
    _confirm->setOnPressed([guard] {
        if (guard) guard->submit();
    });
    column->addLayout(buttons.row);
    outer->addWidget(body);
    // _sync uses the controls made above without null checks, apart from _unshare, so it must not
    // run earlier.
    _sync();
    _field->setFocus();
}

// This marks the watch held by a waiting _submit as dead, which stops it from touching the
// destroyed dialog.
LabelDialog::~LabelDialog() { _life.end(); }

// Each option is made whether or not it applies, and _sync shows those that do. That way a change
// of purpose needs no rebuild, and hidden choices keep their values.
QWidget* LabelDialog::_buildOptions() {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("label-dialog-options"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    _purposePick = new QComboBox(box);
    _purposePick->setObjectName(QStringLiteral("button-purpose"));
    // The data -1 stands for following the column and takes row 0, which moves every purpose down
    // by one: an entry at position 2 is row 3.
    _purposePick->addItem(
        QStringLiteral("Same as its column (") + models::buttonPurposeLabel(_inputs.columnPurpose) + QLatin1Char(')'),
        -1);
    for (int i = 0; i < purposeEntries().size(); ++i) _purposePick->addItem(purposeEntries()[i].second, i);
    _purposePick->setCurrentIndex(_values.purpose ? int(*_values.purpose) + 1 : 0);
    // activated comes from the user's choice alone, so the preselection above does not write back.
    // _sync then shows the options that fit the new values.
    connect(_purposePick, &QComboBox::activated, this, [this](int row) {
        const int value = _purposePick->itemData(row).toInt();
        if (value < 0)
            _values.purpose.reset();
        else
            _values.purpose = purposeEntries()[value].first;
        _sync();
    });
    _purposeBox = captioned(QStringLiteral("What this button means"), _purposePick, box);
    column->addWidget(_purposeBox);

    _soundPick = new QComboBox(box);
    _soundPick->setObjectName(QStringLiteral("label-dialog-sound"));
    // Item data 0 means the channel's own sound; numbered sounds start at 1.
    _soundPick->addItem(QStringLiteral("Use the channel's sound"), 0);
    const int sounds = _inputs.soundNames ? int(_inputs.soundNames->size()) : 5;
    for (int i = 1; i <= sounds; ++i) {
        // Sounds count from 1 and names from 0. Names "Bell" and an empty one give "Bell (Sound
        // 1)" and "Sound 2".
        const QString name = _inputs.soundNames ? _inputs.soundNames->value(i - 1) : QString();
        _soundPick->addItem(name.isEmpty() ? QStringLiteral("Sound ") + QString::number(i)
                                           : name + QStringLiteral(" (Sound ") + QString::number(i) + QLatin1Char(')'),
                            i);
    }
    // A stored sound beyond the pack's names has no entry: the picker shows none.
    _soundPick->setCurrentIndex(_soundPick->findData(_values.soundId));
    // Until the user picks, _values keeps the stored sound, even one the picker cannot show.
    connect(_soundPick, &QComboBox::activated, this,
            [this](int row) { _values.soundId = _soundPick->itemData(row).toInt(); });
    _soundBox = captioned(QStringLiteral("Sound for this person"), _soundPick, box);
    column->addWidget(_soundBox);

    // The status list picker and the text under the hide option depend on this box, so it calls
    // _sync.
    _isRoom = new widgets::SetupCheckRow(
        [this](bool on) {
            _values.isRoom = on;
            _sync();
        },
        QStringLiteral("Off for things with no status to track, like a phone line. It still sends signals; it just "
                       "gets no card on the board."),
        QStringLiteral("Show this on the status board"), _values.isRoom, QStringLiteral("label-dialog-is-room"), box);
    column->addWidget(_isRoom);

    _listPick = new QComboBox(box);
    _listPick->setObjectName(QStringLiteral("label-dialog-status-list"));
    bool known = false;
    for (const auto& list : std::as_const(_inputs.statusLists)) {
        _listPick->addItem(list.name(), list.id());
        known = known || list.id() == _values.statusListId;
    }
    // An id that no list carries is looked up as an empty one instead. _values still holds the
    // unknown id until the user picks a list.
    _listPick->setCurrentIndex(_listPick->findData(known ? _values.statusListId : QString()));
    connect(_listPick, &QComboBox::activated, this,
            [this](int row) { _values.statusListId = _listPick->itemData(row).toString(); });
    _listBox = captioned(QStringLiteral("Status list for this row"), _listPick, box);
    column->addWidget(_listBox);

    _fullWidth = new widgets::SetupCheckRow([this](bool on) { _values.fullWidth = on; }, QString(),
                                            QStringLiteral("Use full width"), _values.fullWidth,
                                            QStringLiteral("label-dialog-full-width"), box);
    column->addWidget(_fullWidth);

    // The wording is fixed when the box is built. With the purpose picker on offer it is the
    // pickup one from the start, since a later choice may bring the box into view.
    const bool pickup = _inputs.showPurpose || _inputs.meaning == ButtonMeaning::pickup;
    _meaning = new widgets::SetupCheckRow(
        [this](bool on) {
            // Once the user has set the box, typing no longer changes it and a later submit does
            // not ask classify.
            _meaningTouched = true;
            _values.meaningOverride = on;
        },
        pickup ? QStringLiteral("When a page with this request names the waiting room and someone answers On My Way, "
                                "the patient waiting longest leaves the board on every screen. Set from the words "
                                "when you save; change it if it is wrong.")
               : QStringLiteral("Answering a page with this reply moves the person it names to the room it names, on "
                                "the floor plan of every screen. Set from the words when you save; change it if it "
                                "is wrong."),
        pickup ? QStringLiteral("Means \u201Ccome get the waiting patient\u201D")
               : QStringLiteral("Means \u201Con my way\u201D"),
        meaningShown(_inputs, _values), pickup ? QStringLiteral("request-pickup") : QStringLiteral("quick-reply-going"),
        box);
    column->addWidget(_meaning);

    _hidden = new widgets::SetupCheckRow([this](bool on) { _values.hidden = on; }, QString(),
                                         QStringLiteral("Hide this button on every device"), _values.hidden,
                                         QStringLiteral("label-dialog-hidden"), box);
    column->addWidget(_hidden);
    return box;
}

void LabelDialog::_sync() {
    for (int i = 0; i < _swatches.size(); ++i) {
        _swatches[i]->setChecked(i == _values.tone);
        _swatches[i]->update();
    }
    // With no options to offer, both the link and the box go, but _moreOpen is kept, so the box
    // comes back as it was.
    const bool more = hasMoreOptions(_inputs, _values);
    _more->setVisible(more);
    _more->setText(_moreOpen ? QStringLiteral("Fewer options") : QStringLiteral("More options"));
    _more->setIcon(QIcon());
    if (_unshare)
        _unshare->setSubtitle(_values.unshare
                                  ? QStringLiteral("This channel keeps its own copy; changes here stay here.")
                                  : QStringLiteral("Shared: a change here also changes it on those "
                                                   "channels."));
    _options->setVisible(more && _moreOpen);
    const bool isRoomShown = showsIsRoom(_inputs, _values);
    _purposeBox->setVisible(_inputs.showPurpose);
    _soundBox->setVisible(showsSound(_inputs, _values));
    _isRoom->setVisible(isRoomShown);
    _listBox->setVisible(isRoomShown && _values.isRoom && _inputs.statusLists.size() > 1);
    _fullWidth->setVisible(_inputs.offerFullWidth);
    _meaning->setVisible(meaningOf(_inputs, _values) != ButtonMeaning::none);
    _meaning->setValue(meaningShown(_inputs, _values));
    _hidden->setVisible(_inputs.offerHidden);
    _hidden->setSubtitle(isRoomShown && _values.isRoom
                             ? QStringLiteral("Its card stays on the board. The button stays in this list, greyed, "
                                              "and comes back when you untick this.")
                             : QStringLiteral("It stays in this list, greyed, and comes back when you untick this. "
                                              "Whole account, every device."));
    // The button is not disabled here while checking; the _checking tests in submit and _submit
    // turn further presses away.
    _confirm->setLabel(_checking ? QStringLiteral("Checking…")
                                 : (_inputs.initialLabel ? QStringLiteral("Save") : QStringLiteral("Add")));
    adjustSize();
}

void LabelDialog::setMoreOpen(bool open) {
    _moreOpen = open;
    _sync();
}

void LabelDialog::_onTyped(const QString& text) {
    _values.label = text;
    _error->clear();
    _error->hide();
    if (meaningOf(_inputs, _values) != ButtonMeaning::none && !_meaningTouched) {
        // The checkbox follows the words, and shows the stored override again for the starting label.
        const bool startingLabel = text.trimmed() == _inputs.initialLabel.value_or(QString()).trimmed();
        // Say the stored override is true for "Collect". Typing "Collect now" drops it to unset,
        // and deleting back to "Collect" restores true. Both sides are trimmed, so a trailing
        // space counts as unchanged.
        _values.meaningOverride = startingLabel ? _inputs.meaningOverride : std::nullopt;
    }
    _sync();
}

void LabelDialog::done(int code) {
    // accept and reject both end here, so the flag covers confirm, cancel and Escape. It is set
    // before the base call sends its signals.
    _closed = true;
    ui::AppDialog::done(code);
}

// isHidden reports the label's own flag, so the answer does not depend on the dialog being on
// screen.
QString LabelDialog::errorShown() const { return _error->isHidden() ? QString() : _error->text(); }

void LabelDialog::submit() {
    if (_checking) return;
    platform::startUnawaited(_submit(), QStringLiteral("label dialog: _submit"));
}

QCoro::Task<void> LabelDialog::_submit() {
    if (_checking) co_return;
    // The watch is taken before the first wait, while the dialog is surely alive.
    const platform::LifeWatch life = _life.watch();
    const QString label = _field->text().trimmed();
    // An empty label, or one of spaces alone, leaves the dialog open with no message.
    if (label.isEmpty()) co_return;
    if (_inputs.validate) {
        if (const std::optional<QString> error = _inputs.validate(label)) {
            _error->setText(*error);
            _error->show();
            co_return;
        }
    }
    const ButtonMeaning meaning = meaningOf(_inputs, _values);
    // classify is asked only when a meaning applies, the user has not set the box, and the trimmed
    // label is new. Saving "Collect " over "Collect" asks nothing and keeps the stored override.
    if (meaning != ButtonMeaning::none && !_meaningTouched && _inputs.classify &&
        label != _inputs.initialLabel.value_or(QString()).trimmed()) {
        // Set before the wait, as the event loop runs during it and may deliver another submit.
        _checking = true;
        _sync();
        emit checkingChanged(true);
        const auto classify = _inputs.classify;  // the dialog may go while it runs
        std::optional<bool> answer;
        try {
            answer = co_await classify(label);
        } catch (...) {
            // A failed check counts as no answer: saving goes on with the override as it stands.
            answer.reset();
        }
        // alive() comes first because _closed is a member and cannot be read once the dialog is
        // gone. A dialog that was closed but still exists stops here too, so a late answer does
        // not accept it.
        if (!life.alive() || _closed) co_return;
        _checking = false;
        if (answer) _values.meaningOverride = answer;
        _sync();
        emit checkingChanged(false);
    }
    // The checkingChanged signal runs its slots at once, and one of them may destroy the dialog.
    if (!life.alive()) co_return;
    // The result goes in before accept, because askLabel reads it as soon as its wait ends.
    _result = labelDialogResult(_inputs, _values, label);
    accept();
}

QCoro::Task<std::optional<LabelDialogResult>> askLabel(QWidget* context, LabelDialogInputs inputs) {
    // A guarded pointer, since the dialog may be destroyed during the wait, for example along with
    // its parent.
    const QPointer<LabelDialog> dialog = new LabelDialog(std::move(inputs), context);
    const std::optional<int> code = co_await ui::showDialog(dialog);
    // No code, any code but Accepted, and a dialog already gone all come back as no result.
    if (!code || *code != QDialog::Accepted || !dialog) co_return std::nullopt;
    // Copied first: co_return of a non-local moves it out of its owner.
    const std::optional<LabelDialogResult> result = dialog->result();
    co_return result;
}

}  // namespace corvane::screens::setup
