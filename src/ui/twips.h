#pragma once

#include <QRect>

namespace orvane {

// Layouts are given in twips; Qt places widgets in device-independent pixels, and its
// high-DPI scaling keeps the proportions on every screen.
constexpr int TwipsPerPixel = 15;

constexpr int twips(int value) {
    return (value + TwipsPerPixel / 2) / TwipsPerPixel;
}

inline QRect twipsrect(int left, int top, int width, int height) {
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

}  // namespace orvane
