// Where a window opens whose position was kept from an earlier run: screens come and go,
// so a kept position may lie outside every screen there is now.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

namespace scorch {

// `wanted` when a good part of the window's top strip (its title bar) lies on one of the
// `screens` (their available areas); otherwise the place nearest to `wanted` on the nearest
// screen where the window fits, its top-left corner on the screen when it is larger. Any
// values are taken, those at the ends of the integer range too.
QPoint placeOnScreens(QPoint wanted, QSize size, const std::vector<QRect>& screens);

// The same for the screens the display has now.
QPoint placeOnScreen(QPoint wanted, QSize size);

// A kept window size, at least `least`, and no larger than the largest of `screens` (their
// available areas) holds, unless `least` is larger still.
QSize fitOnScreens(QSize wanted, QSize least, const std::vector<QRect>& screens);
// The same for the screens the display has now.
QSize fitOnScreen(QSize wanted, QSize least);

}  // namespace scorch
