/*
 * Builds the cards of the tab and decides when a press may start an apply. The constructor lays
 * out what stays for the tab's life; refresh() then drops the starter and demo cards and builds
 * them anew from the host, the role and the tab's own state, so a change is shown by setting the
 * state and calling refresh(). The mode, the running flags and the choice to list other kinds
 * therefore live in the tab, not in its buttons. Presses are handed to StarterApply and DemoApply,
 * both of which are given this tab, and those pressed from the two rebuilt cards are wired up only
 * while idle() holds.
 */
#include "screens/setup/start/start_tab.h"

#include "screens/setup/start/demo_apply.h"
#include "screens/setup/start/start_apply.h"

#include "screens/setup/shell/setup_task.h"
#include "ui/flow_layout.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"
#include "ui/themed_button.h"
#include "widgets/corv_button.h"
#include "widgets/setup/setup_cards.h"
#include "widgets/staff/dialog_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace corvane::screens::setup {

namespace {

const QString kDifferentShape =
    QStringLiteral("Your buttons are set up differently. Add these by hand in the editor above.");

// One segment of the Add | Replace switch: the chosen one filled with the accent.
QPushButton* segment(const QString& text, const QString& key, bool chosen, const QColor& accent, const QColor& ink,
                     QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(key);
    // No button group ties the two segments together. A click toggles only the pressed one, and
    // the rebuild that setStarterMode() causes sets both from the mode again. Pressing the segment
    // already chosen thus leaves it chosen.
    button->setCheckable(true);
    button->setChecked(chosen);
    ui::setTextStyle(button, ui::TextStyle::meta, QFont::Bold);
    button->setMinimumWidth(96);
    // The colours go into the sheet as fixed names, so a segment keeps the theme it was built
    // under until the next refresh() replaces it.
    button->setStyleSheet(chosen ? QStringLiteral("QPushButton { background: %1; color: white; border: 1px solid %1; "
                                                  "padding: 6px 14px; }")
                                       .arg(accent.name())
                                 : QStringLiteral("QPushButton { background: transparent; color: %2; border: 1px "
                                                  "solid %1; padding: 6px 14px; }")
                                       .arg(accent.name(), ink.name()));
    return button;
}

// A kind's or a sample office's button: 176 x 44, 13 px shrinking to 12, semibold.
widgets::CorvButton* startCardButton(const QString& label, const QString& key, QWidget* parent) {
    auto* button = new widgets::CorvButton(label, ui::neutralStyle, parent);
    button->setObjectName(key);
    button->setFixedSize(176, 44);
    button->setFontSize(13);
    button->setMinFontSize(12);
    button->setFontWeight(QFont::DemiBold);
    return button;
}

}  // namespace

// Compares the save counts list by list; a count that differs at all means the list was edited in
// between. With room states going from 2 to 3 and quick replies from 0 to 1, the result reads "
// Your changes to the room states and quick replies made meanwhile are kept on top."
QString editsKeptLine(const SectionEdits& since, const SectionEdits& now) {
    QStringList names;
    if (now.roomStates != since.roomStates) names << QStringLiteral("room states");
    if (now.statusLists != since.statusLists) names << QStringLiteral("status lists");
    if (now.quickReplies != since.quickReplies) names << QStringLiteral("quick replies");
    // With no list edited the result is empty, and otherwise it starts with a space, so a caller
    // can append it to a finished sentence without checking.
    if (names.isEmpty()) return {};
    // The last name is taken off first because it is joined with "and" while the rest get commas:
    // all three give "room states, status lists and quick replies".
    const QString last = names.takeLast();
    const QString all = names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    return QStringLiteral(" Your changes to the ") + all + QStringLiteral(" made meanwhile are kept on top.");
}

