/*
 * Walks the user through first-run setup in one dialog whose content is rebuilt for each step.
 * _state holds the answers and the current step; most buttons change it and then call _render,
 * which clears the content and the action row and builds the widgets for the step it finds. The
 * describe panel is the exception: it is made once and only hidden or shown, and its draft enters
 * through takeDraft. The buttons that finish go through _close, which stores the choice before
 * closing, so that askFirstRunSetup can read it afterwards.
 */
#include "widgets/setup/first_run_dialog.h"

#include "ui/clear_layout.h"
#include "ui/flow_layout.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"
#include "ui/themed_button.h"
#include "widgets/setup/setup_cards.h"
#include "widgets/setup/setup_dialog_body.h"
#include "widgets/setup/starter_preview.h"
#include "widgets/staff/dialog_parts.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane::widgets {

namespace {

// Limits the scroll area around a step's content; the row of action buttons is laid out outside
// it.
constexpr int kContentMaxHeight = 520;

// A kind's chip: a 2 px accent border and the label in ink when chosen, else a
// 1 px border and the label in the secondary colour; no check mark.
class KindChip final : public QAbstractButton {
public:
    KindChip(const QString& text, bool chosen, QWidget* parent) : QAbstractButton(parent), _chosen(chosen) {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        ui::setTextStyle(this, ui::TextStyle::body);
    }
    // Leaves 14 px on each side of the label: a text 90 px wide makes a chip of 118 by 34.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 28, 34}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Looked up at each paint, so a repaint after a theme change picks up the new colours.
        const ui::AppTheme theme = ui::AppThemeLookup::of(this);
        const double width = _chosen ? 2.0 : 1.0;
        painter.setPen(QPen(_chosen ? theme.status().accent : theme.surfaces().panelBorder, width));
        painter.setBrush(theme.surfaces().chip);
        // A pen is centred on its path, so the box is drawn in by half the border: 1 px for the
        // chosen chip, 0.5 px for the others. Without this the outer half of the border would be
        // clipped at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        painter.drawRoundedRect(box, 8, 8);
        painter.setPen(_chosen ? theme.surfaces().text : theme.surfaces().textSecondary);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    // Set once: picking a kind builds new chips rather than changing this one.
    bool _chosen;
};

QPushButton* roundButton(const QString& text, const QString& key, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(key);
    button->setFixedSize(44, 44);
    ui::setTextStyle(button, ui::TextStyle::heading);
    return button;
}

}  // namespace

// Builds the parts that outlast a step: the title label, the scrolled content column, the action
// row and, when there is a draft function, the describe panel. _render then fills them for the
// first step, so it must come after all of them. The window title stays the same while the heading
// changes with each step.
FirstRunDialog::FirstRunDialog(std::optional<models::SoundPack> family, QWidget* parent, DescribeDraft draft)
    : ui::AppDialog(parent, false), _family(family) {
    setObjectName(QStringLiteral("first-run-dialog"));
    QVBoxLayout* column = setupDialogBody(this, QString(), &_title, kFirstRunWidth);
    setWindowTitle(QStringLiteral("Set up your office"));
    _title->setObjectName(QStringLiteral("first-run-title"));
    _content = new QWidget;
    _contentColumn = new QVBoxLayout(_content);
    _contentColumn->setContentsMargins(0, 0, 0, 8);
    column->addWidget(dialogScrollArea(_content, this, kContentMaxHeight), 1);
    _actions = new QHBoxLayout;
    _actions->setSpacing(8);
    column->addLayout(_actions);
    if (draft) {
        const QPointer<FirstRunDialog> self(this);
        // Made once with _content as its parent, so taking it out of the layout does not destroy
        // it. It starts without a kind, as none is picked yet; _renderKinds passes the current one
        // on at each redraw.
        _describe = new DescribeOfficePanel(
            std::move(draft),
            [self](models::StarterSet set) {
                if (self) self->takeDraft(set);
            },
            std::nullopt, true, _content);
        _describe->setObjectName(QStringLiteral("first-run-describe"));
    }
    _render();
}

