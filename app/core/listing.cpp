#include "app/core/listing.h"

#include "app/core/appstate.h"
#include "app/core/intake.h"
#include "platform/core/folders.h"

namespace scorch {

namespace {
// Tabs and line breaks inside a field would break the record format.
std::string field(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return out;
}
}  // namespace

int runListing(const std::vector<std::string>& paths, std::ostream& out, std::ostream& errors) {
  AppState state;
  state.SystemTempPath = systemTempFolder();
  PlainTrackList list(errors);
  Intake intake(state, list);
  intake.drop(paths);

  out << "disc\t" << field(list.artistText()) << '\t' << field(list.titleText()) << '\t' << list.lengthText()
      << '\n';
  for (int i = 0; i < list.rowCount(); ++i) {
    const ListRow r = list.row(i);
    const TTrackRecord& entry = state.Tracks[i + 1];
    out << r.caption << '\t' << r.length << '\t' << field(entry.Performer) << '\t' << field(entry.Title) << '\t'
        << field(entry.FileType) << '\t' << field(entry.SourceFile) << '\n';
  }
  out.flush();
  return 0;
}

}  // namespace scorch
