/*
 * Shows a question field and, below it, a panel with the assistant's answer or an error. The
 * display follows from three members, _busy, _answer and _error: ask() and clear() change them and
 * then call _redraw(), which rebuilds the panel from scratch. ask() is a coroutine started without
 * being awaited, so its outcome reaches others through the accessors and the answered() signal.
 * Links in the panel go through openLink(), which lets only the website's own addresses pass.
 */
#include "screens/setup/help/setup_help_box.h"

#include "platform/unawaited_task.h"
#include "platform/url/url_opener.h"
#include "services/app/web_addresses.h"
#include "ui/clear_layout.h"
#include "ui/focus_guard.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/setup/setup_cards.h"
#include "widgets/staff/dialog_parts.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::screens::setup {

namespace {

// The answer panel: rounded, tinted with the accent at 10 % and edged with it at 35 %.
class AnswerPanel final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Looked up on each paint, so a changed theme accent shows at the next repaint.
        QColor fill = ui::AppThemeLookup::of(this).status().accent;
        QColor edge = fill;
        fill.setAlphaF(0.10);
        edge.setAlphaF(0.35);
        painter.setPen(QPen(edge, 1));
        painter.setBrush(fill);
        // A one-pixel pen is centred on its path, so the path is moved in by half a pixel to keep
        // the edge inside the widget: at width 200 it runs from 0.5 to 199.5 and the stroke covers
        // 0 to 200.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

}  // namespace

// The name comes from the answer, so an unknown one is expected and gives no label; _redraw() then
// leaves the tab button out.
std::optional<QString> SetupHelpBox::tabLabel(const QString& name) {
    if (name == QStringLiteral("buttons")) return QStringLiteral("Buttons");
    if (name == QStringLiteral("rooms")) return QStringLiteral("Rooms & staff");
    if (name == QStringLiteral("thisScreen")) return QStringLiteral("This device only");
    if (name == QStringLiteral("start")) return QStringLiteral("Get started");
    return std::nullopt;
}