StartTab::StartTab(SetupContext& context, StarterHost host, QWidget* parent)
    : QWidget(parent), _context(context), _host(std::move(host)) {
    setObjectName(QStringLiteral("setup-start"));
    _starterApply = new StarterApply(_context, *this);
    _demoApply = new DemoApply(_context, *this);
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->addWidget(
        widgets::tabScope(QStringLiteral("Start from a ready-made set of buttons, rooms and floor plan for your "
                                         "kind of office. This replaces or adds to the buttons on every screen."),
                          this));
    if (_host.describe) {
        // The panel's callback holds a guarded pointer rather than this, so a draft that arrives
        // after the tab is gone is dropped.
        const QPointer<StartTab> self(this);
        auto* body = new QWidget;
        body->setObjectName(QStringLiteral("setup-describe"));
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(widgets::themedLabel(QStringLiteral("Describe your office"), ui::TextStyle::message,
                                               widgets::TextRole::ink, body, QFont::Bold));
        column->addSpacing(8);
        column->addWidget(new widgets::DescribeOfficePanel(
            _host.describe,
            [self](models::StarterSet set) {
                if (self) startSetupTask(self->_starterApply->offerDraft(set), QStringLiteral("Drafted setup"));
            },
            std::nullopt, false, body));
        _describeCard = new widgets::StatusCard(body, this);
        _column->addSpacing(16);
        _column->addWidget(_describeCard);
    }
    // The stretch must be the last item before refresh() first runs, because the demo card is
    // placed by counting back from the end of the column.
    _column->addStretch(1);
    refresh();
}

// Ending the life token first lets a coroutine resumed later learn from its watch that the tab is
// gone, without touching the tab.
StartTab::~StartTab() { _life.end(); }

bool StartTab::idle() const {
    if (_applyingStarter || _applyingDemo) return false;
    // A busy callback the host left out counts as quiet, whereas a missing layout or channel
    // callback below makes the tab not idle. A tab built with an empty host thus never offers an
    // apply.
    if (_host.boardBusy && _host.boardBusy()) return false;
    // An apply reads the lists again afterwards: edits not saved yet would be lost.
    if (_host.sectionsBusy && _host.sectionsBusy()) return false;
    // Both boards must be loaded and a channel selected. Only the presence of the three values is
    // tested, so an empty channel id still passes here.
    return _host.mainLayout && _host.mainLayout() && _host.emergencyLayout && _host.emergencyLayout() &&
           _host.selectedChannelId && _host.selectedChannelId();
}

// Waits through the host, then reports whether the tab outlived the wait. A caller must check the
// result before using the tab again; with no wait callback it finishes at once.
QCoro::Task<bool> StartTab::whenBoardSettled() {
    // The watch is taken before the wait and lives in the coroutine's own frame, so it can still
    // be asked after the tab has been destroyed.
    const platform::LifeWatch life = _life.watch();
    if (_host.whenMainSettled) {
        // The callback is copied into the frame because _host goes away with the tab, possibly
        // while the wait is still running.
        const auto settled = _host.whenMainSettled;
        co_await settled();
    }
    co_return life.alive();
}

// The flag is set before the redraw, since refresh() asks idle() and would otherwise build buttons
// that can still be pressed. Listeners are told last, when flag and cards already agree.
// setApplyingStarter() keeps the same order.
void StartTab::setApplyingDemo(bool applying) {
    _applyingDemo = applying;
    refresh();
    emit applyingChanged();
}

void StartTab::setApplyingStarter(bool applying) {
    _applyingStarter = applying;
    refresh();
    emit applyingChanged();
}

// The mode changes the explanation and the filled segment, and both are only written while the
// card is built, hence the rebuild.
void StartTab::setStarterMode(models::StarterMode mode) {
    _starterMode = mode;
    refresh();
}

void StartTab::note(const QString& text, bool failure) const {
    // Successes and failures alike are passed on with a time of 4 seconds.
    _context.note(text, std::chrono::milliseconds(4000), failure);
}

// Safe to repeat at any time after the constructor has filled the column: old cards are taken out
// before new ones go in, so there is at most one of each in the layout. The describe card is only
// shown or hidden, which keeps its text.
void StartTab::refresh() {
    for (QWidget** card : {&_card, &_demoCard}) {
        if (!*card) continue;
        // The layout lets go of the card at once, so the positions used below count current items
        // only. Deletion waits for the event loop, because the click that led here may come from a
        // button inside this very card.
        _column->removeWidget(*card);
        (*card)->hide();
        (*card)->deleteLater();
        *card = nullptr;
    }
    // Without this right there is no starter card and the describe card is hidden, but the demo
    // card can still appear when the host's demo tools are on.
    const bool can = _context.can(models::Capability::applyStarter);
    if (_describeCard) _describeCard->setVisible(can);
    if (can) {
        _card = new widgets::StatusCard(_buildStarterSection(), this);
        _card->setObjectName(QStringLiteral("setup-starter-card"));
        // Position 1 is directly below the scope line, which the constructor put at 0, and above
        // the describe card when there is one.
        _column->insertWidget(1, _card);
    }
    if (can || (_host.demoTools && _host.demoTools())) {
        // The 16 above it belong to the card, so it comes and goes with it.
        _demoCard = new QWidget(this);
        _demoCard->setObjectName(QStringLiteral("setup-demo-card"));
        auto* gap = new QVBoxLayout(_demoCard);
        gap->setContentsMargins(0, 16, 0, 0);
        gap->addWidget(new widgets::StatusCard(_buildDemoSection(), _demoCard));
        // Goes just before the closing stretch. With scope line, starter card, spacing, describe
        // card and stretch there are 5 items, so the card is inserted at 4 and the stretch moves
        // to 5.
        _column->insertWidget(_column->count() - 1, _demoCard);
    }
}

