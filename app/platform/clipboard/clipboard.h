#pragma once

#include <QString>

namespace corvane::platform {

// The system clipboard, as plain text. Screens take it through their
// constructors so tests can use a fake.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    // False when the text could not be handed to the clipboard.
    virtual bool setText(const QString& text) = 0;
};

// The desktop's clipboard through the GUI application.
class SystemClipboard final : public Clipboard {
public:
    bool setText(const QString& text) override;
};

}  // namespace corvane::platform
