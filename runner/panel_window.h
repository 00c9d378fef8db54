#pragma once

#include <QtGlobal>

namespace corvane::runner {

// The window operations the window channel needs, in the runner's own terms:
// a level (0 normal, 3 floating), a style mask with a non-activating bit, and a
// collection behaviour (joins all desktops, may accompany full-screen windows).
class PanelWindow {
public:
    static constexpr int kNormalLevel = 0;
    static constexpr int kFloatingLevel = 3;
    static constexpr quint32 kNonActivatingBit = 0x80;
    // Joins all desktops (0x1) and may accompany full-screen windows (0x100).
    static constexpr quint32 kOnTopCollectionBehavior = 0x101;

    virtual ~PanelWindow() = default;

    virtual bool isMinimized() const = 0;
    virtual void deminimize() = 0;
    virtual int level() const = 0;
    virtual void setLevel(int level) = 0;
    virtual quint32 styleMask() const = 0;
    virtual void setStyleMask(quint32 mask) = 0;
    virtual quint32 collectionBehavior() const = 0;
    virtual void setCollectionBehavior(quint32 behavior) = 0;
    // The behaviour the window had when it woke; restored when it leaves the top.
    virtual quint32 normalCollectionBehavior() const = 0;
    // Brings the window in front of others without activating it or taking focus.
    virtual void orderFrontRegardless() = 0;
};

}  // namespace corvane::runner