// Runs inside the panel's build(), through its callback. The redraw may therefore hide the panel
// but must not delete it.
void FirstRunDialog::takeDraft(const models::StarterSet& set) {
    _state.draft(set);
    _render();
}

void FirstRunDialog::_close(std::optional<models::FirstRunChoice> choice) {
    // Stored before the dialog closes, since code that waits for the close reads choice() next. No
    // choice means a rejected dialog.
    _choice = std::move(choice);
    if (_choice)
        accept();
    else
        reject();
}

// The key becomes the object name, by which a button can be found although each redraw makes a new
// one. The button starts as a child of the dialog, and the caller places it in a layout and
// connects it.
QPushButton* FirstRunDialog::_action(const QString& text, const QString& key, bool primary) {
    QPushButton* button = primary ? static_cast<QPushButton*>(new ui::ThemedButton(text, ui::accentStyle, 15, 12, this))
                                  : widgets::textButton(text, this);
    button->setObjectName(key);
    if (!primary) widgets::setTextButtonColor(button, ui::AppThemeLookup::of(this).status().accent);
    return button;
}

// Takes the state's move as a member pointer, so Back, Next, plus, minus and the others share one
// handler. After the redraw the clicked button may already be waiting for deletion, so nothing may
// use it there.
void FirstRunDialog::_connectMove(QPushButton* button, void (FirstRunDialogState::*step)()) {
    const QPointer<FirstRunDialog> self(this);
    connect(button, &QPushButton::clicked, this, [self, step] {
        if (!self) return;
        (self->_state.*step)();
        self->_render();
    });
}

QPushButton* FirstRunDialog::_move(const QString& text, const QString& key, bool primary,
                                   void (FirstRunDialogState::*step)()) {
    QPushButton* button = _action(text, key, primary);
    _connectMove(button, step);
    return button;
}

void FirstRunDialog::_render() {
    // Deleted later: a button of the old step may be the sender of this redraw.
    while (QLayoutItem* item = _contentColumn->takeAt(0)) {
        // Spacers and stretches have no widget and need only their layout item deleted. Deleting
        // the item of a widget leaves the widget itself alive, so that is handled separately here.
        if (QWidget* widget = item->widget()) {
            // Hidden at once, because deleteLater acts only when control is back in the event
            // loop; until then the old widgets would show among the new ones.
            widget->hide();
            // The describe panel stays alive with its text and any request it has running.
            if (widget != _describe) widget->deleteLater();
        }
        delete item;
    }
    ui::clearLayout(_actions);
    switch (_state.step()) {
        case FirstRunDialogState::kind: _renderKinds(); break;
        case FirstRunDialogState::rooms: _renderRooms(); break;
        case FirstRunDialogState::names: _renderNames(); break;
        default: _renderDraft(); break;
    }
    // Takes up the spare height, so a short step sits at the top of the scroll area.
    _contentColumn->addStretch(1);
}

