/*
 * Builds the incoming banner as two alternative rows, wide and narrow, with a close control on
 * top, and shows one row at a time. _applyState() fills both rows from the state, while
 * _placeRows() picks the row by width and runs again on each resize. The buttons whose role varies
 * take label, style and click action from the same two tests, _lastAcknowledges() and
 * _narrowAcknowledges(). Presses leave as acknowledgeRequested() or dismissRequested().
 */
#include "widgets/alerts/compact_incoming_banner.h"

#include "ui/focus_guard.h"
#include "ui/themed_button.h"
#include "widgets/alerts/alert_icon.h"
#include "widgets/alerts/fitted_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace corvane::widgets {
namespace {

constexpr int kCompactBarHeight = 4;
constexpr int kCompactCloseSide = 22;

FittedTextStyle bodyStyle(int maxPixels, int minPixels) {
    FittedTextStyle s;
    s.maxPixels = maxPixels;
    s.minPixels = minPixels;
    s.maxLines = 2;
    s.lineHeight = 1.1;
    s.weight = QFont::Bold;
    return s;
}

}  // namespace

CompactIncomingBanner::CompactIncomingBanner(QWidget* parent)
    : BannerFrame(kCompactBarHeight, parent),
      _close(new QToolButton(this)),
      _wideRow(new QWidget(this)),
      _wideIcon(new AlertIcon(AlertIconKind::ringingBell, 16, Qt::white, _wideRow)),
      _wideHeader(bannerCapsLabel(QStringLiteral("INCOMING SIGNAL"), ui::TextStyle::caption, 1.2, _wideRow)),
      _wideAck(new ui::ThemedButton(QStringLiteral("Acknowledge"), ui::goStyle, 15, 12, _wideRow)),
      _wideBody(new FittedText(bodyStyle(21, 13), _wideRow)),
      _wideLast(new ui::ThemedButton(QStringLiteral("Dismiss"), ui::neutralStyle, 15, 12, _wideRow)),
      _narrowRow(new QWidget(this)),
      _narrowBody(new FittedText(bodyStyle(19, 12), _narrowRow)),
      _narrowButton(new ui::ThemedButton(QStringLiteral("Dismiss"), ui::neutralStyle, 12, 12, _narrowRow)) {
    setObjectName(QStringLiteral("incoming-banner-compact"));
    _close->setObjectName(QStringLiteral("incoming-banner-close"));
    _close->setToolTip(QStringLiteral("Dismiss without acknowledging"));
    _close->setText(QStringLiteral("\u2715"));
    // The sign says nothing to a screen reader; the words say what it does.
    _close->setAccessibleName(QStringLiteral("Dismiss without acknowledging"));
    _close->setAutoRaise(true);
    _close->setCursor(Qt::PointingHandCursor);
    _close->setFixedSize(kCompactCloseSide, kCompactCloseSide);
    _actOnClick(_close, [this] { emit dismissRequested(); });

    _wideRow->setObjectName(QStringLiteral("incoming-banner-wide-row"));
    _wideBody->setObjectName(QStringLiteral("incoming-banner-body"));
    _wideAck->setObjectName(QStringLiteral("incoming-banner-ack"));
    _wideLast->setObjectName(QStringLiteral("incoming-banner-last"));
    // They acknowledge or dismiss: never where the focus falls back to.
    ui::FocusGuard::setActing(_wideAck);
    ui::FocusGuard::setActing(_wideLast);
    _wideAck->setFixedSize(150, 40);
    _wideLast->setFixedSize(150, 40);
    auto* wide = new QHBoxLayout(_wideRow);
    // The right margin of 22 + 8 = 30 keeps the row clear of the close control, whose left edge
    // lies 24 pixels from the banner's right edge. The bottom margin adds the countdown bar's 4
    // pixels.
    wide->setContentsMargins(12, 4, kCompactCloseSide + 8, 4 + kCompactBarHeight);
    wide->setSpacing(12);
    wide->addWidget(_wideIcon);
    wide->addWidget(_wideHeader);
    wide->addWidget(_wideAck);
    wide->addWidget(_wideBody, 1);
    wide->addWidget(_wideLast);
    _actOnClick(_wideAck, [this] { emit acknowledgeRequested(); });
    _actOnClick(_wideLast, [this] { _lastPressed(); });

    _narrowRow->setObjectName(QStringLiteral("incoming-banner-narrow-row"));
    _narrowBody->setObjectName(QStringLiteral("incoming-compact-body"));
    _narrowButton->setObjectName(QStringLiteral("incoming-banner-button"));
    ui::FocusGuard::setActing(_narrowButton);
    _narrowButton->setFixedSize(128, 36);
    auto* narrow = new QHBoxLayout(_narrowRow);
    narrow->setContentsMargins(8, 2, kCompactCloseSide + 4, 2 + kCompactBarHeight);
    narrow->setSpacing(8);
    narrow->addWidget(_narrowBody, 1);
    narrow->addWidget(_narrowButton);
    _actOnClick(_narrowButton, [this] { _narrowPressed(); });

    _applyState();
    // Sets _wide from the actual width, so body() and the visible row agree before the first
    // resize.
    _placeRows();
}

