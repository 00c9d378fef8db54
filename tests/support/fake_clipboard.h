#pragma once

#include "platform/clipboard/clipboard.h"

#include <QStringList>

namespace corvane::testing {

// Keeps what was written; `fails` refuses every write.
class FakeClipboard final : public platform::Clipboard {
public:
    bool setText(const QString& text) override {
        if (fails) return false;
        writes.append(text);
        return true;
    }

    QStringList writes;
    bool fails = false;
};

}  // namespace corvane::testing
