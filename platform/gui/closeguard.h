// The question a window asks before it closes: whether the program lets it go now (no tool
// still running for it, no unsaved work that the user wants to keep).
#pragma once

class QWidget;

namespace scorch {

class CloseGuard {
 public:
  virtual bool mayClose(const QWidget& window) = 0;

 protected:
  ~CloseGuard() = default;
};

}  // namespace scorch
