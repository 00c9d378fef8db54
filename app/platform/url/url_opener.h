#pragma once

#include <QUrl>

namespace corvane::platform {

// Opens web pages in the user's default browser. Screens take it through their
// constructors so tests can use a fake.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when no browser accepted the address.
    virtual bool open(const QUrl& url) = 0;
};

// The desktop's default handler for the address's scheme.
class DesktopUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override;
};

}  // namespace corvane::platform
