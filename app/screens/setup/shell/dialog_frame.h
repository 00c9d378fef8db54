#pragma once

// The frame the setup screen's list dialogs share: a body of a given width (the
// window's less an inset when narrower) under the dialog's title, and a list
// that scrolls inside a bounded height.

#include "ui/app_dialog.h"

#include <QString>

class QScrollArea;
class QVBoxLayout;

namespace corvane::screens::setup {

// The body's column, already holding the title; the body fills the dialog.
QVBoxLayout* dialogColumn(ui::AppDialog* dialog, QWidget* parent, const QString& title, int width);
// The list in a frameless scroll area, at most `maxHeight` high (exactly, when `fixed`).
QScrollArea* dialogList(QWidget* list, QWidget* parent, int maxHeight, bool fixed = false);

}  // namespace corvane::screens::setup
