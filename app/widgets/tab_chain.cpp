/*
 * Arranges and reads the tab order by way of Qt's focus chain, a ring through the widgets of a
 * window.
 */
#include "widgets/tab_chain.h"

namespace corvane::widgets {

void chainTabs(const QList<QWidget*>& controls) {
    QWidget* previous = nullptr;
    for (QWidget* w : controls) {
        if (!w || !(w->focusPolicy() & Qt::TabFocus)) continue;
        // Qt can only order widgets of the same window, so a pair that spans two windows is left
        // unlinked.
        if (previous && previous->window() == w->window()) QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

QWidget* tabStopBefore(QWidget* part) {
    if (!part) return nullptr;
    int steps = 0;
    for (QWidget* w = part->previousInFocusChain(); w && w != part; w = w->previousInFocusChain()) {
        // Walking backwards, the first match is the nearest stop. The part's own children are
        // passed over.
        if ((w->focusPolicy() & Qt::TabFocus) && !part->isAncestorOf(w)) return w;
        // Bounds the walk in case the chain never comes back to `part`.
        if (++steps > 100000) break;
    }
    return nullptr;
}

QList<QWidget*> tabStopsIn(QWidget* root) {
    QList<QWidget*> out;
    if (!root) return out;
    int steps = 0;
    for (QWidget* w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain()) {
        if (root->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)) out << w;
        if (++steps > 100000) break;  // a broken chain never loops for ever
    }
    return out;
}

}  // namespace corvane::widgets
