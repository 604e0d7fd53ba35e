#include "drive/model/writerscan.h"

namespace scorch {

namespace {

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool isCdrdaoMessage(std::string_view row) { return startsWith(row, "ERROR:") || startsWith(row, "WARNING:"); }

// The rows of the screen up to the stop rule, trimmed, in order (empty rows included).
std::vector<std::string> screenRows(std::string_view output) {
  std::vector<std::string> rows;
  int emptyRows = 0;
  std::size_t start = 0;
  while (start <= output.size() && emptyRows < 2) {
    std::size_t end = output.find('\n', start);
    if (end == std::string_view::npos) end = output.size();
    std::string_view line = output.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A line wider than the screen continues on the next row.
    do {
      const std::string_view row = trimmed(line.substr(0, kScanRowWidth));
      line = line.size() > kScanRowWidth ? line.substr(kScanRowWidth) : std::string_view();
      rows.emplace_back(row);
      if (row.empty() && ++emptyRows == 2) break;
    } while (!line.empty());
    if (end == output.size()) break;
    start = end + 1;
  }
  return rows;
}

}  // namespace

std::vector<std::string> writerEntries(std::string_view scanOutput) {
  std::vector<std::string> entries;
  for (std::string& row : screenRows(scanOutput)) {
    if (row.empty() || row.find("Initializing") != std::string::npos) continue;
    if (isCdrdaoMessage(row) || startsWith(row, "Cdrdao version")) continue;
    entries.push_back(std::move(row));
  }
  return entries;
}

std::vector<std::string> scanMessages(std::string_view scanOutput) {
  std::vector<std::string> messages;
  for (std::string& row : screenRows(scanOutput))
    if (isCdrdaoMessage(row)) messages.push_back(std::move(row));
  return messages;
}

std::string writerIdOf(std::string_view entry) {
  const std::string_view text = trimmed(entry);
  const std::size_t separator = text.find(" : ");
  return std::string(separator == std::string_view::npos ? text : trimmed(text.substr(0, separator)));
}

std::vector<std::string> kernelCdDrives(std::string_view cdromInfo) {
  std::vector<std::string> drives;
  std::size_t start = 0;
  while (start < cdromInfo.size()) {
    std::size_t end = cdromInfo.find('\n', start);
    if (end == std::string_view::npos) end = cdromInfo.size();
    const std::string_view line = cdromInfo.substr(start, end - start);
    start = end + 1;
    if (!startsWith(line, "drive name:")) continue;
    std::string_view rest = line.substr(11);
    while (!rest.empty()) {
      const std::size_t from = rest.find_first_not_of(" \t");
      if (from == std::string_view::npos) break;
      rest.remove_prefix(from);
      const std::size_t to = rest.find_first_of(" \t");
      const std::string_view name = rest.substr(0, to);
      // Only plain device names: nothing that could climb out of /dev.
      if (name.find('/') == std::string_view::npos && name != "." && name != "..")
        drives.push_back("/dev/" + std::string(name));
      if (to == std::string_view::npos) break;
      rest.remove_prefix(to);
    }
  }
  return drives;
}

}  // namespace scorch
