/*
 * Shows a strip that tells of a newer version, with a button that opens the update page and a
 * cross that dismisses it. setLatest and dismiss change the state and call _refresh, which decides
 * whether the strip shows and then has _place lay out the children. The same geometry function
 * serves layout, height hints and painting, so they agree. The arrangement depends on the window's
 * width, so the notice also watches its window for resizes.
 */
#include "widgets/update_notice.h"

#include "models/core/app_version.h"
#include "platform/url/url_opener.h"
#include "services/app/web_addresses.h"
#include "ui/snack_bar_messenger.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"
#include "ui/themed_button.h"
#include "widgets/corv_button.h"
#include "widgets/widgets_log.h"

#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>
#include <exception>

namespace corvane::widgets {
namespace {

constexpr int kPadding = 12;
constexpr int kFreeBelow = 10;
constexpr int kRadius = 9;
constexpr QSize kButtonFace{220, 40};
constexpr int kCloseSide = 32;
constexpr int kCloseIcon = 20;
constexpr std::chrono::milliseconds kNoteDuration{4000};

// The pixmap has twice the icon's side, 40 by 40, and a pixel ratio of 2 set before the painter
// starts. Drawing therefore still uses 20-unit coordinates, with the cross running from 5 to 15,
// and stays sharp on dense screens.
QIcon closeIcon(const QColor& color) {
    QPixmap pixmap(kCloseIcon * 2, kCloseIcon * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    // A cross in the middle of the icon square, as the usual close glyph.
    p.drawLine(QPointF(5, 5), QPointF(kCloseIcon - 5, kCloseIcon - 5));
    p.drawLine(QPointF(kCloseIcon - 5, 5), QPointF(5, kCloseIcon - 5));
    return QIcon(pixmap);
}

}  // namespace

// Computes the rectangles without touching a widget; the text's height comes from the callback, as
// it depends on the width left over. The clamps to zero keep widths from going negative in a very
// narrow strip.
UpdateNoticeGeometry updateNoticeGeometry(int width, bool wide, const std::function<int(int)>& textHeightFor) {
    UpdateNoticeGeometry g;
    const int inner = std::max(0, width - 2 * kPadding);
    const int closeX = kPadding + std::max(0, inner - kCloseSide);
    const int faceWidth = std::min(kButtonFace.width(), inner);
    // One row, placed from the right. At width 800 the close button starts at 756, the action
    // button at 532, and the text gets 508. With a text height of 20 the row is 40 high, the text
    // starts at 22, and the box is 64 high.
    if (wide) {
        const int buttonX = std::max(kPadding, closeX - 4 - faceWidth);
        const int textWidth = std::max(0, buttonX - 12 - kPadding);
        const int textHeight = textHeightFor(textWidth);
        const int row = std::max({textHeight, kButtonFace.height(), kCloseSide});
        const auto centred = [row](int h) { return kPadding + (row - h) / 2; };
        g.text = QRect(kPadding, centred(textHeight), textWidth, textHeight);
        g.button = QRect(buttonX, centred(kButtonFace.height()), faceWidth, kButtonFace.height());
        g.close = QRect(closeX, centred(kCloseSide), kCloseSide, kCloseSide);
        g.box = QRect(0, 0, width, row + 2 * kPadding);
    } else {
        // The action button goes under the text here, so only the close button takes width from
        // it. At width 320 that button starts at 276 and the text gets 256. With a text height of
        // 60 the action button starts at 80 and the box is 132 high.
        const int textWidth = std::max(0, closeX - 8 - kPadding);
        const int textHeight = textHeightFor(textWidth);
        const int row = std::max(textHeight, kCloseSide);
        g.text = QRect(kPadding, kPadding, textWidth, textHeight);
        g.close = QRect(closeX, kPadding, kCloseSide, kCloseSide);
        g.button = QRect(kPadding, kPadding + row + 8, faceWidth, kButtonFace.height());
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge
        // below it.
        g.box = QRect(0, 0, width, g.button.bottom() + 1 + kPadding);
    }
    // The gap under the box belongs to the widget's height but is not painted: a box of 64 makes a
    // widget of 74.
    g.height = g.box.height() + kFreeBelow;
    return g;
}

UpdateNotice::UpdateNotice(QString currentVersion, platform::UrlOpener& opener, QWidget* parent)
    : QWidget(parent), _currentVersion(std::move(currentVersion)), _opener(opener) {
    setObjectName(QStringLiteral("update-notice"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _text = new QLabel(this);
    _text->setObjectName(QStringLiteral("update-notice-text"));
    _text->setWordWrap(true);
    _text->setTextFormat(Qt::RichText);
    _text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui::setTextStyle(_text, ui::TextStyle::body);

    _button = new CorvButton(QStringLiteral("How to update"), ui::accentStyle, this);
    _button->setObjectName(QStringLiteral("update-notice-open"));
    _button->setFontSize(15);
    _button->setMinFontSize(12);
    _button->setFontWeight(QFont::DemiBold);
    _button->setMinHeight(40);
    _button->setOnPressed([this] { _open(); });

    _close = new QToolButton(this);
    _close->setObjectName(QStringLiteral("update-notice-dismiss"));
    _close->setToolTip(QStringLiteral("Dismiss"));
    _close->setAccessibleName(QStringLiteral("Dismiss"));
    _close->setAutoRaise(true);
    _close->setIconSize(QSize(kCloseIcon, kCloseIcon));
    _close->setMinimumSize(kCloseSide, kCloseSide);
    _close->setCursor(Qt::PointingHandCursor);
    connect(_close, &QToolButton::clicked, this, &UpdateNotice::dismiss);
    _refresh();
}

// A dismissal holds for one version only. After 2.1 is dismissed, 2.1 stays hidden, but 2.2 shows
// if it counts as an update for this device.
bool UpdateNotice::_visible(const std::optional<QString>& latest) const {
    if (!latest) return false;
    if (!models::isUpdateAvailable(_currentVersion, *latest)) return false;
    return !_dismissed || *_dismissed != *latest;
}

void UpdateNotice::setLatest(std::optional<QString> latest) {
    _latest = std::move(latest);
    _refresh();
}

void UpdateNotice::dismiss() {
    // Without a version there is nothing to dismiss, and an earlier dismissal is kept.
    if (!_latest) return;
    _dismissed = _latest;
    _refresh();
}

QString UpdateNotice::messageText() const {
    return QStringLiteral("Corvane ") + _latest.value_or(QString()) +
           QStringLiteral(" is available. This device is on ") + _currentVersion + QStringLiteral(".");
}

void UpdateNotice::_open() {
    const QUrl url(services::updateWebUrlFor(ui::AppThemeLookup::of(this).pack()));
    // Stays false when open() throws, so an exception and a plain refusal both end in the same
    // note to the user.
    bool opened = false;
    try {
        opened = _opener.open(url);
    } catch (const std::exception& error) {
        qCWarning(lcNotice) << "update page did not open:" << error.what();
    } catch (...) {
        qCWarning(lcNotice) << "update page did not open";
    }
    if (opened) return;
    // Without a messenger for this widget the failure passes without a note.
    if (auto* messenger = ui::SnackBarMessenger::of(this)) {
        ui::SnackBar note;
        note.text = QStringLiteral("Couldn't open the link");
        note.duration = kNoteDuration;
        note.key = QStringLiteral("update-notice-open-failed");
        messenger->show(std::move(note));
    }
}

// _hiddenBySelf records that the notice hid itself. Only then does it show itself again, so a
// hide() called from elsewhere is not undone by the next version.
void UpdateNotice::_refresh() {
    const bool shown = _visible(_latest);
    if (shown) {
        // Versions come from the server: escaped before they reach rich text.
        _text->setText(QStringLiteral("<div style=\"line-height:130%\">%1</div>").arg(messageText().toHtmlEscaped()));
    }
    // Hidden, the notice takes no space; shown again once there is news.
    if (!shown && !_hiddenBySelf) {
        _hiddenBySelf = true;
        hide();
    } else if (shown && _hiddenBySelf) {
        _hiddenBySelf = false;
        // Shown with its parent; a notice without one must not become a window.
        if (parentWidget()) {
            show();
        } else {
            // hide() marked the widget as explicitly hidden, which would keep it hidden under a
            // parent given later. Clearing the mark lets it appear along with that parent.
            setAttribute(Qt::WA_WState_ExplicitShowHide, false);
        }
    }
    // Makes the parent layout ask for the height again, which is 0 while there is nothing to show.
    updateGeometry();
    _place();
    update();
}

bool UpdateNotice::isWide() const {
    const QWidget* w = window();
    return (w ? w->width() : width()) >= kUpdateNoticeWideFrom;
}

UpdateNoticeGeometry UpdateNotice::_geometryFor(int width) const {
    // The label is asked for at least one pixel of width, even when no room is left for the text.
    return updateNoticeGeometry(width, isWide(), [this](int w) { return _text->heightForWidth(std::max(1, w)); });
}

int UpdateNotice::heightForWidth(int width) const { return _visible(_latest) ? _geometryFor(width).height : 0; }

QSize UpdateNotice::sizeHint() const {
    // Before the first layout the width may be tiny, which would wrap the text into a very tall
    // strip; 320 is the least width used for the hint.
    const int w = std::max(width(), 320);
    return {w, heightForWidth(w)};
}

// setFixedHeight can cause a resize and so another call to this method. That settles, because the
// geometry depends on the widths and not on the current height.
void UpdateNotice::_place() {
    const UpdateNoticeGeometry g = _geometryFor(width());
    // _wide keeps the last arrangement, so the layout is told when a resize of the window crosses
    // the threshold.
    if (_wide != isWide()) {
        _wide = isWide();
        updateGeometry();
    }
    _text->setGeometry(g.text);
    _button->setGeometry(g.button);
    _close->setGeometry(g.close);
    setFixedHeight(g.height);
}

void UpdateNotice::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _place();
}

// The window and the theme are looked up on each show, since the notice may have been moved to
// another parent since the last one.
void UpdateNotice::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The arrangement follows the window's width, not the strip's.
    QWidget* w = window();
    // As its own window the notice needs no filter, because resizeEvent already covers it. When
    // the window has changed, the filter is taken off the old one first.
    if (w != this && w != _watchedWindow) {
        if (_watchedWindow) _watchedWindow->removeEventFilter(this);
        _watchedWindow = w;
        w->installEventFilter(this);
    }
    const ui::AppTheme theme = ui::AppThemeLookup::of(this);
    QPalette palette = _text->palette();
    palette.setColor(QPalette::WindowText, theme.surfaces().text);
    _text->setPalette(palette);
    _close->setIcon(closeIcon(theme.surfaces().icon));
    _place();
}

bool UpdateNotice::eventFilter(QObject* watched, QEvent* event) {
    // Only observes: the event goes on to the base class, so the window still handles its resize.
    if (watched == _watchedWindow && event->type() == QEvent::Resize) _place();
    return QWidget::eventFilter(watched, event);
}

void UpdateNotice::paintEvent(QPaintEvent*) {
    const ui::AppTheme theme = ui::AppThemeLookup::of(this);
    const UpdateNoticeGeometry g = _geometryFor(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A one-pixel pen is centred on its path, so the half-pixel inset puts the border on whole
    // pixels inside the box: at width 320 it runs from 0.5 to 319.5.
    const QRectF box = QRectF(g.box).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient gradient(box.topLeft(), box.bottomLeft());
    gradient.setColorAt(0, theme.surfaces().bannerTop);
    gradient.setColorAt(1, theme.surfaces().bannerBottom);
    painter.setBrush(gradient);
    painter.setPen(QPen(theme.surfaces().panelBorder, 1));
    painter.drawRoundedRect(box, kRadius, kRadius);
}

}  // namespace corvane::widgets
