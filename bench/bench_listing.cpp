// The command-line listing (--list) of 999 files of the common formats, as today's encoders
// write them (one file of each made by the real encoder, copied under 999 names), and of
// 99 of them, each taken in in full: the readers, the tags, the decoder check and the
// listing's own start (its settings). The list takes 101 tracks; the rest of the 999 are
// named as not added because the list is full.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/core/listing.h"
#include "bench/benchsupport.h"

namespace {

namespace fs = std::filesystem;

// One file of each common format, 20 s of a tone; a folder of `count` copies, the formats
// taking turns.
std::vector<std::string> makeFiles(const fs::path& dir, int count) {
  fs::create_directories(dir);
  const std::string wav = (dir / "source.wav").string();
  std::vector<std::string> sources;
  if (!scorch::bench::runQuiet(
          {"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "20", "sine", "440"}))
    return {};
  const auto encoded = [&](const std::string& ext, std::vector<std::string> argv) {
    const std::string out = (dir / ("source." + ext)).string();
    for (std::string& word : argv) {
      if (word == "IN") word = wav;
      if (word == "OUT") word = out;
    }
    if (scorch::bench::runQuiet(argv)) sources.push_back(out);
  };
  sources.push_back(wav);
  encoded("mp3", {"lame", "--quiet", "IN", "OUT"});
  encoded("flac", {"flac", "-s", "-f", "-o", "OUT", "IN"});
  encoded("ogg", {"oggenc", "-Q", "-o", "OUT", "IN"});
  encoded("wv", {"wavpack", "-q", "-y", "IN", "-o", "OUT"});
  encoded("mpc", {"mpcenc", "--silent", "--overwrite", "IN", "OUT"});
  encoded("m4a", {"ffmpeg", "-v", "quiet", "-y", "-i", "IN", "-c:a", "aac", "OUT"});
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    const fs::path from = sources[static_cast<std::size_t>(i) % sources.size()];
    const fs::path to = dir / ("File " + std::to_string(1000 + i) + from.extension().string());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    paths.push_back(to.string());
  }
  return paths;
}

void listing(benchmark::State& st, int count) {
  const fs::path dir = fs::temp_directory_path() / ("scorch-bench-listing-" + std::to_string(count));
  const fs::path home = dir / "home";
  fs::remove_all(dir);
  fs::create_directories(home);
  ::setenv("SCORCH_HOME", home.c_str(), 1);
  const std::vector<std::string> paths = makeFiles(dir / "files", count);
  if (paths.empty()) {
    st.SkipWithError("the encoders could not make the files");
    return;
  }
  for (auto _ : st) {
    std::ostringstream out, errors;
    const int status = scorch::runListing(paths, out, errors);
    if (status != 0) st.SkipWithError("nothing was listed");
  }
  st.SetItemsProcessed(st.iterations() * count);
  ::unsetenv("SCORCH_HOME");
  fs::remove_all(dir);
}

void BM_List999Files(benchmark::State& st) { listing(st, 999); }
void BM_List99Files(benchmark::State& st) { listing(st, 99); }
BENCHMARK(BM_List999Files)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_List99Files)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