void FirstRunDialog::_renderKinds() {
    _title->setText(QStringLiteral("Welcome. What kind of office is this?"));
    _contentColumn->addWidget(themedLabel(QStringLiteral("We will set up buttons, rooms and a floor plan to match. You "
                                                         "can change all of it later in Setup."),
                                          ui::TextStyle::body, TextRole::muted, _content));
    auto* chips = new QWidget(_content);
    auto* flow = new ui::FlowLayout(chips, 8, 8);
    const QPointer<FirstRunDialog> self(this);
    for (const models::StarterKind kind : models::starterDisplayOrder(_family)) {
        // Before a pick the state holds no kind, which equals none of these, so no chip is drawn
        // as chosen.
        auto* chip = new KindChip(models::StarterKindInfo::label(kind), _state.chosenKind() == kind, chips);
        chip->setObjectName(QStringLiteral("first-run-kind-") + models::StarterKindInfo::name(kind));
        connect(chip, &QAbstractButton::clicked, this, [self, kind] {
            if (!self) return;
            // The pick is stored and the whole step drawn again; that moves the accent border,
            // hands the kind to the describe panel and sets whether Next can be pressed.
            self->_state.pick(kind);
            self->_render();
        });
        flow->addWidget(chip);
    }
    _contentColumn->addWidget(chips);
    if (_describe) {
        // Decides which example a later build() sends; with no kind picked it sends none.
        _describe->setKind(_state.chosenKind());
        _contentColumn->addSpacing(16);
        _contentColumn->addWidget(_describe);
        // Needed because _render hid the panel when it emptied the column.
        _describe->show();
    }

    QPushButton* later = _action(QStringLiteral("Not now"), QStringLiteral("first-run-later"), false);
    // Closes without a choice, so the caller gets none, whatever was picked before.
    connect(later, &QPushButton::clicked, this, [self] {
        if (self) self->_close(std::nullopt);
    });
    QPushButton* next =
        _move(QStringLiteral("Next"), QStringLiteral("first-run-next"), true, &FirstRunDialogState::next);
    // The state decides when the step is complete, and the redraw after each pick brings the
    // button up to date.
    next->setEnabled(_state.canGoOn());
    _actions->addWidget(later);
    _actions->addStretch(1);
    _actions->addWidget(next);
}

void FirstRunDialog::_renderRooms() {
    // The word is put into the texts as it stands, in lower case for the heading: "Exam" would
    // give "How many exam rooms?" and "Exam 1, Exam 2". An absent word becomes an empty text.
    const QString word = _state.roomWord().value_or(QString());
    _title->setText(QStringLiteral("How many ") + word.toLower() + QStringLiteral(" rooms?"));
    _contentColumn->addWidget(themedLabel(QStringLiteral("They will be named ") + word + QStringLiteral(" 1, ") + word +
                                              QStringLiteral(" 2 and so on. Rename them any time."),
                                          ui::TextStyle::body, TextRole::muted, _content));
    auto* row = new QWidget(_content);
    auto* line = new QHBoxLayout(row);
    QPushButton* minus = roundButton(QStringLiteral("\u2212"), QStringLiteral("first-run-rooms-minus"), row);
    // The state owns the limits of the count; minus and plus only reflect them, and as each press
    // redraws the step they are checked again for the new count.
    minus->setEnabled(_state.canLower());
    _connectMove(minus, &FirstRunDialogState::lower);
    QLabel* count =
        themedLabel(QString::number(_state.roomCount()), ui::TextStyle::hero, TextRole::ink, row, QFont::Bold);
    count->setObjectName(QStringLiteral("first-run-rooms"));
    count->setAlignment(Qt::AlignCenter);
    // Keeps minus and plus in place when the number gains a digit, as long as it fits in 72 px.
    count->setMinimumWidth(72);
    QPushButton* plus = roundButton(QStringLiteral("+"), QStringLiteral("first-run-rooms-plus"), row);
    plus->setEnabled(_state.canRaise());
    _connectMove(plus, &FirstRunDialogState::raise);
    // This stretch and the one after plus share the spare width, which centres the three controls.
    line->addStretch(1);
    line->addWidget(minus);
    line->addWidget(count);
    line->addWidget(plus);
    line->addStretch(1);
    _contentColumn->addWidget(row);
    _contentColumn->addWidget(themedLabel(QStringLiteral("Plus ") + _state.otherRooms() + QStringLiteral("."),
                                          ui::TextStyle::body, TextRole::muted, _content));

    QPushButton* back =
        _move(QStringLiteral("Back"), QStringLiteral("first-run-back"), false, &FirstRunDialogState::back);
    QPushButton* next =
        _move(QStringLiteral("Next"), QStringLiteral("first-run-next"), true, &FirstRunDialogState::next);
    _actions->addWidget(back);
    _actions->addStretch(1);
    _actions->addWidget(next);
}

