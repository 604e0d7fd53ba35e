// The writer scan's output turned into the writer list, the writer id of a list entry, and
// the CD drives the kernel lists, offered when the scan names none.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace scorch {

// Rows at most this wide, as a console screen shows them.
inline constexpr std::size_t kScanRowWidth = 80;

// The entries of the writer list from the scan's merged output: every line cut into rows of
// at most 80 characters (a longer line goes on in the next row), each row trimmed of
// blanks. Reading stops right after the second empty row. A row that contains
// "Initializing" is no entry, and neither are cdrdao's own error and warning lines
// ("ERROR: ...", "WARNING: ...") nor its version banner: none of them names a writer.
std::vector<std::string> writerEntries(std::string_view scanOutput);

// The cdrdao messages among the scan's rows (its "ERROR:" and "WARNING:" lines), to tell the
// user why no writer was found.
std::vector<std::string> scanMessages(std::string_view scanOutput);

// The writer id of a list entry: its text before the first " : " ("/dev/sr0 : HL-DT-ST,
// DVDRAM GH24NSD1, LG00" gives "/dev/sr0"), or the whole trimmed entry when it has none.
std::string writerIdOf(std::string_view entry);

// The CD drives of the kernel's /proc/sys/dev/cdrom/info text, as device paths ("/dev/sr0",
// ...), in the order listed there.
std::vector<std::string> kernelCdDrives(std::string_view cdromInfo);

}  // namespace scorch
