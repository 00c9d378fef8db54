#pragma once

// The sample office of the Get started tab: its dialog, then the seeder writes
// the account's part and, when a screen role was chosen, this computer's; the
// other tabs read everything again, so their next save does not write the old
// setup back.

#include "models/layout/demo_seed.h"
#include "platform/life_token.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

namespace corvane::screens::setup {

class SetupContext;
class StartTab;

class DemoApply final : public QObject {
    Q_OBJECT

public:
    DemoApply(SetupContext& context, StartTab& tab);
    ~DemoApply() override;

    // The sample office's dialog, then its apply on "Apply demo".
    QCoro::Task<void> openDialog(models::StarterKind industry);
    // Nothing without a selected channel or while an apply of either kind runs.
    QCoro::Task<void> apply(models::StarterKind industry, std::optional<models::DemoScreenRole> role);

private:
    SetupContext& _context;
    StartTab& _tab;
    platform::LifeToken _life;
};

}  // namespace corvane::screens::setup
