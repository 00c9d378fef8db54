/*
 * Builds the setup screen's widgets once in the constructor and afterwards switches them from a
 * SetupFrameParts value. Each tab gets its own scroll area in one stack, which setTabContent()
 * fills and apply() brings to the front. A click on a chip only emits tabChosen; the shown tab
 * changes when apply() is called with new parts. The last parts are kept, so the next apply() can
 * tell whether the chips must be rebuilt and the list scrolled to its top.
 */
#include "screens/setup/shell/setup_frame.h"

#include "ui/flow_layout.h"
#include "ui/focus_guard.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"
#include "ui/themed_button.h"
#include "widgets/corv_button.h"
#include "widgets/setup/setup_cards.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace corvane::screens::setup {

namespace {
constexpr int kHeaderGap = 12;
constexpr int kHelpGap = 10;
constexpr int kBarGap = 12;
constexpr int kChipGap = 8;
constexpr int kChipHeight = 36;
constexpr int kChipPadding = 16;
// Half of kChipHeight, which gives the chip fully round ends.
constexpr double kChipRadius = 18.0;
const QString kMemberNote =
    QStringLiteral("Buttons, rooms and channels are set up by an admin. These settings are for this screen.");

QFont chipFont(QFont f) { return ui::textFont(ui::TextStyle::body, std::move(f), QFont::Bold); }
}  // namespace

SetupTabChip::SetupTabChip(SetupTab tab, bool current, QWidget* parent)
    : QAbstractButton(parent), _tab(tab), _current(current) {
    setObjectName(QStringLiteral("setup-tab-") + setupTabName(tab));
    setText(setupTabLabel(tab));
    setCursor(Qt::PointingHandCursor);
    // Set on the widget itself, so that sizeHint() measures the text in the same bold font that
    // paintEvent() draws with.
    setFont(chipFont(font()));
}

QSize SetupTabChip::sizeHint() const {
    const QFontMetrics metrics(font());
    // A label 60 px wide gives a chip of 92 x 36: the text plus 16 px on either side.
    return {metrics.horizontalAdvance(text()) + 2 * kChipPadding, kChipHeight};
}

void SetupTabChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto theme = ui::AppThemeLookup::of(this);
    const double border = _current ? 2.0 : 1.0;
    // A pen is centred on the outline it draws, so half of the border would fall outside the
    // widget and be cut off. The box shrinks by that half: 1 px a side for the chosen chip, 0.5 px
    // for the others.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.setBrush(_current ? theme.status().highlightBackground : theme.surfaces().panelTop);
    painter.setPen(QPen(_current ? theme.status().accent : theme.surfaces().panelBorder, border));
    painter.drawRoundedRect(box, kChipRadius, kChipRadius);
    painter.setPen(theme.surfaces().text);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

SetupFrame::SetupFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("setup-frame"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kInset, kInset, kInset, kInset);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    auto* title = widgets::themedLabel(QStringLiteral("Setup"), ui::TextStyle::hero, widgets::TextRole::ink, this,
                                       QFont::ExtraBold);
    title->setObjectName(QStringLiteral("setup-title"));
    title->setWordWrap(false);
    // The shadow is read once, while the frame is built, and a theme without one leaves the title
    // with no effect. The title is the effect's parent and deletes it.
    if (const auto shadow = ui::AppThemeLookup::of(parent ? parent : this).surfaces().titleShadow) {
        auto* effect = new QGraphicsDropShadowEffect(title);
        effect->setColor(shadow->color);
        effect->setOffset(shadow->offset);
        effect->setBlurRadius(shadow->blurRadius);
        title->setGraphicsEffect(effect);
    }
    header->addWidget(title, 1);
    _back = new widgets::CorvButton(QStringLiteral("Back"), ui::neutralStyle, this);
    _back->setObjectName(QStringLiteral("setup-back"));
    ui::FocusGuard::setActing(_back);
    _back->setFixedWidth(kBackWidth);
    _back->setOnPressed([this] {
        // The flag is tested besides the button being disabled, so a press that still arrives
        // during saving emits nothing.
        if (!_saving) emit backPressed();
    });
    header->addWidget(_back, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addSpacing(kHeaderGap);

    _helpSlot = new QWidget(this);
    _helpSlot->setObjectName(QStringLiteral("setup-help"));
    auto* helpColumn = new QVBoxLayout(_helpSlot);
    helpColumn->setContentsMargins(0, 0, 0, kHelpGap);
    column->addWidget(_helpSlot);

    _tabBar = new QWidget(this);
    _tabBar->setObjectName(QStringLiteral("setup-tab-bar"));
    // The chip is looked up at each call rather than remembered, because _rebuildTabBar() replaces
    // the chips. With no visible current chip the answer is null.
    ui::FocusGuard::setHome(_tabBar, [this]() -> QWidget* {
        for (auto* chip : _tabBar->findChildren<SetupTabChip*>(Qt::FindDirectChildrenOnly))
            if (chip->isCurrent() && chip->isVisible()) return chip;
        return nullptr;
    });
    auto* flow = new ui::FlowLayout(_tabBar, kChipGap, kChipGap);
    flow->setContentsMargins(0, 0, 0, kBarGap);
    column->addWidget(_tabBar);

    _memberNote = widgets::themedLabel(kMemberNote, ui::TextStyle::meta, widgets::TextRole::muted, this);
    _memberNote->setObjectName(QStringLiteral("setup-member-note"));
    _memberNote->setContentsMargins(0, 0, 0, kBarGap);
    column->addWidget(_memberNote);

    _stack = new QStackedWidget(this);
    // A control of a tab that goes leaves the focus on the tab's list: Tab goes on from
    // there into the tab, and a key on the list presses nothing.
    ui::FocusGuard::setHome(_stack, [this]() -> QWidget* { return _stack->currentWidget(); });
    column->addWidget(_stack, 1);
    // Every tab gets a list here, also those the role does not see, so the lookups in apply() and
    // setTabContent() find one for each enum value.
    for (SetupTab tab : kAllSetupTabs) {
        auto* list = new QScrollArea(_stack);
        list->setObjectName(QStringLiteral("setup-tab-list-") + setupTabName(tab));
        list->setAccessibleName(setupTabLabel(tab));
        list->setWidgetResizable(true);
        list->setFrameShape(QFrame::NoFrame);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The screen's background shows through the list.
        QPalette clear = list->palette();
        // The content placed in the list inherits this palette, so a fill with its window colour
        // paints nothing over the frame's background.
        clear.setColor(QPalette::Window, Qt::transparent);
        clear.setColor(QPalette::Base, Qt::transparent);
        list->setPalette(clear);
        list->setAutoFillBackground(false);
        list->viewport()->setAutoFillBackground(false);
        _lists.insert(tab, list);
        _stack->addWidget(list);
    }
}

