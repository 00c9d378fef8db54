#pragma once

// The page service's boards: the channel list (kept 5 s, one request shared),
// which layout the main screen, a channel and the emergency screen show, the
// layout writes, the layout kept here after a fork, and the note to this
// computer's screens that a layout changed. Every operation answers false,
// none or an empty list on failure and never throws.

#include "models/layout/layout.h"
#include "models/layout/layout_item_set.h"
#include "models/signals/channel_item.h"
#include "services/cloud/layout_read.h"
#include "services/page/channel_list_cache.h"
#include "services/page/page_link.h"
#include "services/page/user_actions.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::services {

class QueryService;

class PageLayouts {
public:
    // The layout-change stream: whether it is still open, and publishing on it.
    struct LayoutStream {
        std::function<bool()> open;
        std::function<void(const QString& layoutId)> publish;
    };

    PageLayouts(PageLink link, QueryService& queries, LayoutStream stream);

    QCoro::Task<QList<models::ChannelItem>> channelItems() { return _cache.channelItems(); }
    QCoro::Task<QList<models::ChannelItem>> fetchChannelItemsUncached();
    void invalidateChannelCache() { _cache.invalidate(); }
    ChannelListCache& channelCache() { return _cache; }

    QCoro::Task<std::optional<models::Layout>> mainLayout();
    QCoro::Task<std::optional<models::Layout>> layoutForChannel(QString channelId);
    QCoro::Task<std::optional<models::Layout>> emergencyLayout();
    QCoro::Task<std::optional<models::Layout>> queryLayoutById(QString layoutId);
    // Checked forms (page_layouts_checked): an unread channel list or layout is
    // `reached` false, a channel without a board is `reached` with no layout.
    QCoro::Task<LayoutRead> layoutForChannelChecked(QString channelId);
    QCoro::Task<LayoutRead> emergencyLayoutChecked();
    QCoro::Task<LayoutRead> queryLayoutByIdChecked(QString layoutId);

    // The writes, each for the user's action whose pass it takes.
    QCoro::Task<bool> createLayout(ActionPass pass, QString layoutId, QString name, QList<models::LayoutItemSet> sets);
    QCoro::Task<bool> replaceLayoutItemSets(ActionPass pass, QString layoutId, QList<models::LayoutItemSet> sets);
    QCoro::Task<bool> assignLayoutToChannel(ActionPass pass, QString channelId, QString layoutId);

    void setLayoutOverride(const QString& channelId, const QString& layoutId) {
        _layoutOverrides.insert(channelId, layoutId);
    }
    // The layout to use for the channel: the override, unless the list now names it.
    QString applyLayoutOverride(const QString& channelId, const QString& listedLayoutId);
    QString layoutOverride(const QString& channelId) const { return _layoutOverrides.value(channelId); }
    void clearLayoutOverride(const QString& channelId) { _layoutOverrides.remove(channelId); }
    const QHash<QString, QString>& layoutOverrides() const { return _layoutOverrides; }

    void announceLayoutChanged(const QString& layoutId);

    // The id of the first listed channel with a non-empty layout id, of the type when given.
    static QString firstLayoutId(const QList<models::ChannelItem>& channels, std::optional<qint64> type = {});
    // The layout id the list gives the channel (empty when it is not listed or has none).
    static QString listedLayoutIdOf(const QList<models::ChannelItem>& channels, const QString& channelId);
    // The emergency board's layout id: the given emergency channel's, else the first
    // emergency-type channel's.
    static QString emergencyLayoutIdOf(const QList<models::ChannelItem>& channels, const QString& emergencyChannelId);

private:
    QCoro::Task<bool> _post(ActionPass pass, const char* name, models::Json own, QString token);

    PageLink _link;
    QueryService& _queries;
    LayoutStream _stream;
    ChannelListCache _cache;
    QHash<QString, QString> _layoutOverrides;
};

}  // namespace corvane::services
