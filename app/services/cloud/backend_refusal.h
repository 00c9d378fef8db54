#pragma once

#include <QObject>

namespace corvane::services {

// Whether the backend refuses this login (it answered a query with 403). One is
// made by the application root and shared by the query client and the screens.
class BackendRefusal : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool backendRefusesThisLogin() const { return _refuses; }

    // 403 sets the flag, 200 clears it, any other status leaves it.
    void noteBackendStatus(int status);

signals:
    void changed(bool refuses);

private:
    bool _refuses = false;
};

}  // namespace corvane::services
