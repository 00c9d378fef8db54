/*
 * Lets the user pick one starter kind, previews the words it brings, and gives the pick back to a
 * waiting coroutine. The constructor builds the widgets once; pick only changes _picked and calls
 * _redraw, which rewrites the title, chips, preview and refusal note from it. What blocks the
 * reset is worked out once from the lists passed in, so it stays the same whichever kind is
 * picked. confirm copies the pick into _chosen, and askResetLists returns it only after an
 * accepted close.
 */
#include "screens/setup/rooms/reset_lists_dialog.h"

#include "screens/setup/rooms/status_list_rules.h"
#include "screens/setup/shell/setup_chip.h"
#include "screens/setup/shell/setup_dialogs.h"
#include "ui/flow_layout.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/setup/setup_cards.h"
#include "widgets/staff/dialog_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::screens::setup {

// _kinds is declared before _picked, so it is filled first and its first entry becomes the
// starting pick; daySpa is used only when the order is empty. Swapping the two fields would make
// _picked read a list that is not built yet.
ResetListsDialog::ResetListsDialog(std::optional<models::SoundPack> family, const QList<models::StatusList>& lists,
                                   QWidget* parent)
    : ui::AppDialog(parent),
      _kinds(models::starterDisplayOrder(family)),
      _picked(_kinds.value(0, models::StarterKind::daySpa)),
      _blocking(listsBlockingReset(lists)) {
    setObjectName(QStringLiteral("setup-reset-lists-dialog"));
    // The title starts empty because it names the picked set's patient list; setupDialogBody gives
    // back its label for _redraw to fill.
    QVBoxLayout* content = widgets::setupDialogBody(this, QString(), &_title);
    const auto theme = ui::AppThemeLookup::of(parent ? parent : this);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    auto* intro = widgets::dialogNote(
        QStringLiteral("Pick the industry. Both lists are replaced with its words, and any other list named People, "
                       "Patients or Guests is removed. Your other lists stay. This cannot be undone."),
        theme, inner);
    intro->setWordWrap(true);
    column->addWidget(intro);
    _chips = new QWidget(inner);
    auto* flow = new ui::FlowLayout(_chips, 6, 6);
    flow->setContentsMargins(0, 8, 0, 8);
    QPointer<ResetListsDialog> guard(this);
    for (models::StarterKind kind : std::as_const(_kinds)) {
        auto* chip = new SetupChip(models::StarterKindInfo::label(kind), false, _chips);
        // _redraw finds the picked chip by this name, so both places must build it the same way.
        chip->setObjectName(QStringLiteral("reset-kind-") + models::StarterKindInfo::name(kind));
        connect(chip, &QAbstractButton::clicked, this, [guard, kind] {
            if (guard) guard->pick(kind);
        });
        flow->addWidget(chip);
    }
    column->addWidget(_chips);
    _people = widgets::themedLabel(QString(), ui::TextStyle::body, widgets::TextRole::ink, inner);
    _people->setObjectName(QStringLiteral("reset-people"));
    _people->setWordWrap(true);
    column->addWidget(_people);
    _patients = widgets::themedLabel(QString(), ui::TextStyle::body, widgets::TextRole::ink, inner);
    _patients->setObjectName(QStringLiteral("reset-patients"));
    _patients->setWordWrap(true);
    column->addWidget(_patients);
    column->addStretch(1);
    QScrollArea* scroll = widgets::dialogScrollArea(inner, this);
    scroll->setAccessibleName(QStringLiteral("Reset lists"));
    content->addWidget(scroll);
    // Outside the scrolling part: why the reset is refused must not scroll out of sight.
    _blocked = new QLabel(this);
    _blocked->setObjectName(QStringLiteral("reset-blocked"));
    _blocked->setWordWrap(true);
    widgets::setTextColor(_blocked, theme.status().warn);
    content->addWidget(_blocked);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = widgets::textButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("reset-cancel"));
    widgets::setTextButtonColor(cancel, theme.status().accent);
    _reset = widgets::textButton(QStringLiteral("Reset lists"), this);
    _reset->setObjectName(QStringLiteral("reset-confirm"));
    // Setting the colour once is enough, because _blocking does not change after construction.
    widgets::setTextButtonColor(_reset, _blocking.isEmpty() ? theme.marks().failure : theme.surfaces().textMuted);
    connect(cancel, &QPushButton::clicked, this, [guard] {
        if (guard) guard->reject();
    });
    connect(_reset, &QPushButton::clicked, this, [guard] {
        if (guard) guard->confirm();
    });
    actions->addWidget(cancel);
    actions->addWidget(_reset);
    content->addLayout(actions);
    // Runs last, since it writes to the labels, the chips and the reset button without testing
    // them for null.
    _redraw();
}

