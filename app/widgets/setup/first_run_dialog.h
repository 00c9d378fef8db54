#pragma once

// The first-run setup dialog: the kind of office, the number of numbered rooms,
// who gets paged, or the review of a drafted setup. It writes nothing; the
// caller applies the choice. Only its own buttons close it.

#include "models/layout/first_run_choice.h"
#include "models/layout/packs.h"
#include "ui/app_dialog.h"
#include "widgets/setup/describe_office_panel.h"
#include "widgets/setup/first_run_state.h"

#include <QCoroTask>

#include <optional>

class QLabel;
class QHBoxLayout;
class QVBoxLayout;
class QPushButton;

namespace corvane::widgets {

inline constexpr int kFirstRunWidth = 520;

class FirstRunDialog final : public ui::AppDialog {
    Q_OBJECT

public:
    // Without `draft` the step of kinds offers no description.
    explicit FirstRunDialog(std::optional<models::SoundPack> family, QWidget* parent = nullptr,
                            DescribeDraft draft = {});

    const FirstRunDialogState& state() const { return _state; }
    // The choice it closed with; none while open or after "Not now".
    const std::optional<models::FirstRunChoice>& choice() const { return _choice; }
    // The describe panel's draft arrives here.
    void takeDraft(const models::StarterSet& set);

private:
    void _render();
    void _renderKinds();
    void _renderRooms();
    void _renderNames();
    void _renderDraft();
    QPushButton* _action(const QString& text, const QString& key, bool primary);
    // A button that makes one move of the state, then redraws.
    QPushButton* _move(const QString& text, const QString& key, bool primary, void (FirstRunDialogState::*step)());
    void _connectMove(QPushButton* button, void (FirstRunDialogState::*step)());
    void _close(std::optional<models::FirstRunChoice> choice);

    std::optional<models::SoundPack> _family;
    FirstRunDialogState _state;
    std::optional<models::FirstRunChoice> _choice;
    QLabel* _title = nullptr;
    QWidget* _content = nullptr;
    QVBoxLayout* _contentColumn = nullptr;
    QHBoxLayout* _actions = nullptr;
    // Kept across redraws, so a typed description survives a tap on a kind.
    DescribeOfficePanel* _describe = nullptr;
};

// Shows the dialog above the context's window; completes with the choice, or
// none when declined or when the window went away.
QCoro::Task<std::optional<models::FirstRunChoice>> askFirstRunSetup(QWidget* context,
                                                                    std::optional<models::SoundPack> family,
                                                                    DescribeDraft draft = {});

}  // namespace corvane::widgets