// Builds the fixed widgets once. Later changes only show, hide or enable them and refill the
// panel's inner column.
SetupHelpBox::SetupHelpBox(SetupHelpDeps deps, QWidget* parent) : QWidget(parent), _deps(std::move(deps)) {
    setObjectName(QStringLiteral("setup-help-box"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    auto* icon =
        widgets::themedLabel(QStringLiteral("?"), ui::TextStyle::subtitle, widgets::TextRole::muted, this, QFont::Bold);
    icon->setWordWrap(false);
    row->addWidget(icon);
    _question = new QLineEdit(this);
    _question->setObjectName(QStringLiteral("setup-help-question"));
    _question->setPlaceholderText(
        QStringLiteral("Ask how to do something, for example: how do I make one screen silent?"));
    // The field stops at the limit the assistant service sets, so a longer question cannot be
    // typed.
    _question->setMaxLength(services::AssistService::kHelpLimit);
    _question->setAccessibleName(QStringLiteral("Ask how to do something"));
    row->addWidget(_question, 1);
    _send = new QPushButton(QStringLiteral("\u27A4"), this);
    _send->setObjectName(QStringLiteral("setup-help-ask"));
    _send->setToolTip(QStringLiteral("Ask"));
    _send->setAccessibleName(QStringLiteral("Ask"));
    // Both send the question: never where the focus falls back to.
    ui::FocusGuard::setActing(_question);
    ui::FocusGuard::setActing(_send);
    row->addWidget(_send);
    _spinner = new widgets::SetupSpinner(18, this);
    _spinner->hide();
    row->addWidget(_spinner);
    column->addLayout(row);
    _panel = new AnswerPanel(this);
    _panel->setObjectName(QStringLiteral("setup-help-answer"));
    auto* panelRow = new QHBoxLayout(_panel);
    panelRow->setContentsMargins(12, 10, 8, 10);
    // The answer gets a widget of its own beside the close button, so clearing its column in
    // _redraw() does not remove that button.
    auto* content = new QWidget(_panel);
    _panelColumn = new QVBoxLayout(content);
    _panelColumn->setContentsMargins(0, 0, 0, 0);
    panelRow->addWidget(content, 1);
    auto* close = new QPushButton(QStringLiteral("\u2715"), _panel);
    close->setObjectName(QStringLiteral("setup-help-close"));
    close->setToolTip(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setFlat(true);
    panelRow->addWidget(close, 0, Qt::AlignTop);
    column->addWidget(_panel);

    const QPointer<SetupHelpBox> self(this);
    // Shared by the send button and the Return key. The coroutine runs unawaited, and ask() itself
    // turns away a second start while one is running.
    const auto ask = [self] {
        if (self) platform::startUnawaited(self->ask(), QStringLiteral("setup help box: ask"));
    };
    connect(_send, &QPushButton::clicked, this, ask);
    connect(_question, &QLineEdit::returnPressed, this, ask);
    connect(close, &QPushButton::clicked, this, &SetupHelpBox::clear);
    // Brings the new widgets into the idle state, with the spinner and the empty panel hidden.
    _redraw();
}

// A question still waiting for its answer sees the ended token when it resumes and leaves the box
// alone.
SetupHelpBox::~SetupHelpBox() { _life.end(); }

// Does not cancel a running question: _busy stays set, and the answer fills the panel when it
// arrives.
void SetupHelpBox::clear() {
    _answer.reset();
    _error.reset();
    _redraw();
}

// Only one question runs at a time; a call while busy, or with only spaces in the field, returns
// without emitting answered(). The text is sent as typed, since trimming serves only the empty
// check.
QCoro::Task<void> SetupHelpBox::ask() {
    if (_busy) co_return;
    const QString text = _question->text();
    if (text.trimmed().isEmpty()) co_return;
    const platform::LifeWatch life = _life.watch();
    _busy = true;
    // The previous outcome is dropped before the redraw, so the panel is hidden while the new
    // question runs.
    _answer.reset();
    _error.reset();
    _redraw();
    // Starting from a failure lets a missing ask function take the same path as a failed call.
    services::AssistResult<services::HelpAnswer> result =
        services::AssistResult<services::HelpAnswer>::fail(kUnavailable);
    if (_deps.ask) {
        // The copy lives in the coroutine's frame, so the function and what it captured outlast
        // this box if it is destroyed during the wait.
        const auto ask = _deps.ask;
        result = co_await ask(text);
    }
    // Leaving setup drops the answer.
    if (!life.alive()) co_return;
    _busy = false;
    // Exactly one of _answer and _error is set from here on. A value wins, and a failure without a
    // text of its own shows kUnavailable.
    _answer = result.value;
    _error = result.value ? std::nullopt : std::optional<QString>(result.error.value_or(kUnavailable));
    _redraw();
    // Emitted for errors as well, and after the redraw, so listeners find the panel up to date.
    emit answered();
}

// Strict parsing turns a malformed address into an invalid URL instead of repairing it. True means
// that an opener was set and reported success.
bool SetupHelpBox::openLink(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!services::isOwnWebsiteAddress(url)) {
        // Only the scheme and host are logged; the path and query stay out of the log.
        qWarning() << "Setup help: not opening an address off the website:" << url.scheme() << url.host();
        return false;
    }
    return _deps.urlOpener && _deps.urlOpener->open(url);
}

// An error takes precedence over an answer, an answer that the guides do not cover offers support,
// and otherwise the steps are listed with their links.
void SetupHelpBox::_redraw() {
    _question->setEnabled(!_busy);
    _send->setVisible(!_busy);
    _spinner->setVisible(_busy);
    // Must come before the early return, so that old content does not linger in the hidden panel.
    ui::clearLayout(_panelColumn);
    _panel->setVisible(_error || _answer);
    if (!_error && !_answer) return;
    QWidget* content = _panelColumn->parentWidget();
    const QColor accent = ui::AppThemeLookup::of(this).status().accent;
    const QPointer<SetupHelpBox> self(this);
    const auto link = [&](const QString& text, const QString& key, std::function<void()> run) {
        // "&" would be taken as a shortcut mark ("Rooms & staff").
        QPushButton* button =
            widgets::textButton(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")), nullptr);
        button->setObjectName(key);
        widgets::setTextButtonColor(button, accent);
        // The check here covers the callbacks passed to link(): they use self without testing it
        // again. The callback is moved into the connection because the local helper is gone by the
        // time of the click.
        connect(button, &QPushButton::clicked, this, [self, run = std::move(run)] {
            if (self) run();
        });
        return button;
    };
    if (_error) {
        QLabel* text = widgets::themedLabel(*_error, ui::TextStyle::body, widgets::TextRole::ink, content);
        text->setObjectName(QStringLiteral("setup-help-error"));
        _panelColumn->addWidget(text);
        return;
    }
    if (!_answer->answered) {
        _panelColumn->addWidget(widgets::themedLabel(QStringLiteral("The guides do not cover that yet."),
                                                     ui::TextStyle::body, widgets::TextRole::ink, content,
                                                     QFont::Bold));
        _panelColumn->addWidget(link(QStringLiteral("Ask support"), QStringLiteral("setup-help-support"),
                                     [self] { self->openLink(services::supportWebUrl()); }),
                                0, Qt::AlignLeft);
        return;
    }
    QStringList lines;
    // Steps are numbered from 1, one to a line: "Open Rooms" and "Press Add" become "1. Open
    // Rooms" and "2. Press Add".
    for (int i = 0; i < _answer->steps.size(); ++i)
        lines << QString::number(i + 1) + QStringLiteral(". ") + _answer->steps[i];
    QLabel* steps =
        widgets::themedLabel(lines.join(QLatin1Char('\n')), ui::TextStyle::body, widgets::TextRole::ink, content);
    steps->setObjectName(QStringLiteral("setup-help-steps"));
    _panelColumn->addWidget(steps);
    // One widget for the row, so the next redraw takes its buttons away with it.
    auto* actionRow = new QWidget(content);
    auto* actions = new QHBoxLayout(actionRow);
    actions->setContentsMargins(0, 0, 0, 0);
    const std::optional<QString> tab = _answer->tab;
    if (const std::optional<QString> label = tab ? tabLabel(*tab) : std::nullopt) {
        // Copied for the click handler, because the next question resets _answer.
        const QString name = *tab;
        actions->addWidget(link(QStringLiteral("Go to ") + *label, QStringLiteral("setup-help-tab"), [self, name] {
            if (self->_deps.goToTab) self->_deps.goToTab(name);
        }));
    }
    if (_answer->url) {
        const QString address = *_answer->url;
        // A guide without a title is named by the host of its address.
        const QString title = _answer->title.value_or(QUrl(address).host());
        actions->addWidget(link(QStringLiteral("Open the guide: ") + title, QStringLiteral("setup-help-guide"),
                                [self, address] { self->openLink(address); }));
    }
    actions->addStretch(1);
    _panelColumn->addWidget(actionRow);
}

}  // namespace corvane::screens::setup