void FirstRunDialog::_renderNames() {
    _title->setText(QStringLiteral("Who gets paged?"));
    _contentColumn->addWidget(
        themedLabel(QStringLiteral("Names or roles, up to 6 for now. Add more any time in Setup."), ui::TextStyle::body,
                    TextRole::muted, _content));
    const QPointer<FirstRunDialog> self(this);
    for (int i = 0; i < _state.nameFields().size(); ++i) {
        // Filled from the state, so names typed earlier are back after a redraw or a return to
        // this step.
        auto* field = new QLineEdit(_state.nameFields()[i], _content);
        field->setObjectName(QStringLiteral("first-run-name-") + QString::number(i));
        field->setPlaceholderText(QStringLiteral("Name or role"));
        field->setMaxLength(FirstRunDialogState::kNameLength);
        // Stores each edit without a redraw, which would replace the field being typed in and lose
        // its cursor. textEdited fires for the user's edits only, not for text set by code. The
        // index fits the state's list as it was when the field was made, and adding a person
        // redraws all fields.
        connect(field, &QLineEdit::textEdited, this, [self, i](const QString& text) {
            if (self) self->_state.setName(i, text);
        });
        _contentColumn->addWidget(field);
    }
    // Once the state takes no more names, the button is left out rather than disabled.
    if (_state.canAddName()) {
        QPushButton* add = widgets::textButton(QStringLiteral("+  Add a person"), _content);
        add->setObjectName(QStringLiteral("first-run-add-name"));
        widgets::setTextButtonColor(add, ui::AppThemeLookup::of(this).status().accent);
        // Connected directly because this button sits in the content beneath the names, while
        // _move makes buttons in the style of the action row.
        _connectMove(add, &FirstRunDialogState::addName);
        _contentColumn->addWidget(add, 0, Qt::AlignLeft);
    }

    QPushButton* back =
        _move(QStringLiteral("Back"), QStringLiteral("first-run-back"), false, &FirstRunDialogState::back);
    QPushButton* done = _action(QStringLiteral("Set up my office"), QStringLiteral("first-run-done"), true);
    connect(done, &QPushButton::clicked, this, [self] {
        // The choice is made at the press; the fields have already stored each edit in the state,
        // so they need not be read here.
        if (self) self->_close(self->_state.finish());
    });
    _actions->addWidget(back);
    _actions->addStretch(1);
    _actions->addWidget(done);
}

void FirstRunDialog::_renderDraft() {
    _title->setText(QStringLiteral("Here is your office"));
    // The preview shows the set held by the state, the same state that useDraft() draws the choice
    // from.
    if (_state.draftedSet()) {
        auto* preview = new StarterPreview(*_state.draftedSet(), _content);
        preview->setObjectName(QStringLiteral("first-run-draft"));
        _contentColumn->addWidget(preview);
    }
    const QPointer<FirstRunDialog> self(this);
    // A move like Back: the state changes and the dialog stays open, with the describe panel still
    // holding its text.
    QPushButton* over = _move(QStringLiteral("Start over"), QStringLiteral("first-run-draft-over"), false,
                              &FirstRunDialogState::startOver);
    QPushButton* use = _action(QStringLiteral("Use this setup"), QStringLiteral("first-run-draft-use"), true);
    connect(use, &QPushButton::clicked, this, [self] {
        if (self) self->_close(self->_state.useDraft());
    });
    _actions->addWidget(over);
    _actions->addStretch(1);
    _actions->addWidget(use);
}

QCoro::Task<std::optional<models::FirstRunChoice>> askFirstRunSetup(QWidget* context,
                                                                    std::optional<models::SoundPack> family,
                                                                    DescribeDraft draft) {
    // The dialog is a child of the context, so it can be destroyed during the await; the QPointer
    // then turns null instead of dangling.
    const QPointer<FirstRunDialog> dialog = new FirstRunDialog(family, context, std::move(draft));
    const std::optional<int> result = co_await ui::showDialog(dialog);
    // Covers a dialog that ended without a result and one destroyed meanwhile. The result's value
    // need not be checked: after "Not now" the dialog's choice is none already.
    if (!result || !dialog) co_return std::nullopt;
    // Copied first: co_return of a non-local moves it out of its owner.
    const std::optional<models::FirstRunChoice> choice = dialog->choice();
    co_return choice;
}

}  // namespace corvane::widgets
