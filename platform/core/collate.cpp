#include "platform/core/collate.h"

#include <QCollator>
#include <QFile>
#include <QString>
#include <algorithm>

namespace scorch {

void sortForDrop(std::vector<std::string>& paths) {
  QCollator collator;  // the user's locale
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  collator.setNumericMode(false);
  std::vector<std::pair<QString, std::string>> keyed;
  keyed.reserve(paths.size());
  for (auto& p : paths) keyed.emplace_back(QFile::decodeName(QByteArray::fromStdString(p)), std::move(p));
  std::stable_sort(keyed.begin(), keyed.end(),
                   [&](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
  for (std::size_t i = 0; i < keyed.size(); ++i) paths[i] = std::move(keyed[i].second);
}

}  // namespace scorch
