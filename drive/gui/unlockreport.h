// Unlocking the tray shows nothing while it works; only a failure is told, with cdrdao's
// own words.
#pragma once

#include "drive/core/drivecommands.h"

class QWidget;

namespace scorch {

class StringTable;

class UnlockReport final : public DriveObserver {
 public:
  UnlockReport(const StringTable& texts, QWidget* parent) : texts_(texts), parent_(parent) {}
  void finished(const DriveOutcome& outcome) override;

 private:
  const StringTable& texts_;
  QWidget* parent_;
};

}  // namespace scorch
