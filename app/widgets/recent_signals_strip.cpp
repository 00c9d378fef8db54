/*
 * Shows a few recent pages of a signal store in a strip that folds between a thin line and a box
 * of rows. Store changes, toggling and a new clock each run _redraw, as does the refresh timer
 * while the expanded strip is visible. A redraw rebuilds the rows, shows or hides the children,
 * places them and animates the height to fit. A child view paints the rows, reading them and the
 * font scale back from the strip. The expanded flag is loaded from the preferences at construction
 * and written at each toggle.
 */
#include "widgets/recent_signals_strip.h"

#include "models/signals/signal_rules.h"
#include "platform/preferences/preference_store.h"
#include "services/delivery/signal_store.h"
#include "services/page/page_service.h"
#include "ui/curves.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace corvane::widgets {

namespace {

constexpr int kCollapsedHeight = 24;
constexpr int kRowHeight = 21;
// The height of the line with the two pills while expanded; the rows begin 4 pixels below it. Both
// _place and wantedHeight count on this.
constexpr int kTopLine = 26;

QToolButton* pill(const QString& text, const QString& key, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(key);
    button->setText(text);
    ui::setTextStyle(button, ui::TextStyle::caption, QFont::Medium);
    button->setAutoRaise(false);
    return button;
}

// The rows, painted: marker, age, channel, text and the check mark.
class StripRowsView final : public QWidget {
public:
    StripRowsView(RecentSignalsStrip* strip, QWidget* parent) : QWidget(parent), _strip(strip) {
        // Clicks on the rows pass through to the strip, whose release handler opens the board.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ui::AppTheme theme = ui::AppThemeLookup::of(this);
        QFont ageFont = font();
        ageFont.setPixelSize(int(std::lround(_strip->rowFont(ui::textPixels(ui::TextStyle::caption)))));
        QFont channelFont = font();
        channelFont.setPixelSize(int(std::lround(_strip->rowFont(ui::textPixels(ui::TextStyle::small)))));
        channelFont.setBold(true);
        QFont textFont = channelFont;
        textFont.setBold(false);
        int y = 0;
        for (const StripRow& row : _strip->rows()) {
            // Set for every row, since the painter would otherwise keep the fade of an
            // acknowledged row for the next one.
            p.setOpacity(row.acked ? 0.55 : 1.0);
            // x walks along the row: the marker takes 8 to 11, the age is right-aligned in 18 to
            // 52, and the channel starts at 60.
            double x = 8;
            p.setPen(Qt::NoPen);
            p.setBrush(row.acked ? QColor(Qt::transparent) : theme.status().caution);
            p.drawRoundedRect(QRectF(x, y + (kRowHeight - 15) / 2.0, 3, 15), 1.5, 1.5);
            x += 3 + 7;
            p.setPen(theme.surfaces().textSecondary);
            p.setFont(ageFont);
            p.drawText(QRectF(x, y, 34, kRowHeight), Qt::AlignRight | Qt::AlignVCenter, row.age);
            x += 34 + 8;
            p.setPen(theme.surfaces().text);
            p.setFont(channelFont);
            const QFontMetricsF cm(channelFont);
            const QString channel = cm.elidedText(row.channel, Qt::ElideRight, 170);
            // The channel takes only the width it needs, up to 170, so a short name leaves more
            // room for the text.
            const double cw = std::min(170.0, cm.horizontalAdvance(channel));
            p.drawText(QRectF(x, y, cw + 1, kRowHeight), Qt::AlignLeft | Qt::AlignVCenter, channel);
            x += cw + 8;
            // An acknowledged row gives up 20 pixels for its check mark. At a width of 400 the
            // text ends at 372 instead of 392, and the mark runs from 380 to 390.
            const double right = width() - 8 - (row.acked ? 6 + 14 : 0);
            p.setFont(textFont);
            // On a narrow strip the channel may already reach past the right edge; the width then
            // stops at 0 instead of going negative.
            const QString text = QFontMetricsF(textFont).elidedText(row.text, Qt::ElideRight, std::max(0.0, right - x));
            p.drawText(QRectF(x, y, std::max(0.0, right - x), kRowHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
            if (row.acked) {
                QPen pen(theme.status().acked, 2);
                p.setPen(pen);
                const double cx = right + 6;
                const double cy = y + kRowHeight / 2.0;
                p.drawPolyline(QPolygonF{QPointF(cx + 2, cy), QPointF(cx + 5.5, cy + 3.5), QPointF(cx + 12, cy - 4)});
            }
            y += kRowHeight;
        }
    }

private:
    RecentSignalsStrip* _strip;
};

}  // namespace

StripChannels StripChannels::of(services::SignalRPageService& pageService) {
    // The callbacks can outlive the service. Once it is gone, no channel counts as visible and a
    // name falls back to the channel's id.
    QPointer<services::SignalRPageService> service(&pageService);
    return StripChannels{[service](const QString& id) { return service && service->channels().isChannelVisible(id); },
                         [service](const QString& id) { return service ? service->channelName(id) : id; }};
}

QString stripContent(const models::NotifySignalBroadcasted& page) {
    QString text;
    if (!page.composedMessage().isEmpty()) {
        // A copy, so the page keeps its own order. The stable sort leaves items with the same sort
        // order as they came.
        QList<models::notifications::LayoutItem> items = page.composedMessage();
        std::stable_sort(items.begin(), items.end(),
                         [](const auto& a, const auto& b) { return a.sortOrder() < b.sortOrder(); });
        text = models::joinSegments(items);
    } else {
        text = page.message();
    }
    text = text.trimmed();
    return text.isEmpty() ? QStringLiteral("(signal)") : text;
}

QString stripChannelLabel(const models::NotifySignalBroadcasted& page, const StripChannels& channels) {
    const QStringList& ids = page.channels();
    if (ids.isEmpty()) return {};
    QString chosen = ids.first();
    // With ids "a", "b", "c" of which "b" and "c" are visible, "b" is chosen. When none is
    // visible, or there is no visibility callback, the first id stays, even an empty one.
    for (const QString& id : ids)
        if (!id.isEmpty() && channels.isVisible && channels.isVisible(id)) {
            chosen = id;
            break;
        }
    return channels.name ? channels.name(chosen) : chosen;
}

RecentSignalsStrip::RecentSignalsStrip(services::SignalStore* signalStore, StripChannels channels,
                                       std::function<void()> onOpenBoard, std::function<void()> onShowAll,
                                       models::StripTextSize textSize, platform::PreferenceStore* prefs,
                                       std::shared_ptr<platform::TimerSource> timers, QWidget* parent)
    : QWidget(parent),
      _store(signalStore),
      _channels(std::move(channels)),
      _onOpenBoard(std::move(onOpenBoard)),
      _onShowAll(std::move(onShowAll)),
      _textSize(textSize),
      _prefs(prefs),
      _timers(platform::timerSourceOr(std::move(timers))) {
    setObjectName(QStringLiteral("recent-signals-strip"));
    _toggle = pill(QStringLiteral("Recent Signals"), QStringLiteral("recent-strip-toggle"), this);
    _showAll = pill(QStringLiteral("Show all"), QStringLiteral("recent-strip-show-all"), this);
    _rowsView = new StripRowsView(this, this);
    connect(_toggle, &QToolButton::clicked, this, &RecentSignalsStrip::toggle);
    connect(_showAll, &QToolButton::clicked, this, [this] {
        if (_onShowAll) _onShowAll();
    });
    _sizeAnimation = new QVariantAnimation(this);
    _sizeAnimation->setDuration(200);
    _sizeAnimation->setEasingCurve(ui::easeInOutCurve());
    // Each step sets a fixed height, so a surrounding layout follows the strip as it grows or
    // shrinks.
    connect(_sizeAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setFixedHeight(v.toInt()); });
    if (_store) connect(_store, &services::SignalStore::changed, this, &RecentSignalsStrip::_redraw);
    // The timer source is shared and may outlast the strip, so the callback holds a weak pointer
    // and the destructor cancels the timer as well.
    QPointer<RecentSignalsStrip> self(this);
    _refreshTimer = _timers->start(kRefresh, true, [self] {
        // Ages stay current while the rows show.
        if (self && self->isVisible() && self->_expanded) self->_redraw();
    });
    // Loaded before the first redraw, which picks the toggle's text and the layout by this flag.
    _loadExpanded();
    _redraw();
    setFixedHeight(wantedHeight());
}

RecentSignalsStrip::~RecentSignalsStrip() {
    if (_refreshTimer) _refreshTimer();
}

void RecentSignalsStrip::setClock(std::function<models::Timestamp()> now) {
    // An empty function puts the strip back on the system clock.
    _now = std::move(now);
    _redraw();
}

double RecentSignalsStrip::rowFont(double base) const { return base * models::stripTextSizeScale(_textSize); }

void RecentSignalsStrip::setTextSize(models::StripTextSize size) {
    if (_textSize == size) return;
    _textSize = size;
    // The rows view asks rowFont at every paint, so a repaint is enough. The row height is
    // constant and does not follow the text size.
    _rowsView->update();
}

void RecentSignalsStrip::_loadExpanded() {
    if (!_prefs) return;
    const auto read = _prefs->readFlag(QString::fromLatin1(kExpandedKey));
    // Unreadable reads as collapsed.
    const bool value = read.ok() && read.value().value_or(false);
    if (value != _expanded) _expanded = value;
}

void RecentSignalsStrip::_persistExpanded(bool expanded) {
    if (!_prefs) return;
    // A failed write is ignored: the strip only forgets its state.
    (void)_prefs->writeFlag(QString::fromLatin1(kExpandedKey), expanded);
}

void RecentSignalsStrip::toggle() {
    _expanded = !_expanded;
    _persistExpanded(_expanded);
    _redraw();
}

int RecentSignalsStrip::wantedHeight() const {
    if (_rows.isEmpty()) return 0;
    if (!_expanded) return kCollapsedHeight;
    // Three rows take 26 + 4 + 63 + 6 = 99 pixels; four take 120.
    return kTopLine + 4 + int(_rows.size()) * kRowHeight + 6;
}

void RecentSignalsStrip::_redraw() {
    ++_redraws;
    _rows.clear();
    if (_store) {
        // Read once, so all ages in a redraw are counted from the same moment.
        const models::Timestamp now = _now ? _now() : models::Timestamp::now();
        for (const auto& page : _store->recent(kLimit))
            _rows << StripRow{page.signalId(), models::notifications::relativeAge(page.created(), now),
                              stripChannelLabel(page, _channels), stripContent(page), _store->isAcked(page.signalId())};
    }
    const bool any = !_rows.isEmpty();
    _toggle->setVisible(any);
    _showAll->setVisible(any);
    // The pills show whenever there are rows, but the rows view needs the strip expanded too.
    _rowsView->setVisible(any && _expanded);
    _toggle->setText(_expanded ? QStringLiteral("Hide Recent Signals") : QStringLiteral("Recent Signals"));
    // Placing follows the new text and row count, as the toggle's size hint and the rows view's
    // height depend on them.
    _place();
    const int target = wantedHeight();
    if (height() != target) {
        // A toggle during a running animation turns it round from the height reached so far,
        // without a jump.
        _sizeAnimation->stop();
        _sizeAnimation->setStartValue(height());
        _sizeAnimation->setEndValue(target);
        _sizeAnimation->start();
    }
    update();
    _rowsView->update();
}

void RecentSignalsStrip::_place() {
    const int w = width();
    const QSize pillSize = _toggle->sizeHint();
    const QSize allSize = _showAll->sizeHint();
    const int lineHeight = _expanded ? kTopLine : kCollapsedHeight;
    _toggle->setGeometry((w - pillSize.width()) / 2, (lineHeight - pillSize.height()) / 2, pillSize.width(),
                         pillSize.height());
    _showAll->setGeometry(w - allSize.width() - 6, (lineHeight - allSize.height()) / 2, allSize.width(),
                          allSize.height());
    // This height is the rows' share of wantedHeight; the 6 pixels left below are the bottom
    // margin.
    _rowsView->setGeometry(0, kTopLine + 4, w, int(_rows.size()) * kRowHeight);
}

void RecentSignalsStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _place();
}

void RecentSignalsStrip::paintEvent(QPaintEvent*) {
    if (_rows.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ui::AppTheme theme = ui::AppThemeLookup::of(this);
    if (!_expanded) {
        p.setPen(QPen(theme.surfaces().divider, 1));
        // Drawn at half the collapsed height, where the toggle is centred too, so the pill sits on
        // the line.
        p.drawLine(QPointF(0, kCollapsedHeight / 2.0), QPointF(width(), kCollapsedHeight / 2.0));
        return;
    }
    p.setPen(QPen(theme.surfaces().panelBorder, 1));
    p.setBrush(theme.surfaces().panelTop);
    // The half-pixel inset puts the one-pixel border on whole pixels and keeps it inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void RecentSignalsStrip::mouseReleaseEvent(QMouseEvent* event) {
    // A tap anywhere else in the expanded box opens the history.
    if (_expanded && !_rows.isEmpty() && event->button() == Qt::LeftButton && _onOpenBoard) {
        _onOpenBoard();
        return;
    }
    // Other releases get QWidget's handling, which ignores the event so that it can go on to the
    // parent.
    QWidget::mouseReleaseEvent(event);
}

}  // namespace corvane::widgets
