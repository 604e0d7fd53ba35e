// SPDX-License-Identifier: GPL-2.0-or-later
// The man page's list of the scorch.ini keys: every key of the table of keys (settings.cpp)
// with its kind, the values it takes and its default as the table has them, and what it does
// as the descriptions in settingsmanual.cpp say. The build puts the list into scorch(1)
// between two marker lines (settings/manual), so the installed page names every key there
// is; a test holds the copy in data/scorch.1 to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scorch {

// The comment lines around the list in the man page's source.
inline constexpr std::string_view kManualKeysBegin = ".\\\" The keys of scorch.ini: made from the table of keys.";
inline constexpr std::string_view kManualKeysEnd = ".\\\" End of the keys of scorch.ini.";

// The list in troff: a subsection per section of the file, in the table's order, and a
// tagged paragraph per key with its description, its values and its default. A key with no
// description is listed all the same.
std::string settingsManualText();

// The keys of the table that have no description, as "[Section] Key", in reading order.
std::vector<std::string> undescribedSettings();
// Described keys that the table does not have, as "[Section] Key".
std::vector<std::string> describedUnknownSettings();

// The lines between the marker lines of `page` (a man page's source), without the markers;
// nothing when the page lacks either marker or has one twice.
std::optional<std::string> settingsManualOf(std::string_view page);
// `page` with the lines between its marker lines replaced by settingsManualText(); nothing
// when the markers are not there once each.
std::optional<std::string> withSettingsManual(std::string_view page);

// A text as troff prints it literally inside a line: "\" as "\e", "-" as "\-" (a minus sign,
// which a terminal shows and copies as "-"), and a "." or "'" that begins the text guarded.
std::string troffText(std::string_view text);

}  // namespace scorch
