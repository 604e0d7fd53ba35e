#include "platform/core/collate.h"

#include <QCollator>
#include <QFile>
#include <QString>
#include <algorithm>
#include <numeric>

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

std::vector<std::size_t> naturalOrder(const std::vector<std::string>& names) {
  QCollator collator;  // the user's locale
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  collator.setNumericMode(true);
  std::vector<QCollatorSortKey> keys;
  keys.reserve(names.size());
  for (const std::string& name : names)
    keys.push_back(collator.sortKey(QFile::decodeName(QByteArray::fromStdString(name))));
  std::vector<std::size_t> order(names.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return keys[a].compare(keys[b]) < 0; });
  return order;
}

}  // namespace scorch
