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

namespace {

// A name cut into runs of digits, compared by their value, and the text between them,
// compared by the collator. Locale-aware collators give no numeric order in every locale
// (the C locale has none), so the numbers are compared here.
struct NaturalKey {
  struct Run {
    bool number = false;
    QString text;       // the text between numbers
    QByteArray digits;  // a number's digits without its leading zeros
  };
  std::vector<Run> runs;
  QString whole;
};

NaturalKey naturalKeyOf(const std::string& name) {
  NaturalKey key;
  key.whole = QFile::decodeName(QByteArray::fromStdString(name));
  std::size_t i = 0;
  while (i < name.size()) {
    const bool digit = name[i] >= '0' && name[i] <= '9';
    std::size_t end = i;
    while (end < name.size() && (name[end] >= '0' && name[end] <= '9') == digit) ++end;
    NaturalKey::Run run;
    run.number = digit;
    if (digit) {
      std::size_t first = i;
      while (first + 1 < end && name[first] == '0') ++first;
      run.digits = QByteArray::fromStdString(name.substr(first, end - first));
    } else {
      run.text = QFile::decodeName(QByteArray::fromStdString(name.substr(i, end - i)));
    }
    key.runs.push_back(std::move(run));
    i = end;
  }
  return key;
}

// Negative, zero or positive as `a` sorts before, with or after `b`: numbers before text,
// a shorter name before a longer one that begins like it.
int compareNatural(const NaturalKey& a, const NaturalKey& b, const QCollator& collator) {
  const std::size_t n = std::min(a.runs.size(), b.runs.size());
  for (std::size_t i = 0; i < n; ++i) {
    const NaturalKey::Run& x = a.runs[i];
    const NaturalKey::Run& y = b.runs[i];
    if (x.number != y.number) return x.number ? -1 : 1;
    if (x.number) {
      if (x.digits.size() != y.digits.size()) return x.digits.size() < y.digits.size() ? -1 : 1;
      if (const int c = x.digits.compare(y.digits)) return c;
    } else if (const int c = collator.compare(x.text, y.text)) {
      return c;
    }
  }
  if (a.runs.size() != b.runs.size()) return a.runs.size() < b.runs.size() ? -1 : 1;
  // "01" and "1", or names that differ in letter case alone.
  return collator.compare(a.whole, b.whole);
}

}  // namespace

std::vector<std::size_t> naturalOrder(const std::vector<std::string>& names) {
  QCollator collator;  // the user's locale
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::vector<NaturalKey> keys;
  keys.reserve(names.size());
  for (const std::string& name : names) keys.push_back(naturalKeyOf(name));
  std::vector<std::size_t> order(names.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return compareNatural(keys[a], keys[b], collator) < 0; });
  return order;
}

}  // namespace scorch
