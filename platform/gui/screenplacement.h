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
// screen where the window fits, its top-left corner on the screen when it is larger.
QPoint placeOnScreens(QPoint wanted, QSize size, const std::vector<QRect>& screens);

// The same for the screens the display has now.
QPoint placeOnScreen(QPoint wanted, QSize size);

}  // namespace scorch
