// Header reading of realistic FLAC, Ogg Vorbis and Opus files (five minutes of a tone,
// tagged): time per file and how many bytes of the file each load reads. ffmpeg's Ogg
// Vorbis has pages of a second, so its last page begins further from the end.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

#include "readers/bytesource.h"
#include "readers/flacfile.h"
#include "readers/oggvorbisfile.h"
#include "readers/opusfile.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

bool runTool(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Files {
  std::string flac;
  std::string ogg;
  std::string ffmpegOgg;
  std::string opus;
  bool ok = false;
};

// Made once per run in a temporary folder: a five-minute stereo tone encoded by flac (with
// its default seek table and padding), by oggenc, by ffmpeg's Vorbis encoder and by
// opusenc, each with title, artist and album.
const Files& files() {
  static const Files made = [] {
    Files f;
    const fs::path dir = fs::temp_directory_path() / "scorch-bench-flacogg";
    fs::create_directories(dir);
    const std::string wav = (dir / "tone.wav").string();
    f.flac = (dir / "tone.flac").string();
    f.ogg = (dir / "tone.ogg").string();
    f.ffmpegOgg = (dir / "tone-ffmpeg.ogg").string();
    f.opus = (dir / "tone.opus").string();
    if (!fs::exists(f.flac) || !fs::exists(f.ogg) || !fs::exists(f.ffmpegOgg) || !fs::exists(f.opus)) {
      f.ok =
          runTool({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "300", "sine", "440-880"}) &&
          runTool({"flac", "-s", "-f", "-T", "TITLE=Five Minutes", "-T", "ARTIST=Bench", "-T", "ALBUM=Tones", "-o",
                   f.flac, wav}) &&
          runTool({"oggenc", "-Q", "-t", "Five Minutes", "-a", "Bench", "-l", "Tones", "-o", f.ogg, wav}) &&
          runTool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", wav, "-c:a", "libvorbis", "-q:a", "6", "-metadata",
                   "title=Five Minutes", "-metadata", "artist=Bench", "-metadata", "album=Tones", f.ffmpegOgg}) &&
          runTool(
              {"opusenc", "--quiet", "--title", "Five Minutes", "--artist", "Bench", "--album", "Tones", wav, f.opus});
      fs::remove(wav);
    } else {
      f.ok = true;
    }
    return f;
  }();
  return made;
}

// Readers that load from a source only.
template <typename Reader>
bool loadPath(Reader& reader, const std::string& path) {
  if constexpr (requires { reader.load(path); }) {
    return reader.load(path);
  } else {
    const auto source = scorch::FileSource::open(path);
    return source && reader.load(*source);
  }
}

template <typename Reader>
void loadHeaders(benchmark::State& st, const std::string& path) {
  if (!files().ok) {
    st.SkipWithError("could not make the files with sox, flac, oggenc, ffmpeg and opusenc");
    return;
  }
  Reader reader;
  std::uint64_t bytes = 0;
  for (auto _ : st) {
    const std::uint64_t before = scorch::fileBytesReadInThread();
    const bool loaded = loadPath(reader, path);
    bytes += scorch::fileBytesReadInThread() - before;
    if (!loaded || !reader.isValid() || reader.lengthSeconds() < 299.9 || reader.lengthSeconds() > 300.1)
      st.SkipWithError("the file did not load as five minutes");
    benchmark::DoNotOptimize(reader);
  }
  st.counters["bytes_read_per_file"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(st.iterations() ? st.iterations() : 1));
  st.counters["file_bytes"] = benchmark::Counter(static_cast<double>(fs::file_size(path)));
}

void BM_FlacHeader(benchmark::State& st) { loadHeaders<scorch::FlacFile>(st, files().flac); }
void BM_OggVorbisHeader(benchmark::State& st) { loadHeaders<scorch::OggVorbisFile>(st, files().ogg); }
void BM_OggVorbisFfmpegHeader(benchmark::State& st) { loadHeaders<scorch::OggVorbisFile>(st, files().ffmpegOgg); }
void BM_OpusHeader(benchmark::State& st) { loadHeaders<scorch::OpusFile>(st, files().opus); }

BENCHMARK(BM_FlacHeader)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OggVorbisHeader)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OggVorbisFfmpegHeader)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpusHeader)->Unit(benchmark::kMicrosecond);

}  // namespace
