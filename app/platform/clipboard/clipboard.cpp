/*
 * Hands plain text to the desktop clipboard through Qt, answering false when Qt offers no
 * clipboard object.
 */
#include "platform/clipboard/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace corvane::platform {

bool SystemClipboard::setText(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->setText(text, QClipboard::Clipboard);
    return true;
}

}  // namespace corvane::platform
