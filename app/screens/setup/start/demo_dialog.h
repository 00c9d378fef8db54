#pragma once

// The sample-office dialog: what the office brings, and which of its screens
// this computer becomes (or none), before "Apply demo" replaces the account's
// setup with it.

#include "models/layout/demo_seed.h"
#include "ui/app_dialog.h"

#include <QCoroTask>
#include <QList>

#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace corvane::screens::setup {

class SetupChip;

// What "Apply demo" committed: the screen role, none for "Leave this device as it is".
struct DemoChoice {
    std::optional<models::DemoScreenRole> role;
};

class DemoDialog final : public ui::AppDialog {
    Q_OBJECT

public:
    explicit DemoDialog(models::StarterKind industry, QWidget* parent = nullptr);

    std::optional<models::DemoScreenRole> selectedRole() const { return _selected; }
    void selectRole(std::optional<models::DemoScreenRole> role);
    // Set only by "Apply demo".
    std::optional<DemoChoice> choice() const { return _choice; }

private:
    void _redraw();

    const models::DemoSeed& _seed;
    // Each opening starts at the room tablet.
    std::optional<models::DemoScreenRole> _selected = models::DemoScreenRole::roomTablet;
    std::optional<DemoChoice> _choice;
    QList<SetupChip*> _chips;
    QLabel* _device = nullptr;
    QVBoxLayout* _lines = nullptr;
    QScrollArea* _scroll = nullptr;
    int _width = 0;
};

// The choice on "Apply demo"; none on "Cancel", a tap outside or a closed screen.
QCoro::Task<std::optional<DemoChoice>> askDemo(QWidget* context, models::StarterKind industry);

// "frontDesk", "roomTablet", "hallwayScreen", "staffPhone": the chips' keys.
QString demoRoleKey(models::DemoScreenRole role);

}  // namespace corvane::screens::setup
