#pragma once

// Picks the business type whose words replace the People and patient lists.
// The dialog refuses (its action disabled, the lists named) when the lists it
// keeps and the two new ones would not fit in the lists an account keeps.

#include "models/layout/packs.h"
#include "models/layout/starter_set.h"
#include "models/people/status_list.h"
#include "ui/app_dialog.h"

#include <QCoroTask>
#include <QList>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace corvane::screens::setup {

class ResetListsDialog final : public ui::AppDialog {
    Q_OBJECT

public:
    ResetListsDialog(std::optional<models::SoundPack> family, const QList<models::StatusList>& lists,
                     QWidget* parent = nullptr);

    const QList<models::StarterKind>& kinds() const { return _kinds; }
    models::StarterKind picked() const { return _picked; }
    void pick(models::StarterKind kind);
    // Closes with the picked kind; ignored while the reset does not fit.
    void confirm();
    QPushButton* resetButton() const { return _reset; }
    QLabel* blockedNote() const { return _blocked; }
    std::optional<models::StarterKind> chosen() const { return _chosen; }

private:
    void _redraw();

    QList<models::StarterKind> _kinds;
    models::StarterKind _picked;
    QStringList _blocking;
    std::optional<models::StarterKind> _chosen;
    QLabel* _title = nullptr;
    QWidget* _chips = nullptr;
    QLabel* _people = nullptr;
    QLabel* _patients = nullptr;
    QLabel* _blocked = nullptr;
    QPushButton* _reset = nullptr;
};

QCoro::Task<std::optional<models::StarterKind>> askResetLists(QWidget* context, std::optional<models::SoundPack> family,
                                                              QList<models::StatusList> lists);

}  // namespace corvane::screens::setup
