// SPDX-License-Identifier: GPL-2.0-or-later
// The ReplayGain values taggers store in a file: REPLAYGAIN_TRACK_GAIN, _TRACK_PEAK,
// _ALBUM_GAIN and _ALBUM_PEAK (Vorbis comments, APE items, ID3v2 TXXX frames, MP4 freeform
// "----:com.apple.iTunes:replaygain_*" items), and Opus's R128_TRACK_GAIN and
// R128_ALBUM_GAIN. mp3gain's own MP3GAIN_MINMAX, MP3GAIN_ALBUM_MINMAX and MP3GAIN_UNDO
// items hold no gains; mp3gain keeps the REPLAYGAIN_* items beside them up to date with the
// gain it applied to the frames, so they describe the file as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scorch {

// Gains in dB to bring the decoded audio to the ReplayGain reference, and peaks as
// fractions of full scale; each empty when the tags do not give it.
struct ReplayGainTags {
  std::optional<double> trackGainDb;
  std::optional<double> trackPeak;
  std::optional<double> albumGainDb;
  std::optional<double> albumPeak;

  bool any() const { return trackGainDb || albumGainDb; }
  bool operator==(const ReplayGainTags&) const = default;
};

// Gains and peaks a tag may hold; a value outside is taken for damage and left out.
inline constexpr double kMostTaggedGainDb = 100.0;
inline constexpr double kHighestTaggedPeak = 100.0;

// "-7.89 dB", "+1.5 dB", "3.2", "-7.89 LU" (a comma for the point too): the gain; nothing
// for any other text.
std::optional<double> parseTaggedGain(std::string_view text);
// "0.987654": the peak; nothing for a text that is no number from 0 to 100.
std::optional<double> parseTaggedPeak(std::string_view text);
// An R128 gain: a whole number of 1/256 dB (Q7.8) relative to -23 LUFS; given as the
// ReplayGain gain it amounts to (relative to -18 LUFS): value / 256 + 5 dB.
std::optional<double> parseR128Gain(std::string_view text);

// The ReplayGain items of one tag, taken item by item by their names (letters compared
// without regard to case, blanks around the name ignored); the first readable value of a
// name counts.
class ReplayGainItems {
 public:
  // Whether the name is one of the items.
  static bool takes(std::string_view name);
  void take(std::string_view name, std::string_view value);

  // The gains as they apply to the decoded audio.
  ReplayGainTags tags() const;
  // An Opus stream's: its R128 gains where it has them, else its REPLAYGAIN_* items. The
  // R128 gains count from the audio the decoder gives, which has the header's output gain
  // applied already (opusdec and FFmpeg both apply it), so that gain adds nothing here.
  ReplayGainTags opusTags() const;

 private:
  ReplayGainTags replayGain_;
  std::optional<double> r128TrackGainDb_;
  std::optional<double> r128AlbumGainDb_;
};

}  // namespace scorch
