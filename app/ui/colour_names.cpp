#include "ui/colour_names.h"

#include <QHash>

#include <algorithm>

namespace corvane::ui {

namespace {

// Below this saturation a colour reads as grey; below the second, as a grey of its hue.
constexpr double kGrey = 0.1;
constexpr double kGreyish = 0.2;

// Hue bands in degrees, each up to (not including) its end. Orange ends where the themes'
// amber tones begin (a material orange sits at 35.8 degrees, the daylight amber at 37.1).
struct HueBand {
    double end;
    const char* name;
};
constexpr HueBand kHues[] = {{12, "Red"},   {36.5, "Orange"}, {50, "Amber"}, {65, "Yellow"},
                             {90, "Lime"},  {160, "Green"},   {180, "Teal"}, {195, "Cyan"},
                             {255, "Blue"}, {300, "Purple"},  {345, "Pink"}, {360, "Red"}};

QString hueName(double hue) {
    for (const HueBand& band : kHues)
        if (hue < band.end) return QString::fromLatin1(band.name);
    return QStringLiteral("Red");
}

}  // namespace

QString colourName(const QColor& colour) {
    const QColor hsl = colour.toHsl();
    const double lightness = hsl.lightnessF();
    const double saturation = hsl.hslSaturationF();
    const double hue = std::max(0.0, double(hsl.hslHueF())) * 360;
    if (lightness < 0.12) return QStringLiteral("Black");
    if (lightness > 0.94) return QStringLiteral("White");
    // A dull, darkish orange or red is brown to the eye.
    if (hue >= 8 && hue < 45 && saturation < 0.45 && lightness < 0.6 && saturation >= kGrey)
        return QStringLiteral("Brown");
    if (saturation < kGrey) return QStringLiteral("Grey");
    if (saturation < kGreyish) return hueName(hue) + QStringLiteral(" grey");
    return hueName(hue);
}

QStringList colourNames(const QList<QColor>& colours) {
    QStringList names;
    QHash<QString, int> seen;
    for (const QColor& colour : colours) {
        const QString name = colourName(colour);
        const int count = ++seen[name];
        names << (count == 1 ? name : name + QLatin1Char(' ') + QString::number(count));
    }
    return names;
}

}  // namespace corvane::ui