QWidget* StartTab::_buildStarterSection() {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The theme is looked up from the tab, as the new body has no parent yet through which one
    // could be found.
    const ui::AppTheme theme = ui::AppThemeLookup::of(this);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    QLabel* icon =
        widgets::themedLabel(QStringLiteral("\u2630+"), ui::TextStyle::heading, widgets::TextRole::ink, body);
    // The title beside it takes the spare width, so wrapping is turned off to keep the two
    // characters of the icon on one line.
    icon->setWordWrap(false);
    heading->addWidget(icon);
    QLabel* title = widgets::themedLabel(QStringLiteral("Starter buttons"), ui::TextStyle::title,
                                         widgets::TextRole::ink, body, QFont::Bold);
    heading->addWidget(title, 1);
    column->addLayout(heading);
    column->addSpacing(6);
    column->addWidget(widgets::themedLabel(QStringLiteral("Shared. Changes apply to all devices on this account."),
                                           ui::TextStyle::small, widgets::TextRole::muted, body));
    column->addSpacing(12);

    // A starter set fills exactly three columns, Who, What and Where. A board with another number,
    // or a host that cannot tell, gets the hint to add buttons by hand and neither modes nor
    // kinds.
    if (!_host.mainColumnCount || _host.mainColumnCount() != 3) {
        QLabel* line = widgets::themedLabel(kDifferentShape, ui::TextStyle::meta, widgets::TextRole::ink, body);
        line->setObjectName(QStringLiteral("setup-starter-shape"));
        column->addWidget(line);
        return body;
    }
    const bool add = _starterMode == models::StarterMode::add;
    column->addWidget(
        widgets::themedLabel(add ? QStringLiteral("Adds a set of buttons for your kind of business. Nothing is "
                                                  "removed, and buttons you already have are left alone.")
                                 : QStringLiteral("Swaps your buttons for a set built for your kind of business. "
                                                  "Your current buttons are deleted and cannot be brought back."),
                             ui::TextStyle::meta, widgets::TextRole::ink, body));
    column->addSpacing(12);
    // Read once for the whole card, so the segments and the kind buttons agree. It is a snapshot:
    // the card follows a later change only through another refresh().
    const bool isIdle = idle();
    const QPointer<StartTab> self(this);
    auto* modes = new QHBoxLayout;
    modes->setSpacing(0);
    const QColor accent = theme.status().accent;
    const QColor ink = theme.surfaces().text;
    QPushButton* addSegment =
        segment(QStringLiteral("Add"), QStringLiteral("setup-starter-add"), add, accent, ink, body);
    QPushButton* replaceSegment =
        segment(QStringLiteral("Replace"), QStringLiteral("setup-starter-replace"), !add, accent, ink, body);
    for (QPushButton* button : {addSegment, replaceSegment}) {
        button->setEnabled(isIdle);
        modes->addWidget(button);
    }
    connect(addSegment, &QPushButton::clicked, this, [self] {
        if (self) self->setStarterMode(models::StarterMode::add);
    });
    connect(replaceSegment, &QPushButton::clicked, this, [self] {
        if (self) self->setStarterMode(models::StarterMode::replace);
    });
    modes->addStretch(1);
    column->addLayout(modes);
    column->addSpacing(12);

    // The look of the current theme decides which kinds are listed first and which wait behind the
    // "other business types" button.
    const models::SoundPack family = models::themePackFamily(theme.pack());
    QList<models::StarterKind> own;
    QList<models::StarterKind> others;
    // Splits the display order into two lists without sorting, so the order is kept within each.
    // The current family still comes first when all kinds are shown.
    for (const models::StarterKind kind : models::starterDisplayOrder(family))
        (models::StarterKindInfo::family(kind) == family ? own : others) << kind;
    auto* kinds = new QWidget(body);
    auto* flow = new ui::FlowLayout(kinds, 8, 8);
    const QList<models::StarterKind> listed = _showOtherKinds ? own + others : own;
    for (const models::StarterKind kind : listed) {
        widgets::CorvButton* button =
            startCardButton(models::StarterKindInfo::label(kind),
                            QStringLiteral("setup-starter-") + models::StarterKindInfo::name(kind), kinds);
        // While the tab is not idle the button is still drawn but gets no handler, so a press
        // cannot start a second apply over a running one or over unsaved edits.
        if (isIdle)
            button->setOnPressed([self, kind] {
                if (self) startSetupTask(self->_starterApply->apply(kind), QStringLiteral("Starter"));
            });
        flow->addWidget(button);
    }
    column->addWidget(kinds);
    // The toggle appears only when there is something to unfold. With 3 kinds in the family and 5
    // outside it, it reads "Show other business types (5)", and after a press "Show fewer".
    if (!others.isEmpty()) {
        column->addSpacing(8);
        QPushButton* more =
            widgets::textButton(_showOtherKinds ? QStringLiteral("Show fewer")
                                                : QStringLiteral("Show other business types (%1)").arg(others.size()),
                                body);
        more->setObjectName(QStringLiteral("setup-starter-more"));
        widgets::setTextButtonColor(more, accent);
        connect(more, &QPushButton::clicked, this, [self] {
            if (!self) return;
            // Kept in the tab rather than in the card, so the list stays unfolded through the
            // redraws an apply causes.
            self->_showOtherKinds = !self->_showOtherKinds;
            self->refresh();
        });
        column->addWidget(more, 0, Qt::AlignLeft);
    }
    return body;
}