void SetupFrame::setTabContent(SetupTab tab, QWidget* content) {
    QScrollArea* list = _lists.value(tab);
    content->setAutoFillBackground(false);
    // The scroll area takes ownership of the content and deletes the one it held before, so
    // pointers to the earlier content must not be used after this.
    list->setWidget(content);
}

void SetupFrame::apply(const SetupFrameParts& parts) {
    // Both comparisons need the previous parts and so come before _parts is overwritten. The first
    // call counts as a change even when the parts equal the defaults, since no chips exist yet.
    // Applying the same tab again, say after only the help box changed, keeps the chips and the
    // scroll position.
    const bool tabMoved = !_applied || parts.shown != _parts.shown;
    const bool barChanged = !_applied || parts.tabs != _parts.tabs || parts.shown != _parts.shown;
    _parts = parts;
    _applied = true;
    _helpSlot->setVisible(parts.helpBox);
    // Comes before the rebuild, which reads the bar's visibility to decide whether new chips are
    // shown at once.
    _tabBar->setVisible(parts.tabBar);
    _memberNote->setVisible(parts.memberNote);
    if (barChanged) _rebuildTabBar();
    QScrollArea* list = _lists.value(parts.shown);
    _stack->setCurrentWidget(list);
    if (tabMoved) list->verticalScrollBar()->setValue(0);
}

void SetupFrame::_rebuildTabBar() {
    QLayout* flow = _tabBar->layout();
    // The old chips go once the new ones are shown: a chip that had the focus hands it
    // to the shown tab's chip (the window's focus rule), in one move.
    QList<QWidget*> old;
    while (QLayoutItem* item = flow->takeAt(0)) {
        if (QWidget* widget = item->widget()) old << widget;
        // takeAt() hands over the layout item, which does not own its widget; the chip lives on in
        // `old` until the end.
        delete item;
    }
    for (SetupTab tab : std::as_const(_parts.tabs)) {
        auto* chip = new SetupTabChip(tab, tab == _parts.shown, _tabBar);
        connect(chip, &QAbstractButton::clicked, this, [this, tab] { emit tabChosen(tab); });
        flow->addWidget(chip);
        // A child added to a parent that is already visible stays hidden until it is shown.
        // Showing it now makes it able to take the focus before the old chips are hidden.
        if (_tabBar->isVisible()) chip->show();
    }
    for (QWidget* widget : std::as_const(old)) {
        // Hiding comes first because deleteLater() leaves the old chips as children of the bar for
        // a while; the isVisible() tests then pass over them. The deletion is deferred since this
        // may run inside the clicked signal of one of these chips.
        widget->hide();
        widget->deleteLater();
    }
}

QWidget* SetupFrame::focusStart() const {
    // isVisible() is also false while a parent is hidden, so a call made before the frame is on
    // screen answers the list even when there is a tab bar.
    for (auto* chip : _tabBar->findChildren<SetupTabChip*>(Qt::FindDirectChildrenOnly))
        if (chip->isCurrent() && chip->isVisible()) return chip;
    return _stack->currentWidget();
}

void SetupFrame::setSaving(bool saving) {
    _saving = saving;
    _back->setLabel(saving ? QStringLiteral("Saving…") : QStringLiteral("Back"));
    _back->setEnabled(!saving);
}

void SetupFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ui::appBackground(this).brush(rect()));
}

}  // namespace corvane::screens::setup
