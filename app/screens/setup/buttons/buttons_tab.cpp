#include "screens/setup/buttons/buttons_tab.h"

#include "models/board/quick_reply_layout.h"
#include "screens/setup/shell/section_body.h"
#include "screens/setup/shell/setup_cards.h"
#include "screens/setup/shell/setup_texts.h"
#include "services/page/page_service.h"
#include "ui/snack_bar_messenger.h"
#include "ui/theme/app_theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace corvane::screens::setup {

namespace {
constexpr qint64 kAccountType = 2;
constexpr qint64 kBoardType = 5;
constexpr std::chrono::milliseconds kSaveFailedNote{3000};

QString countWords(qsizetype n) {
    return QString::number(n) + (n == 1 ? QStringLiteral(" button") : QStringLiteral(" buttons"));
}
}  // namespace

ButtonsTab::ButtonsTab(SetupContext& context, QWidget* parent) : QWidget(parent), _context(context) {
    setObjectName(QStringLiteral("setup-buttons"));
    _mainLoop = new SaveLoop([this] { return _writeMain(); }, {.passAgainAfterFailure = true}, this);
    _emergencyLoop = new SaveLoop([this] { return _writeEmergency(); }, {}, this);
    _quickRepliesLoop = new SaveLoop([this] { return _writeQuickReplies(); }, {}, this);
    _quickRepliesLoop->setEnabled(false);  // until the account's replies were read
    for (SaveLoop* loop : {_mainLoop, _emergencyLoop, _quickRepliesLoop}) {
        _context.addLoop(loop);
        connect(loop, &SaveLoop::runningChanged, this, &ButtonsTab::refresh);
        // A run's end may release a parked reload.
        connect(loop, &SaveLoop::runEnded, this, [this] { _context.parking().maybeApply(); });
    }
    QPointer<ButtonsTab> self(this);
    _mainReload = _context.parking().add([self] { return !self || !self->_mainLoop->isQuiet() || self->_mainLoading; },
                                         [self] {
                                             if (self) self->loadMain(true);
                                         });
    _emergencyReload =
        _context.parking().add([self] { return !self || !self->_emergencyLoop->isQuiet() || self->_emergencyLoading; },
                               [self] {
                                   if (self) self->loadEmergency(true);
                               });
    _buildSections();
    refresh();
}

void ButtonsTab::_buildSections() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSectionGap);
    column->addWidget(tabScope(QStringLiteral("Changes here apply to every screen on this account."), this));
    QPointer<ButtonsTab> self(this);
    _boardBody = new SectionBody(keyedText(QStringLiteral("setup-board-summary")), kReadError, [self] {
        if (self) self->loadMain();
    });
    _boardBody->setObjectName(QStringLiteral("setup-board-body"));
    column->addWidget(sectionCard(QStringLiteral("Board"), {kSharedLine}, _boardBody, this));
    _emergencyBody = new SectionBody(keyedText(QStringLiteral("setup-emergency-summary")), kReadError, [self] {
        if (self) self->loadEmergency();
    });
    _emergencyBody->setObjectName(QStringLiteral("setup-emergency-body"));
    column->addWidget(sectionCard(QStringLiteral("Emergency buttons"), {kSharedLine}, _emergencyBody, this));
    _repliesBody = new SectionBody(keyedText(QStringLiteral("setup-quick-replies")), kReadError, [self] {
        if (self) self->loadQuickReplies();
    });
    _repliesBody->setObjectName(QStringLiteral("setup-quick-replies-body"));
    column->addWidget(sectionCard(QStringLiteral("Quick replies"), {kSharedLine}, _repliesBody, this));
    _offerLine = themedLabel(QString(), 13, TextRole::muted, this);
    _offerLine->setObjectName(QStringLiteral("setup-offer-replies"));
    column->addWidget(_offerLine);
    column->addStretch(1);
}

