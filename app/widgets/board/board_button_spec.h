#pragma once

// Window size classes and how board buttons look in them.

#include <QSizeF>

namespace corvane::widgets {

struct WindowClass {
    bool shortWindow = false;  // height below 500
    bool narrow = false;       // width below 600
    bool compact = false;      // short or narrow
    friend bool operator==(const WindowClass&, const WindowClass&) = default;
};

WindowClass windowClassOf(QSizeF window);

// Normal (400) when compact, else semi-bold (600).
int _labelWeight(bool compact);

// The look of every board button (and of Send and Clear, which share their size group).
struct BoardButtonSpec {
    int fontSize = 22;
    int minFontSize = 12;
    int fontWeight = 600;
    int minHeight = 56;
    bool wrapWords = true;
    bool autoSize = true;
    friend bool operator==(const BoardButtonSpec&, const BoardButtonSpec&) = default;
};

BoardButtonSpec boardButtonSpec(const WindowClass& window);

}  // namespace corvane::widgets
