#include "platform/gui/screenplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <limits>

namespace scorch {

namespace {
// How much of the title strip must show for the window to count as reachable.
constexpr int kStripHeight = 24;
constexpr int kVisibleWidth = 64;

// Distance from a point to a rectangle along both axes, 0 inside.
long long distanceTo(const QRect& r, QPoint p) {
  const long long dx = p.x() < r.left() ? r.left() - p.x() : p.x() > r.right() ? p.x() - r.right() : 0;
  const long long dy = p.y() < r.top() ? r.top() - p.y() : p.y() > r.bottom() ? p.y() - r.bottom() : 0;
  return dx * dx + dy * dy;
}
}  // namespace

QPoint placeOnScreens(QPoint wanted, QSize size, const std::vector<QRect>& screens) {
  if (screens.empty()) return wanted;
  const QRect strip(wanted, QSize(std::max(1, size.width()), kStripHeight));
  const int needed = std::min(kVisibleWidth, std::max(1, size.width()));
  for (const QRect& screen : screens) {
    const QRect seen = screen.intersected(strip);
    if (!seen.isEmpty() && seen.width() >= needed && seen.height() >= kStripHeight / 2) return wanted;
  }
  const QPoint centre = strip.center();
  const QRect* nearest = &screens.front();
  long long best = std::numeric_limits<long long>::max();
  for (const QRect& screen : screens) {
    const long long d = distanceTo(screen, centre);
    if (d < best) {
      best = d;
      nearest = &screen;
    }
  }
  const QRect& g = *nearest;
  const int x = std::max(g.left(), std::min(wanted.x(), g.left() + g.width() - size.width()));
  const int y = std::max(g.top(), std::min(wanted.y(), g.top() + g.height() - size.height()));
  return {x, y};
}

QPoint placeOnScreen(QPoint wanted, QSize size) {
  std::vector<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens.push_back(screen->availableGeometry());
  return placeOnScreens(wanted, size, screens);
}

}  // namespace scorch