void ButtonsTab::refresh() {
    _boardBody->setState(_mainLoading ? SectionState::loading : SectionState::ready);
    QStringList columns;
    for (const EditSet& set : std::as_const(_mainSets))
        columns << (set.name.isEmpty() ? QStringLiteral("(unnamed)") : set.name) + QStringLiteral(": ") +
                       countWords(set.items.size());
    QString board = _mainLayout ? selectedChannelName() + QStringLiteral("\n") + columns.join(QLatin1Char('\n'))
                                : QStringLiteral("This channel has no board yet.");
    if (_mainLoop->isRunning()) board += QStringLiteral("\nSaving…");
    static_cast<QLabel*>(_boardBody->ready())->setText(board);

    _emergencyBody->setState(_emergencyLoading ? SectionState::loading : SectionState::ready);
    QStringList emergency;
    for (const auto& item : std::as_const(_emergencyItems)) emergency << item.value();
    static_cast<QLabel*>(_emergencyBody->ready())
        ->setText(emergency.isEmpty() ? QStringLiteral("No emergency buttons.") : emergency.join(", "));

    _repliesBody->setState(_quickRepliesSection);
    static_cast<QLabel*>(_repliesBody->ready())
        ->setText(_quickReplies.isEmpty() ? QStringLiteral("No reply buttons.") : _quickReplies.join(", "));
    _offerLine->setVisible(_offerReplies.has_value());
    _offerLine->setText(_offerReplies.value_or(true) ? QStringLiteral("Reply buttons are offered on incoming pages.")
                                                     : QStringLiteral("Reply buttons are not offered."));
    emit changed();
}

QString ButtonsTab::selectedChannelName() const {
    for (const auto& channel : _boardChannels)
        if (_selectedChannelId && channel.channelId() == *_selectedChannelId) return channel.name();
    return QStringLiteral("Channel");
}

std::optional<QString> ButtonsTab::_defaultSelectedChannelId() const {
    const std::optional<QString> send = _context.pageService().sendChannelId();
    for (const auto& channel : _boardChannels)
        if (send && channel.channelId() == *send) return channel.channelId();
    for (const auto& channel : _boardChannels)
        if (channel.type() == kAccountType) return channel.channelId();
    if (!_boardChannels.isEmpty()) return _boardChannels.constFirst().channelId();
    return std::nullopt;
}

QCoro::Task<void> ButtonsTab::loadMain(bool isRefresh) {
    QPointer<ButtonsTab> self(this);
    services::SignalRPageService& service = _context.pageService();
    if (!isRefresh && !_mainLoading) {
        _mainLoading = true;
        refresh();
    }
    const int generation = _mainLoop->generation();
    if (!_selectedChannelId) {
        const QList<models::ChannelItem> channels = co_await service.channelItems();
        if (!self) co_return;
        _boardChannels.clear();
        for (const auto& channel : channels)
            if ((channel.type() == kAccountType || channel.type() == kBoardType) &&
                service.isChannelVisible(channel.channelId()))
                _boardChannels << channel;
        _selectedChannelId = _defaultSelectedChannelId();
    }
    std::optional<models::Layout> layout;
    if (_selectedChannelId) {
        const QString channelId = *_selectedChannelId;
        layout = co_await service.layoutForChannel(channelId);
        if (!self) co_return;
    }
    const bool applies = !isRefresh || (!_context.parking().dialogOpen() && _mainLoop->isQuiet() &&
                                        _mainLoop->generation() == generation);
    if (!applies) {
        // A refresh that crossed an edit or a dialog runs again once that is over.
        _context.parking().park(_mainReload);
        _context.parking().maybeApply();
        co_return;
    }
    _mainLayout = layout;
    _mainSets.clear();
    if (layout)
        for (const auto& set : layout->itemSets()) _mainSets << EditSet::from(set);
    _mainLoading = false;
    refresh();
    if (!isRefresh) _context.parking().maybeApply();
}

void ButtonsTab::adoptMainLayout(const models::Layout& layout) {
    _mainLayout = layout;
    _mainSets.clear();
    for (const auto& set : layout.itemSets()) _mainSets << EditSet::from(set);
    refresh();
}

QCoro::Task<void> ButtonsTab::loadEmergency(bool isRefresh) {
    QPointer<ButtonsTab> self(this);
    if (!isRefresh && !_emergencyLoading) {
        _emergencyLoading = true;
        refresh();
    }
    const int generation = _emergencyLoop->generation();
    const std::optional<models::Layout> layout = co_await _context.pageService().emergencyLayout();
    if (!self) co_return;
    const bool applies = !isRefresh || (!_context.parking().dialogOpen() && _emergencyLoop->isQuiet() &&
                                        _emergencyLoop->generation() == generation);
    if (!applies) {
        _context.parking().park(_emergencyReload);
        _context.parking().maybeApply();
        co_return;
    }
    _emergencyLayout = layout;
    _emergencyItems.clear();
    if (layout && !layout->itemSets().isEmpty()) _emergencyItems = layout->itemSets().constFirst().items();
    _emergencyLoading = false;
    refresh();
    if (!isRefresh) _context.parking().maybeApply();
}

