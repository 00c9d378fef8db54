/*
 * Lays out the classic view's incoming banner and fits its parts to the height it gets. The
 * constructor builds the children and layouts, then applies the state held by BannerFrame.
 * _applyState() and resizeEvent() both end in _fitToHeight(), which decides what stays visible and
 * how high the button is. Colours come in separately through _applyTheme(), and the button's click
 * leaves as acknowledgeRequested().
 */
#include "widgets/alerts/classic_incoming_banner.h"

#include "ui/focus_guard.h"
#include "ui/theme/text_styles.h"
#include "ui/themed_button.h"
#include "widgets/alerts/alert_icon.h"
#include "widgets/alerts/fitted_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane::widgets {
namespace {

constexpr int kBarHeight = 5;
constexpr int kTopMargin = 8;
// The bar's 5 pixels are added to a margin of 8, so the layout ends 13 above the bottom edge and
// clear of the countdown bar.
constexpr int kBottomMargin = 8 + kBarHeight;
constexpr int kAckWidth = 220;
constexpr int kAckHeight = 56;
constexpr int kHeaderMinBannerHeight = 80;

FittedTextStyle bodyStyle() {
    FittedTextStyle s;
    s.maxPixels = 40;
    s.minPixels = 18;
    s.maxLines = 3;
    s.lineHeight = 1.15;
    s.weight = QFont::ExtraBold;
    return s;
}

}  // namespace

ClassicIncomingBanner::ClassicIncomingBanner(QWidget* parent)
    : BannerFrame(kBarHeight, parent),
      _icon(new AlertIcon(AlertIconKind::ringingBell, 18, Qt::white, this)),
      _header(bannerCapsLabel(QStringLiteral("INCOMING SIGNAL"), ui::TextStyle::meta, 1.5, this)),
      _body(new FittedText(bodyStyle(), this)),
      _ack(new ui::ThemedButton(QStringLiteral("Acknowledge"), ui::goStyle, 22, 12, this)),
      _note(new QLabel(QStringLiteral("Dismissing does not reply or acknowledge"), this)) {
    setObjectName(QStringLiteral("incoming-banner-classic"));
    _header->setObjectName(QStringLiteral("incoming-banner-header"));
    _body->setObjectName(QStringLiteral("incoming-banner-body"));
    _ack->setObjectName(QStringLiteral("incoming-banner-ack"));
    // It acknowledges: never where the focus falls back to.
    ui::FocusGuard::setActing(_ack);
    _note->setObjectName(QStringLiteral("incoming-banner-note"));
    _ack->setFixedSize(kAckWidth, kAckHeight);
    ui::setTextStyle(_note, ui::TextStyle::small);
    _note->setAlignment(Qt::AlignCenter);
    _note->setWordWrap(true);
    _actOnClick(_ack, [this] { emit acknowledgeRequested(); });

    auto* headerRow = new QHBoxLayout;
    headerRow->setSpacing(8);
    headerRow->addWidget(_icon);
    headerRow->addWidget(_header);
    headerRow->addStretch(1);

    auto* side = new QVBoxLayout;
    side->setSpacing(6);
    // The stretches above and below keep the button and note centred, also when one of them is
    // hidden.
    side->addStretch(1);
    side->addWidget(_ack, 0, Qt::AlignHCenter);
    side->addWidget(_note, 0, Qt::AlignHCenter);
    side->addStretch(1);

    auto* content = new QHBoxLayout;
    content->setSpacing(16);
    content->addWidget(_body, 1);
    content->addLayout(side);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, kTopMargin, 16, kBottomMargin);
    column->setSpacing(2);
    column->addLayout(headerRow);
    column->addLayout(content, 1);
    // Comes last because it touches the children made above; inside the constructor the virtual
    // call reaches this class's own version.
    _applyState();
}

void ClassicIncomingBanner::_applyState() {
    _body->setText(state().text);
    _ack->setVisible(state().offerAcknowledge);
    _ack->setEnabled(!state().ackBlocked);
    // Whether a button is offered changes the room for the note, so a new state needs a new fit
    // even at the same size.
    _fitToHeight();
}

void ClassicIncomingBanner::_fitToHeight() {
    // A short window's banner is too low for every line: the header goes
    // first, then the note, and the button gives up height before the text.
    const bool header = height() >= kHeaderMinBannerHeight;
    _icon->setVisible(header);
    _header->setVisible(header);
    // What the margins, the header line and the column's spacing of 2 leave over. At height 70 the
    // header is hidden and this is 70 - 8 - 13 = 49, so the button becomes 49 high.
    const int content = height() - kTopMargin - kBottomMargin - (header ? _header->sizeHint().height() + 2 : 0);
    const bool button = state().offerAcknowledge;
    const int buttonHeight = std::clamp(content, 28, kAckHeight);
    _ack->setFixedSize(kAckWidth, buttonHeight);
    // In a narrow window the note wraps within a third of the width: the page's text keeps the rest.
    const int noteWidth = std::min(_note->fontMetrics().horizontalAdvance(_note->text()) + 1, width() / 3);
    // A third of the width is 0 when the banner is under 3 pixels wide, so the width is held at 1
    // or more.
    _note->setFixedWidth(std::max(noteWidth, 1));
    // Beside an offered button the note needs its own height plus 56 + 6, so it is gone before the
    // button starts to shrink.
    _note->setVisible(content >= (button ? kAckHeight + 6 : 0) + _note->heightForWidth(noteWidth));
}

void ClassicIncomingBanner::resizeEvent(QResizeEvent* event) {
    BannerFrame::resizeEvent(event);
    _fitToHeight();
}

void ClassicIncomingBanner::_applyTheme(const ui::AppTheme& theme) {
    const ui::AppSurfaces& s = theme.surfaces();
    _icon->setColor(s.bannerIcon);
    _setTextColor(_header, s.text);
    _setTextColor(_note, s.textSecondary);
    _body->setColor(s.text);
}

}  // namespace corvane::widgets