FittedText* CompactIncomingBanner::body() const { return _wide ? _wideBody : _narrowBody; }

// Goes by emergency alone: an ordinary page keeps Dismiss here, because an offered Acknowledge has
// its own button in the wide row.
bool CompactIncomingBanner::_lastAcknowledges() const { return state().emergency; }

// This row has a single button, so an offered Acknowledge takes it and dismissing is left to the
// close control.
bool CompactIncomingBanner::_narrowAcknowledges() const { return state().offerAcknowledge; }

// Reads the state at the moment of the press, with the same test that chose the label in
// _applyState(), so the button does what it says.
void CompactIncomingBanner::_lastPressed() {
    if (_lastAcknowledges())
        emit acknowledgeRequested();
    else
        emit dismissRequested();
}

void CompactIncomingBanner::_narrowPressed() {
    if (_narrowAcknowledges())
        emit acknowledgeRequested();
    else
        emit dismissRequested();
}

// Updates both rows, shown or not, so crossing the width limit needs no refill.
void CompactIncomingBanner::_applyState() {
    const IncomingBannerState& s = state();
    _wideBody->setText(s.text);
    _narrowBody->setText(s.text);
    // For an emergency the last button already acknowledges, so this one hides rather than offer
    // the same action twice.
    _wideAck->setVisible(s.offerAcknowledge && !s.emergency);
    _wideAck->setEnabled(!s.ackBlocked);
    _wideLast->setText(_lastAcknowledges() ? QStringLiteral("Acknowledge") : QStringLiteral("Dismiss"));
    _wideLast->setStylePick(_lastAcknowledges() ? ui::goStyle : ui::neutralStyle);
    // Only an acknowledging button is blocked: with ackBlocked set, an emergency disables it,
    // while an ordinary page leaves it usable as Dismiss.
    _wideLast->setEnabled(!(_lastAcknowledges() && s.ackBlocked));
    _narrowButton->setText(_narrowAcknowledges() ? QStringLiteral("Acknowledge") : QStringLiteral("Dismiss"));
    _narrowButton->setStylePick(_narrowAcknowledges() ? ui::goStyle : ui::neutralStyle);
    _narrowButton->setEnabled(!(_narrowAcknowledges() && s.ackBlocked));
}

void CompactIncomingBanner::_applyTheme(const ui::AppTheme& theme) {
    const ui::AppSurfaces& s = theme.surfaces();
    _wideIcon->setColor(s.bannerIcon);
    _setTextColor(_wideHeader, s.text);
    _setTextColor(_close, s.textSecondary);
    _wideBody->setColor(s.text);
    _narrowBody->setColor(s.text);
}

void CompactIncomingBanner::_placeRows() {
    // At 560 the wide row shows, at 559 the narrow one. The banner has no layout for its rows, so
    // the shown one is given the full rectangle here.
    _wide = width() >= kCompactBannerWideWidth;
    _wideRow->setVisible(_wide);
    _narrowRow->setVisible(!_wide);
    (_wide ? _wideRow : _narrowRow)->setGeometry(rect());
    _close->move(width() - kCompactCloseSide - 2, 2);
    // The row covers the whole banner and was created after the close control, which would
    // otherwise lie beneath it and miss its clicks.
    _close->raise();
}

void CompactIncomingBanner::resizeEvent(QResizeEvent* event) {
    BannerFrame::resizeEvent(event);
    _placeRows();
}

}  // namespace corvane::widgets
