#pragma once

// The starter apply of the Get started tab: wait for the board's saves, read it
// afresh, merge, confirm, write, read back, and in replace mode write the
// extras, switch the theme and read the other tabs' lists again, so their next
// save does not write the old ones back.

#include "models/layout/starter_set.h"
#include "platform/life_token.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <optional>

namespace corvane::screens::setup {

class SetupContext;
class StartTab;

class StarterApply final : public QObject {
    Q_OBJECT

public:
    StarterApply(SetupContext& context, StartTab& tab);
    ~StarterApply() override;

    // Nothing unless the tab is idle.
    QCoro::Task<void> apply(models::StarterKind kind, std::optional<models::StarterSet> drafted = {});
    // The describe card's draft: reviewed, then applied in replace mode.
    QCoro::Task<void> offerDraft(models::StarterSet set);
    // The other channels whose board a change of this one reaches too.
    QStringList alsoAffects() const;

private:
    SetupContext& _context;
    StartTab& _tab;
    platform::LifeToken _life;
};

}  // namespace corvane::screens::setup