QCoro::Task<void> ButtonsTab::loadQuickReplies() {
    QPointer<ButtonsTab> self(this);
    if (_quickRepliesSection == SectionState::error) {
        _quickRepliesSection = SectionState::loading;
        refresh();
    }
    const std::optional<models::QuickReplySet> set = co_await _context.pageService().quickReplySetChecked();
    if (!self) co_return;
    if (!set) {
        // Not read: showing defaults here would let the first edit write them over the account's replies.
        if (!_quickRepliesLoaded) {
            _quickRepliesSection = SectionState::error;
            _quickRepliesLoop->setEnabled(false);
        }
        refresh();
        co_return;
    }
    _goingOverrides = set->goingOverrides();
    _repliesRead = set->read();
    if (!set->replies().isEmpty())
        _quickReplies = set->replies();
    else if (!set->customized())
        _quickReplies = models::defaultQuickRepliesFor(ui::AppThemeLookup::of(this).pack());
    else
        _quickReplies.clear();
    _quickRepliesLoaded = true;
    _quickRepliesSection = SectionState::ready;
    _quickRepliesLoop->setEnabled(true);
    refresh();
}

void ButtonsTab::setQuickReplies(const QStringList& replies) {
    _quickReplies = replies;
    refresh();
    _quickRepliesLoop->schedule();
}

void ButtonsTab::setOfferReplies(std::optional<bool> offer) {
    _offerReplies = offer;
    refresh();
}

void ButtonsTab::onLayoutChanged(const QString& layoutId) {
    if (!_mainLayout || _mainLayout->layoutId() == layoutId) _context.parking().park(_mainReload);
    if (!_emergencyLayout || _emergencyLayout->layoutId() == layoutId) _context.parking().park(_emergencyReload);
    _context.parking().maybeApply();
}

bool ButtonsTab::mainReloadParked() const { return _context.parking().isParked(_mainReload); }
bool ButtonsTab::emergencyReloadParked() const { return _context.parking().isParked(_emergencyReload); }

QCoro::Task<SaveLoop::PassResult> ButtonsTab::_writeMain() {
    QPointer<ButtonsTab> self(this);
    QPointer<ui::SnackBarMessenger> messenger = _context.messenger();
    if (!_mainLayout || _mainLayout->layoutId().isEmpty()) co_return SaveLoop::PassResult::nothingToWrite;
    const QString id = _mainLayout->layoutId();
    QList<models::LayoutItemSet> sets;
    for (const EditSet& set : std::as_const(_mainSets)) sets << set.toSet();
    const bool ok = co_await _context.pageService().replaceLayoutItemSets(id, sets);
    if (ok) co_return SaveLoop::PassResult::written;
    // With edits pending the next pass writes again; its answer decides.
    if (!self || !_mainLoop->isPending())
        SetupContext::noteOn(messenger,
                             QStringLiteral("Could not save changes. Column changes may not be kept. Check your "
                                            "connection."),
                             kSaveFailedNote, true);
    co_return SaveLoop::PassResult::failed;
}

QCoro::Task<SaveLoop::PassResult> ButtonsTab::_writeEmergency() {
    QPointer<ui::SnackBarMessenger> messenger = _context.messenger();
    if (!_emergencyLayout || _emergencyLayout->layoutId().isEmpty() || _emergencyLayout->itemSets().isEmpty())
        co_return SaveLoop::PassResult::nothingToWrite;
    QList<models::LayoutItemSet> sets = _emergencyLayout->itemSets();
    QList<models::LayoutItem> items;
    for (int i = 0; i < _emergencyItems.size(); ++i)
        items << models::LayoutItem(_emergencyItems[i].value(), i, _emergencyItems[i].sound(),
                                    _emergencyItems[i].tag());
    sets[0] = sets[0].withItems(items);
    const QString id = _emergencyLayout->layoutId();
    const bool ok = co_await _context.pageService().replaceLayoutItemSets(id, sets);
    if (ok) co_return SaveLoop::PassResult::written;
    SetupContext::noteOn(messenger, QStringLiteral("Could not save the emergency buttons. Check your connection."),
                         kSaveFailedNote, true);
    co_return SaveLoop::PassResult::failed;
}

QCoro::Task<SaveLoop::PassResult> ButtonsTab::_writeQuickReplies() {
    QPointer<ui::SnackBarMessenger> messenger = _context.messenger();
    const QStringList replies = _quickReplies;
    const QMap<QString, bool> overrides = _goingOverrides;
    const QSet<QString> read = _repliesRead;
    const bool ok = co_await _context.pageService().saveQuickReplies(replies, overrides, read);
    if (ok) co_return SaveLoop::PassResult::written;
    SetupContext::noteOn(messenger, QStringLiteral("Could not save the quick replies. Check your connection."),
                         kSaveFailedNote, true);
    co_return SaveLoop::PassResult::failed;
}

}  // namespace corvane::screens::setup
