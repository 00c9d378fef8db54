#pragma once

// The body of a section by its load state: a centred spinner while loading,
// the error text with "Retry" after a failed read, the content when ready.

#include "screens/setup/shell/setup_context.h"

#include <QStackedWidget>

#include <functional>

namespace corvane::screens::setup {

class SectionBody final : public QStackedWidget {
    Q_OBJECT

public:
    SectionBody(QWidget* ready, const QString& errorText, std::function<void()> onRetry, QWidget* parent = nullptr);

    void setState(SectionState state);
    SectionState state() const { return _state; }
    QWidget* ready() const { return _ready; }

private:
    QWidget* _loading;
    QWidget* _error;
    QWidget* _ready;
    SectionState _state = SectionState::loading;
};

}  // namespace corvane::screens::setup
