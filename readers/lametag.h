// Reader of the LAME block in the first frame of an MP3 (after its "Xing" or "Info"
// header): the encoder version and the encoder delay and padding in samples. It assumes
// the first frame starts right after the ID3v2 tags (or at the start of the file) and
// makes no frame search.
#pragma once

#include <cstdint>
#include <string>

#include "readers/bytesource.h"

namespace scorch {

class LameTag final {
 public:
  // Empty: no LAME block.
  LameTag() = default;
  // Reads the file at once; a file that cannot be opened throws FileError.
  explicit LameTag(const std::string& path);
  // Reads from a source already open (the admission shares one with the other readers)
  // or from bytes at hand (tests, fuzzing).
  explicit LameTag(ByteSource& source);

  // As the constructors, for a reader kept between files: the values are replaced.
  void load(const std::string& path);
  void load(ByteSource& source);
  void clear() { *this = LameTag(); }

  // At most five characters ("3.100", "3.99r"); "" when no LAME block was found.
  const std::string& encoderVersion() const { return encoderVersion_; }
  // Samples added before the audio by the encoder, and after it to fill the last frame
  // (12 bits each); 0 when no LAME block was found.
  std::uint16_t encoderDelay() const { return encoderDelay_; }
  std::uint16_t encoderPadding() const { return encoderPadding_; }

 private:
  void read(ByteSource& source);

  std::string encoderVersion_;
  std::uint16_t encoderDelay_ = 0;
  std::uint16_t encoderPadding_ = 0;
};

}  // namespace scorch
