/*
 * Defines the three logging categories once, so every includer shares them.
 */
#include "widgets/widgets_log.h"

namespace corvane::widgets {

Q_LOGGING_CATEGORY(lcBoard, "corvane.board")
Q_LOGGING_CATEGORY(lcPhoto, "corvane.ui.photoplan")
Q_LOGGING_CATEGORY(lcNotice, "corvane.ui")

}  // namespace corvane::widgets
