#pragma once

// "Here is your office": the drafted starter for review before it replaces
// the buttons (after its own confirmation).

#include "models/layout/starter_set.h"
#include "ui/app_dialog.h"

#include <QCoroTask>

#include <optional>

namespace corvane::screens::setup {

class DraftReviewDialog final : public ui::AppDialog {
    Q_OBJECT

public:
    explicit DraftReviewDialog(const models::StarterSet& set, QWidget* parent = nullptr);
    bool used() const { return _used; }

private:
    bool _used = false;
};

// True on "Use this setup"; false on "Cancel", a tap outside or a closed screen.
QCoro::Task<bool> askUseDraft(QWidget* context, models::StarterSet set);

}  // namespace corvane::screens::setup
