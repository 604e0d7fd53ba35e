// Bytes each admission read touches on files laid out as today's tools tag them: a 100 KB
// picture block before the FLAC comments, a long FLAC seek table, a 140 KB picture entry
// in an Ogg comment packet spread over many pages, an MP4 movie box at the end with a
// 100 KB cover item. The pictures are stepped over, so each costs a few KB at most.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/benchsupport.h"
#include "readers/bytesource.h"
#include "readers/flaccommentscan.h"
#include "readers/mp4file.h"
#include "readers/oggvorbisfile.h"

namespace {

std::string fixture(const char* name) { return std::string(SCORCH_FIXTURE_DIR) + "/admission/" + name; }

void flacScan(benchmark::State& st, const char* name) {
  const std::string path = fixture(name);
  scorch::FlacCommentScan scan;
  scorch::bench::measure(st, [&] { return scan.load(path) && !scan.title.empty(); });
}

void oggLoad(benchmark::State& st, const char* name) {
  const std::string path = fixture(name);
  scorch::OggVorbisFile ogg;
  scorch::bench::measure(st, [&] { return ogg.load(path) && !ogg.title.empty(); });
}

void mp4Scan(benchmark::State& st, const char* name) {
  const std::string path = fixture(name);
  scorch::Mp4File mp4;
  scorch::bench::measure(st, [&] { return mp4.load(path) && mp4.timeScale == 44100; });
}

BENCHMARK_CAPTURE(flacScan, plain, "tagged.flac")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(flacScan, picture_first_100k, "picture-first.flac")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(flacScan, seektable_5400, "long-seektable.flac")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(oggLoad, plain, "tagged.ogg")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(oggLoad, picture_first_140k, "picture-first.ogg")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(mp4Scan, movie_at_end, "tagged44.m4a")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(mp4Scan, movie_first, "faststart44.mp4")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(mp4Scan, movie_at_end_cover_100k, "cover44.m4a")->Unit(benchmark::kMicrosecond);

}  // namespace
