// Taking in 999 tagged FLAC files: named one by one, as `scorch --list FILE...` takes them
// (the list holds 101; the rest are skipped unread), and as one dropped folder, whose
// files are all read once and then put in album order.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/core/intake.h"
#include "app/core/listing.h"
#include "disc/model/disc.h"
#include "texts/model/stringtable.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 999;

void be(std::ostream& o, std::uint64_t v, int n) {
  for (int i = n - 1; i >= 0; --i) o.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void le(std::ostream& o, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) o.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A FLAC file of four minutes as the encoder lays out its head: STREAMINFO, the Vorbis
// comments a tagger writes, 8 KB of padding; the audio itself is a sparse tail no reader
// touches.
void writeFlac(const std::string& path, int track) {
  std::ofstream o(path, std::ios::binary);
  o << "fLaC";
  o.put(0x00);  // STREAMINFO
  be(o, 34, 3);
  be(o, 4096, 2);
  be(o, 4096, 2);
  be(o, 14, 3);
  be(o, 12000, 3);
  const std::uint64_t samples = 44100ull * 240;
  // 20 bits of rate, 3 of channels - 1, 5 of bits - 1, 36 of samples.
  be(o, (44100ull << 44) | (1ull << 41) | (15ull << 36) | samples, 8);
  o << std::string(16, '\x5A');  // MD5
  const std::vector<std::string> comments = {
      "TITLE=Song " + std::to_string(track),  "ARTIST=The Band", "ALBUM=The Album", "ALBUMARTIST=The Band",
      "TRACKNUMBER=" + std::to_string(track), "DISCNUMBER=1",    "DATE=2024"};
  const std::string vendor = "reference libFLAC 1.4.2 20221022";
  std::ostringstream block;
  le(block, vendor.size(), 4);
  block << vendor;
  le(block, comments.size(), 4);
  for (const std::string& c : comments) {
    le(block, c.size(), 4);
    block << c;
  }
  o.put(0x04);  // VORBIS_COMMENT
  be(o, block.str().size(), 3);
  o << block.str();
  o.put(static_cast<char>(0x81));  // the last block: PADDING
  be(o, 8192, 3);
  o << std::string(8192, '\0');
  o.seekp(20 * 1024 * 1024 - 1);
  o.put('\0');
}

// The folder of 999 files, made once and removed at the end; track numbers run against
// the names, so the order is the tags' work.
struct BenchFolder {
  BenchFolder() : dir(fs::temp_directory_path() / "scorch-bench-folders" / "Album") {
    fs::remove_all(dir.parent_path());
    fs::create_directories(dir);
    for (int i = 1; i <= kFiles; ++i)
      writeFlac((dir / ("Track " + std::to_string(i) + ".flac")).string(), kFiles + 1 - i);
  }
  ~BenchFolder() {
    std::error_code ec;
    fs::remove_all(dir.parent_path(), ec);
  }
  fs::path dir;
};

const fs::path& folder() {
  static const BenchFolder made;
  return made.dir;
}

std::vector<std::string> files() {
  std::vector<std::string> paths;
  for (int i = 1; i <= kFiles; ++i) paths.push_back((folder() / ("Track " + std::to_string(i) + ".flac")).string());
  return paths;
}

void BM_List999FlacFiles(benchmark::State& st) {
  const std::vector<std::string> paths = files();
  for (auto _ : st) {
    std::ostringstream out, errors;
    if (scorch::runListing(paths, out, errors) != 0) st.SkipWithError("nothing was listed");
  }
}
BENCHMARK(BM_List999FlacFiles)->Unit(benchmark::kMillisecond);

void BM_Folder999Files(benchmark::State& st) {
  const std::string album = folder().string();
  for (auto _ : st) {
    scorch::Disc disc;
    scorch::StringTable strings;
    std::ostringstream errors;
    scorch::StreamMessages messages(errors);
    scorch::Intake intake(disc, strings, messages);
    intake.drop({album});
    if (disc.trackCount() != scorch::Disc::kMaxTracks || disc.track(0).title != "Song 1")
      st.SkipWithError("the folder did not come in in album order");
  }
}
BENCHMARK(BM_Folder999Files)->Unit(benchmark::kMillisecond);

}  // namespace
