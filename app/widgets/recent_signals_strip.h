#pragma once

// The strip between the banner and the board: collapsed, a thin divider with a
// "Recent Signals" pill; expanded, the last four pages of all listened
// channels with their age, channel, text and whether they were acknowledged.
// Whether it is expanded is remembered on the device.

#include "models/core/timestamp.h"
#include "models/layout/packs.h"
#include "models/signals/signal_notification.h"
#include "platform/timers/timer_source.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QToolButton;
class QVariantAnimation;

namespace corvane::platform {
class PreferenceStore;
}
namespace corvane::services {
class SignalRPageService;
class SignalStore;
}  // namespace corvane::services

namespace corvane::widgets {

// What the strip needs of the page service: channel liveness and names.
struct StripChannels {
    std::function<bool(const QString& channelId)> isVisible;  // not deleted here and live
    std::function<QString(const QString& channelId)> name;

    static StripChannels of(services::SignalRPageService& pageService);
};

struct StripRow {
    QString signalId;
    QString age;
    QString channel;
    QString text;
    bool acked = false;
};

// The text of a page: its composed items in their sort order, joined, else its
// message; trimmed; "(signal)" when empty.
QString stripContent(const models::NotifySignalBroadcasted& page);
// The first channel id that is not empty and visible, else the first; its name.
QString stripChannelLabel(const models::NotifySignalBroadcasted& page, const StripChannels& channels);

class RecentSignalsStrip final : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kExpandedKey = "recent_strip_expanded_v1";
    static constexpr int kLimit = 4;
    static constexpr std::chrono::milliseconds kRefresh{30000};

    RecentSignalsStrip(services::SignalStore* signalStore, StripChannels channels, std::function<void()> onOpenBoard,
                       std::function<void()> onShowAll, models::StripTextSize textSize,
                       platform::PreferenceStore* prefs, std::shared_ptr<platform::TimerSource> timers = {},
                       QWidget* parent = nullptr);
    ~RecentSignalsStrip() override;

    bool expanded() const { return _expanded; }
    QList<StripRow> rows() const { return _rows; }
    int redraws() const { return _redraws; }
    // The row font's pixel size for a base size.
    double rowFont(double base) const;
    void setTextSize(models::StripTextSize size);
    // The clock the ages are counted on (tests pin it); redraws.
    void setClock(std::function<models::Timestamp()> now);
    void toggle();
    // The height the strip takes now (0 without recent pages).
    int wantedHeight() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _loadExpanded();
    void _persistExpanded(bool expanded);
    void _redraw();
    void _place();

    services::SignalStore* _store;
    StripChannels _channels;
    std::function<void()> _onOpenBoard;
    std::function<void()> _onShowAll;
    models::StripTextSize _textSize;
    platform::PreferenceStore* _prefs;
    std::shared_ptr<platform::TimerSource> _timers;
    platform::TimerSource::Cancel _refreshTimer;
    std::function<models::Timestamp()> _now;
    bool _expanded = false;
    QList<StripRow> _rows;
    int _redraws = 0;
    QToolButton* _toggle;
    QToolButton* _showAll;
    QWidget* _rowsView;
    QVariantAnimation* _sizeAnimation;
};

}  // namespace corvane::widgets
