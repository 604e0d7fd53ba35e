#include "drive/gui/unlockreport.h"

#include <QString>

#include "platform/gui/dialogs.h"
#include "texts/model/stringtable.h"

namespace scorch {

void UnlockReport::finished(const DriveOutcome& outcome) {
  if (outcome.succeeded()) return;
  QString message = QString::fromStdString(texts_.text(TextId::UnlockFailed)) + QStringLiteral("\n\n");
  if (!outcome.started)
    message += QString::fromStdString(outcome.failure);
  else if (!outcome.errors.empty())
    for (const std::string& line : outcome.errors) message += QString::fromStdString(line) + QLatin1Char('\n');
  else
    message += QStringLiteral("cdrdao ended with exit code %1.").arg(outcome.exit.exitCode);
  Dialogs::warning(parent_, QStringLiteral("Scorch"), message.trimmed());
}

}  // namespace scorch