QWidget* StartTab::_buildDemoSection() {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    QLabel* icon = widgets::themedLabel(QStringLiteral("\u2726"), ui::TextStyle::heading, widgets::TextRole::ink, body);
    icon->setWordWrap(false);
    heading->addWidget(icon);
    heading->addWidget(widgets::themedLabel(QStringLiteral("Demo setups"), ui::TextStyle::title, widgets::TextRole::ink,
                                            body, QFont::Bold),
                       1);
    column->addLayout(heading);
    column->addSpacing(6);
    column->addWidget(widgets::themedLabel(
        QStringLiteral("Shared, plus this device. A complete sample office in one press, to try Corvane with."),
        ui::TextStyle::small, widgets::TextRole::muted, body));
    column->addSpacing(12);
    column->addWidget(widgets::themedLabel(
        QStringLiteral("Replaces your buttons, emergency buttons, room states, People and Patients lists and quick "
                       "replies with a realistic office for the industry, adds its channel, draws its floor plan, and "
                       "sets this device up as one of its screens. For trying Corvane out or showing it; your current "
                       "buttons are deleted and cannot be brought back."),
        ui::TextStyle::meta, widgets::TextRole::ink, body));
    column->addSpacing(12);
    // idle() already counts a sample office being applied.
    const bool isIdle = idle();
    const QPointer<StartTab> self(this);
    auto* offices = new QWidget(body);
    auto* flow = new ui::FlowLayout(offices, 8, 8);
    // One button for each seed, in the order of the seed list and whatever the current theme
    // family, unlike the starter kinds above.
    for (const models::DemoSeed& seed : models::demoSeeds()) {
        const models::StarterKind industry = seed.starterKind;
        widgets::CorvButton* button =
            startCardButton(models::StarterKindInfo::label(industry) + QStringLiteral(" demo"),
                            QStringLiteral("setup-demo-") + models::StarterKindInfo::name(seed.starterKind), offices);
        // The handler captures the kind by value, since it runs long after this loop. It opens a
        // dialog and does not apply the office directly, and like the starter buttons it is left
        // out while the tab is not idle.
        if (isIdle)
            button->setOnPressed([self, industry] {
                if (self) startSetupTask(self->_demoApply->openDialog(industry), QStringLiteral("Sample office"));
            });
        flow->addWidget(button);
    }
    column->addWidget(offices);
    return body;
}

}  // namespace corvane::screens::setup
