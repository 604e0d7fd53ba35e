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
// Places and sizes are brought within this distance of the origin before anything is
// worked out from them: no screen lies so far out, and no sum of two of them overflows.
constexpr int kFarthest = 1 << 24;

// Distance from a point to a rectangle along both axes, 0 inside.
long long distanceTo(const QRect& r, QPoint p) {
  const long long dx = p.x() < r.left() ? r.left() - p.x() : p.x() > r.right() ? p.x() - r.right() : 0;
  const long long dy = p.y() < r.top() ? r.top() - p.y() : p.y() > r.bottom() ? p.y() - r.bottom() : 0;
  return dx * dx + dy * dy;
}
}  // namespace

QPoint placeOnScreens(QPoint wanted, QSize size, const std::vector<QRect>& screens) {
  // Kept places come from a file that anyone may edit (or damage).
  wanted = QPoint(std::clamp(wanted.x(), -kFarthest, kFarthest), std::clamp(wanted.y(), -kFarthest, kFarthest));
  size = QSize(std::clamp(size.width(), 1, kFarthest), std::clamp(size.height(), 1, kFarthest));
  if (screens.empty()) return wanted;
  const QRect strip(wanted, QSize(size.width(), kStripHeight));
  const int needed = std::min(kVisibleWidth, size.width());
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

namespace {
std::vector<QRect> availableScreens() {
  std::vector<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens.push_back(screen->availableGeometry());
  return screens;
}
}  // namespace

QPoint placeOnScreen(QPoint wanted, QSize size) { return placeOnScreens(wanted, size, availableScreens()); }

QSize fitOnScreens(QSize wanted, QSize least, const std::vector<QRect>& screens) {
  int width = std::clamp(wanted.width(), 1, kFarthest);
  int height = std::clamp(wanted.height(), 1, kFarthest);
  if (!screens.empty()) {
    int widest = 1, tallest = 1;
    for (const QRect& screen : screens) {
      widest = std::max(widest, screen.width());
      tallest = std::max(tallest, screen.height());
    }
    width = std::min(width, widest);
    height = std::min(height, tallest);
  }
  return {std::max(width, least.width()), std::max(height, least.height())};
}

QSize fitOnScreen(QSize wanted, QSize least) { return fitOnScreens(wanted, least, availableScreens()); }

}  // namespace scorch
