// Helpers shared by the tests: scratch folders, byte-built files, and fixtures made by real
// encoders.
#pragma once

#include <optional>

#include "disc/model/frames.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace scorch::test {

// mm:ss:ff of a time that a cue sheet gave, empty for a track without one.
inline std::string timeText(const std::optional<Frames>& time) { return time ? time->text() : std::string(); }

// A fresh folder under the build tree, removed when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string file(const std::string& name) const;

 private:
  std::string path_;
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
// The first line of a text file ("" when there is none), e.g. a process id a script wrote.
std::string firstLine(const std::string& path);
// Whether the process with this id (as text) still runs; a zombie waiting for its parent
// does not.
bool processRuns(const std::string& pidText);

// A canonical 44-byte WAV header (plus `dataBytes` zero bytes of audio when `withData`).
std::string wavHeader(std::uint16_t channels, std::uint32_t sampleRate, std::uint16_t bits, std::uint32_t dataSize,
                      std::uint16_t formatTag = 1);

// Writes a WAV file of silence with that header, as a sparse file: long lists of long
// tracks cost no disk space.
void writeSilentWav(const std::string& path, std::uint16_t channels, std::uint32_t dataSize);

// Runs a command (argv form, no shell); returns its exit code. Output goes to `output`
// when given.
int run(const std::vector<std::string>& argv, std::string* output = nullptr);

// The same with standard output and standard error kept apart.
int runSplit(const std::vector<std::string>& argv, std::string* out, std::string* err);

// Makes a WAV file of `seconds` of a sine tone with sox.
void makeWavWithSox(const std::string& path, double seconds, int channels = 2, int rate = 44100);

// Makes a FLAC file of `samples` samples of 44.1 kHz 16-bit stereo silence with the real
// flac encoder, with Vorbis comments such as "TITLE=Song".
void makeSilentFlac(const std::string& path, std::int64_t samples, const std::vector<std::string>& comments = {});

// Runs `body` as an unprivileged user when the tests run as root (root may write into any
// folder, so a read-only folder would not stop it). Returns what `body` returned.
bool runUnprivileged(const std::function<bool()>& body);

// The sample frames ffmpeg decodes from an audio file, at the file's own rate; -1 when it
// cannot decode it.
std::int64_t ffmpegFrames(const std::string& path);

// Path of a committed fixture under tests/fixtures.
std::string fixture(const std::string& name);

void le16(std::string& out, std::uint16_t v);
void le32(std::string& out, std::uint32_t v);

}  // namespace scorch::test
