/*
 * Builds the About page once in the constructor, then fills in the version line from an
 * asynchronous provider while the rest is already in place. Dependencies left null are replaced by
 * defaults before anything uses them, so later code calls them without a check. The website
 * button's label and its target both come from the address for the current theme's pack, looked up
 * afresh each time. A link that cannot be opened ends in a snack bar, and a version that cannot be
 * read ends in a fixed text.
 */
#include "screens/about/about_screen.h"

#include "platform/unawaited_task.h"
#include "platform/url/url_opener.h"
#include "screens/about/app_icon.h"
#include "services/app/app_info.h"
#include "services/app/web_addresses.h"
#include "ui/snack_bar_messenger.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/admin/admin_card.h"
#include "widgets/admin/admin_task.h"

#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>
#include "ui/theme/app_theme.h"

namespace corvane::screens {
namespace {

class IconView final : public QWidget {
public:
    explicit IconView(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("appIcon"));
        setFixedSize(128, 128);
        setAccessibleName(QStringLiteral("Corvane icon"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintAppIcon(painter, QRectF(rect()));
    }
};

const QString kLoading = QStringLiteral("Version…");
const QString kUnavailable = QStringLiteral("Version unavailable");

}  // namespace

AboutScreen::AboutScreen(AboutScreenDeps deps, QWidget* parent) : QWidget(parent), _deps(std::move(deps)) {
    setObjectName(QStringLiteral("aboutScreen"));
    // Where the focus starts and returns: a screen reader hears which screen it is.
    setAccessibleName(QStringLiteral("About screen"));
    if (!_deps.appInfo) _deps.appInfo = &AboutScreen::defaultAppInfo;
    if (!_deps.urlOpener) {
        // The fallback opener belongs to the screen; one passed in stays the caller's and must
        // outlive the screen.
        _ownOpener = std::make_unique<platform::DesktopUrlOpener>();
        _deps.urlOpener = _ownOpener.get();
    }
    const widgets::AdminPage page =
        widgets::adminPage(this, widgets::adminHeader(QStringLiteral("About"), ui::TextStyle::hero, QFont::ExtraBold,
                                                      {widgets::backButton(this, 96)}, this));
    QWidget* body = page.body;
    QVBoxLayout* centred = page.list;
    centred->setSpacing(14);
    centred->addStretch(1);
    centred->addWidget(new IconView(body), 0, Qt::AlignHCenter);
    auto* name = widgets::adminLabel(QStringLiteral("Corvane"), ui::TextStyle::display, QFont::Bold, body);
    centred->addWidget(name, 0, Qt::AlignHCenter);
    auto* tagline = widgets::adminLabel(QStringLiteral("Paging for the whole office, from every computer."),
                                        ui::TextStyle::body, QFont::Normal, body, false, widgets::mutedText);
    centred->addWidget(tagline, 0, Qt::AlignHCenter);
    _version = widgets::adminLabel(kLoading, ui::TextStyle::title, QFont::DemiBold, body);
    _version->setObjectName(QStringLiteral("versionLine"));
    _version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    centred->addWidget(_version, 0, Qt::AlignHCenter);
    _website = new widgets::CorvButton(
        QString(), [](const ui::AppButtons& b) { return b.neutral; }, body);
    _website->setObjectName(QStringLiteral("visitWebsite"));
    _website->setFixedSize(260, 48);
    _website->setOnPressed([this] { _openWebsite(); });
    centred->addWidget(_website, 0, Qt::AlignHCenter);
    centred->addStretch(1);

    _syncWebsiteLabel();
    // A QCoro task runs at once up to its first real suspension, so the version label must exist
    // by now. The default provider does not suspend, so with it the text is final before the
    // constructor returns.
    platform::startUnawaited(_load(), QStringLiteral("Version"));
}

// Ends the watch that _load holds, so a provider answering later finds the screen gone and leaves
// its widgets alone.
AboutScreen::~AboutScreen() { _life.end(); }

QCoro::Task<QMap<QString, QString>> AboutScreen::defaultAppInfo() {
    QMap<QString, QString> info = services::defaultAppInfo();
    co_return info;
}

QString AboutScreen::versionLine(const QString& version, const QString& build) {
    // Version "1.4.0" with build "27" gives "Version 1.4.0 (build 27)".
    return QStringLiteral("Version ") + version + QStringLiteral(" (build ") + build + QStringLiteral(")");
}

QString AboutScreen::versionText() const { return _version->text(); }
QString AboutScreen::websiteLabel() const { return _website->label(); }

QCoro::Task<void> AboutScreen::_load() {
    // Taken before the await, because afterwards this object may no longer exist and could not be
    // asked.
    const platform::LifeWatch self = _life.watch();
    QString result = kUnavailable;
    try {
        const QMap<QString, QString> info = co_await _deps.appInfo();
        const QString version = info.value(QStringLiteral("version"));
        const QString build = info.value(QStringLiteral("build"));
        // A missing key reads as an empty string. Without a version the line stays "Version
        // unavailable"; a missing build alone does not prevent it from being shown.
        if (!version.isEmpty()) result = versionLine(version, build);
    } catch (...) {
        // Any failure leaves "Version unavailable".
    }
    if (!self.alive()) co_return;
    _version->setText(result);
    emit versionLoaded();
}

void AboutScreen::_syncWebsiteLabel() {
    const QUrl url(services::accountWebUrlFor(ui::AppThemeLookup::of(this).pack()));
    const QString label = QStringLiteral("Visit ") + url.host();
    // This also runs from paintEvent, so the button is touched just when the host has really
    // changed.
    if (_website->label() != label) _website->setLabel(label);
}

void AboutScreen::_openWebsite() {
    const QUrl url(services::accountWebUrlFor(ui::AppThemeLookup::of(this).pack()));
    // Becomes null if the messenger is destroyed while the link is being opened, which the check
    // below relies on.
    QPointer<ui::SnackBarMessenger> messenger(ui::SnackBarMessenger::of(this));
    bool opened = false;
    try {
        opened = _deps.urlOpener->open(url);
    } catch (...) {
        opened = false;
    }
    // A failure is reported only while this screen is the one shown, so the message does not
    // appear over another route.
    if (opened || !widgets::isRouteShown(this) || !messenger) return;
    ui::SnackBar bar;
    bar.text = QStringLiteral("Couldn't open the link");
    bar.duration = std::chrono::seconds(4);
    bar.background = ui::sharedMarks().failure;
    bar.key = QStringLiteral("openLinkFailed");
    messenger->show(bar);
}

void AboutScreen::paintEvent(QPaintEvent*) {
    // The host depends on the theme's pack, so painting brings the label up to date as well as a
    // palette change does.
    _syncWebsiteLabel();
    QPainter painter(this);
    painter.fillRect(rect(), ui::appBackground(this).brush(rect()));
}

void AboutScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) _syncWebsiteLabel();
}

}  // namespace corvane::screens
