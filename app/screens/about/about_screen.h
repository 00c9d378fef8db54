#pragma once

// What the application is and which version runs here, with a button that
// opens the website's account page. Reads nothing from the backend.

#include "platform/life_token.h"

#include <QCoroTask>
#include <QMap>
#include <QString>
#include <QWidget>

#include <functional>

namespace corvane::platform {
class UrlOpener;
}
namespace corvane::widgets {
class CorvButton;
class ThemedLabel;
}  // namespace corvane::widgets

namespace corvane::screens {

using AppInfoProvider = std::function<QCoro::Task<QMap<QString, QString>>()>;

struct AboutScreenDeps {
    // Null: the version fixed in the build.
    AppInfoProvider appInfo;
    // Null: the desktop's browser.
    platform::UrlOpener* urlOpener = nullptr;
};

class AboutScreen final : public QWidget {
    Q_OBJECT

public:
    explicit AboutScreen(AboutScreenDeps deps = {}, QWidget* parent = nullptr);
    ~AboutScreen() override;

    static QCoro::Task<QMap<QString, QString>> defaultAppInfo();
    static QString versionLine(const QString& version, const QString& build);

    QString versionText() const;
    QString websiteLabel() const;

signals:
    void versionLoaded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _openWebsite();
    QCoro::Task<void> _load();
    void _syncWebsiteLabel();

    AboutScreenDeps _deps;
    std::unique_ptr<platform::UrlOpener> _ownOpener;
    widgets::ThemedLabel* _version = nullptr;
    widgets::CorvButton* _website = nullptr;
    platform::LifeToken _life;
};

}  // namespace corvane::screens
