/*
 * Draws a row of segments, one for each main view, and reports the view whose segment is pressed.
 * A press only emits chosen; the selection itself moves when setView is called. _restyle derives
 * colours, texts, sizes and check marks from the theme, the window size and _view, so a change to
 * any of these has to end there.
 */
#include "screens/main/views/mode_toggle.h"

#include "screens/main/views/view_mode_rules.h"
#include "ui/theme/app_theme_scope.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace corvane::screens {

using models::MainView;

QString viewGlyph(MainView view) {
    switch (view) {
        case MainView::classic: return QStringLiteral("\u25A6");  // grid
        case MainView::plan: return QStringLiteral("\u25F0");     // a floor with a room
        case MainView::list: return QStringLiteral("\u2630");     // list
        case MainView::history: return QStringLiteral("\u21BA");  // clock with arrow
        case MainView::cards: return QStringLiteral("\u25A4");    // dashboard
    }
    // Reached only for a value outside the enum; the segment would then have no glyph.
    return {};
}

ModeToggle::ModeToggle(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("view-mode-toggle"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (MainView view : kMainViews) {
        auto* segment = new QToolButton(this);
        const QString word = viewWord(view);
        segment->setObjectName(QStringLiteral("view-segment-") + word);
        segment->setCheckable(true);
        segment->setAccessibleName(word);
        segment->setToolTip(word);
        // Tab can reach the segments, but a mouse press does not take the focus from another
        // widget.
        segment->setFocusPolicy(Qt::TabFocus);
        // Acts on press; the click that follows changes nothing more.
        connect(segment, &QToolButton::pressed, this, [this, view] { emit chosen(view); });
        // Qt flips a checkable button before it emits clicked, so a click on the current segment
        // would leave it unchecked. Restyling puts the marks back in line with _view.
        connect(segment, &QToolButton::clicked, this, [this] { _restyle(); });
        row->addWidget(segment);
        // Kept in kMainViews order, because _restyle pairs segments and views by index.
        _segments << segment;
    }
    _restyle();
}

// Gives null when the index is out of range.
QToolButton* ModeToggle::segment(MainView view) const { return _segments.value(viewIndex(view)); }

void ModeToggle::setView(MainView view) {
    _view = view;
    _restyle();
}

void ModeToggle::setWindowSize(QSizeF window) {
    _window = window;
    _restyle();
}

void ModeToggle::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Reads the theme again on showing, so colours that changed while the toggle was hidden are
    // picked up.
    _restyle();
}

void ModeToggle::_restyle() {
    // The chosen segment is drawn selected, in the theme's colours.
    const ui::AppTheme theme = ui::AppThemeLookup::of(this);
    const QString text = theme.surfaces().text.name();
    const QString border = theme.surfaces().panelBorder.name();
    const QString chosen = theme.status().accent.name();
    // Set on the toggle, the sheet also applies to its child segments.
    setStyleSheet(QStringLiteral("QToolButton { padding: 2px 10px; border: 1px solid %1; background: transparent; "
                                 "color: %2; } QToolButton:checked { background: %3; color: white; }")
                      .arg(border, text, chosen));
    const ToggleMetrics m = toggleMetrics(_window);
    for (int i = 0; i < _segments.size(); ++i) {
        QToolButton* segment = _segments[i];
        const MainView view = kMainViews[size_t(i)];
        // Starts from the segment's present font, so only pixel size and weight change.
        QFont font = segment->font();
        if (m.showsWord) {
            segment->setText(viewWord(view));
            font.setPixelSize(m.wordPixelSize);
            font.setWeight(QFont::DemiBold);
        } else {
            segment->setText(viewGlyph(view));
            font.setPixelSize(m.iconPixelSize);
            font.setWeight(QFont::Normal);
        }
        segment->setFont(font);
        segment->setMinimumSize(m.minWidth, m.minHeight);
        segment->setChecked(view == _view);
    }
}

}  // namespace corvane::screens