void ResetListsDialog::pick(models::StarterKind kind) {
    _picked = kind;
    _redraw();
}

void ResetListsDialog::confirm() {
    // Checked here as well as on the button, because confirm is public and can be called without a
    // click.
    if (!_blocking.isEmpty()) return;
    _chosen = _picked;
    accept();
}

void ResetListsDialog::_redraw() {
    const models::StarterSet& set = models::starterSetFor(_picked);
    _title->setText(QStringLiteral("Reset the People and ") + set.patientListName() + QStringLiteral(" lists"));
    // A screen reader names the dialog where its focus starts by its title.
    setWindowTitle(_title->text());
    for (auto* chip : _chips->findChildren<SetupChip*>()) {
        const bool selected =
            chip->objectName() == QStringLiteral("reset-kind-") + models::StarterKindInfo::name(_picked);
        chip->setSelected(selected);
    }
    QStringList patients;
    for (const auto& state : set.patientStates()) patients << state.label;
    // Only a set with neither kind of word gets the plain sentence; with just one side empty, both
    // lines still show.
    const bool none = set.peopleStates().isEmpty() && set.patientStates().isEmpty();
    _people->setText(none ? QStringLiteral("This set has no state words.")
                          : QStringLiteral("People: ") + set.peopleStates().join(QStringLiteral(" · ")));
    _patients->setVisible(!none);
    _patients->setText(set.patientListName() + QStringLiteral(": ") + patients.join(QStringLiteral(" · ")));
    if (_blocking.isEmpty()) {
        _blocked->hide();
    } else {
        // The lists that stay plus the two new ones, less the limit: if one list fewer than the
        // limit stays, that is limit - 1 + 2 - limit, so 1 has to go.
        const qsizetype extra = _blocking.size() + 2 - models::kMaxStatusLists;
        // The blocking names go in last, so a list name that contains something like %1 is not
        // taken for a place to fill.
        _blocked->setText(QStringLiteral("An account keeps %1 lists, and the reset adds People and %2. Remove %3 of "
                                         "these lists first: %4.")
                              .arg(models::kMaxStatusLists)
                              .arg(set.patientListName())
                              .arg(extra)
                              .arg(_blocking.join(QStringLiteral(", "))));
        _blocked->show();
    }
    _reset->setEnabled(_blocking.isEmpty());
}

QCoro::Task<std::optional<models::StarterKind>> askResetLists(QWidget* context, std::optional<models::SoundPack> family,
                                                              QList<models::StatusList> lists) {
    const QPointer<ResetListsDialog> dialog = new ResetListsDialog(family, lists, context);
    const std::optional<int> code = co_await ui::showDialog(dialog);
    // A cancel, a missing result or a dialog deleted during the wait all end here, before the
    // pointer is used; the caller then has no kind to apply.
    if (!code || *code != QDialog::Accepted || !dialog) co_return std::nullopt;
    const std::optional<models::StarterKind> chosen = dialog->chosen();
    co_return chosen;
}

}  // namespace corvane::screens::setup
