#include "app/core/listing.h"

#include "disc/model/timetext.h"
#include "platform/core/folders.h"
#include "settings/model/settings.h"
#include "texts/model/stringtable.h"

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

void printListing(const Disc& disc, std::ostream& out) {
  out << "disc\t" << field(disc.artist()) << '\t' << field(disc.title()) << '\t' << secsToTime(disc.seconds()) << '\n';
  for (int i = 0; i < disc.trackCount(); ++i) {
    const Track& t = disc.track(i);
    out << twoDigits(i + 1) << '\t' << secsToTime(shownSeconds(t)) << '\t' << field(t.performer) << '\t'
        << field(t.title) << '\t' << field(t.fileType) << '\t' << field(t.sourceFile) << '\n';
  }
  out.flush();
}

int runListing(const std::vector<std::string>& paths, std::ostream& out, std::ostream& errors) {
  Disc disc;
  StringTable strings;
  StreamMessages messages(errors, &strings);
  Intake intake(disc, strings, messages);
  // The decoders the settings name decide, as in the window, which files can be taken in;
  // a settings file that cannot be read leaves the defaults (a listing burns nothing).
  SettingsModel settings(systemTempFolder());
  settings.load(settingsFilePath(programFolder()));
  intake.setDecoderTemplates(&settings.values().decoders);
  intake.setRenamesWebPages(false);  // a listing changes no file
  intake.drop(paths);
  printListing(disc, out);
  errors.flush();
  return disc.trackCount() > 0 ? 0 : 2;
}

}  // namespace scorch
