#pragma once

// Finding a person on the plan, as the toolbar and the locate pane ask it of
// the view.

#include <QString>

namespace corvane::widgets::floor {

class FloorLocating {
public:
    virtual void toggleLocating() = 0;
    virtual void locate(const QString& key) = 0;
    virtual void clearLocated() = 0;
    virtual void closeLocating() = 0;

protected:
    ~FloorLocating() = default;
};

}  // namespace corvane::widgets::floor
