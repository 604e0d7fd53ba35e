// The one interface over every audio reader, in the shape of a file, its audio properties
// and its tags: whatever the format, reading a file tells whether it was read, could not be
// opened or was not understood, how long it plays, its channels, rate and sample size, and
// the tags the list takes titles from. Each format's row in the table of file types
// (readers/formats.h) names its reader; the reader classes stay as they are underneath.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "readers/bytesource.h"
#include "readers/replaygaintags.h"

namespace scorch {

// The settings keys of the decoder templates: which program turns a file into WAV.
enum class Decoder { Aac, Ape, Flac, Mp3, Mpc, Ofr, Ogg, Shn, Wv, Opus, Alac, Other };

enum class ReadOutcome {
  Read,           // the reader understood the file
  CannotOpen,     // missing, no permission, a folder, a pipe or device
  NotUnderstood,  // opened, but not a usable file of the format
};

// Why a file that opened is not usable audio of its format (for ReadOutcome::NotUnderstood).
enum class Unusable {
  Damaged,       // not the format, or a header that contradicts itself
  TooShort,      // ends before its header does, or holds less audio than a frame
  NotStereo,     // more channels than the list takes, where the reader stops at that
  DsdAudio,      // 1-bit DSD audio, which does not decode to CD audio
  NoAudioTrack,  // a container (MP4) whose tracks hold no sound
  // Audio compressed in a form no reader or decoder here takes (an AIFF-C compression type,
  // a Wave64 or RF64 format code other than PCM and floating point)
  UnknownCompression,
  OldMusepack,  // Musepack of stream version 4 to 6, which no decoder at hand decodes
  NoLibrary,    // the library that reads the format (FFmpeg's) is not installed
};

struct AudioProperties {
  // The playing time as the reader works it out, and the whole seconds the list counts for
  // it: rounded, a half up (MP4: truncated, as its admission always counted it).
  double seconds = 0.0;
  std::int32_t listSeconds = 0;
  // Samples per channel, where the header holds them exactly.
  std::optional<std::uint64_t> samples{};
  // Where the reader does not look (MP4, Shorten), nullopt.
  std::optional<unsigned> channels{};
  // Hz as the audio decodes; 0 when unknown. An MP4 file's rate comes from its sound
  // track's sample description (HE-AAC: the rate its SBR part doubles to), else from the
  // track's media time scale.
  std::uint32_t sampleRate = 0;
  unsigned bitsPerSample = 0;  // 0 where the format does not say
  // The file's codec is lossless and `samples` counts exactly what it decodes to, where its
  // format alone does not say so (ALAC in MP4, the lossless formats FFmpeg reads).
  bool lossless = false;
};

// Title, artist and album of one tag, the album's artist, and where the track lies on its
// album. Texts are UTF-8; a number is 0 when the tag does not give it.
struct TagFields {
  std::string title{};
  std::string artist{};
  std::string album{};
  std::string albumArtist{};
  int trackNumber = 0;
  int discNumber = 0;
};

// What the decoding stage needs to cut an MP3's decoded file to the encoded samples.
struct EncoderTrim {
  std::int32_t delay = 0;
  std::int32_t padding = 0;
  std::int32_t streamSamples = 0;
};

// The sources of a track's names: the tags, and the file name split into artist and title
// ("NN - Artist - Title" or "Artist - Title").
enum class TagSource { Ape, Id3v2, Id3v1, Comments, FileName };

struct AudioTags {
  // Each present only when the file holds that tag.
  std::optional<TagFields> ape{};
  std::optional<TagFields> id3v2{};
  std::optional<TagFields> id3v1{};
  // Vorbis comments, the FLAC comment scan, MP4 metadata items: present whenever the file
  // was read (their fields may be empty); a WAV file's LIST INFO chunk, when it has one.
  std::optional<TagFields> comments{};
  // MP3 only, and only from a LAME block of encoder version 3.90 on.
  std::optional<EncoderTrim> trim{};
  // A cue sheet the file carries inside it (a FLAC CUESHEET block, a CUESHEET tag), as the
  // text of a cue sheet in UTF-8; nullopt when it carries none.
  std::optional<std::string> cueSheet{};
  // The ReplayGain values of the first of the file's tags that holds a gain (in the order
  // the format's tags name a track: an MP3's APE tag, which mp3gain keeps, before its ID3v2
  // tag), as gains for the audio the decoder gives.
  ReplayGainTags replayGain{};

  // The tag of a source; nullopt for FileName, which no file holds.
  const std::optional<TagFields>& of(TagSource source) const;
};

struct AudioInfo {
  ReadOutcome outcome = ReadOutcome::NotUnderstood;
  // Why, when the outcome is NotUnderstood.
  Unusable unusable = Unusable::Damaged;
  // Read, but a part the reader looks at after the header could not be read (an MP3
  // shorter than the block read at its end, a FLAC block chain that breaks off): the list
  // refuses such a file, a cue sheet still takes its length.
  bool partial = false;
  std::uint64_t fileSize = 0;
  AudioProperties properties;
  AudioTags tags;
  // The decoder this file needs when it is not its format row's own (ALAC in an MP4 file,
  // Opus or FLAC in an Ogg file, a WAV file holding compressed audio); nullopt: the row's.
  std::optional<Decoder> decoder{};
};

// The long-lived reader objects the format readers load into (readers/readerset.h).
struct ReaderSet;

// A format's reader: reads everything the list needs from one open source.
using AudioReader = AudioInfo (*)(ReaderSet& readers, ByteSource& source);

// Opens `path` (a regular file only) and reads it with `reader`; CannotOpen when it cannot
// be opened. Nothing is thrown for a file that cannot be opened, whatever the format.
AudioInfo readAudioFile(AudioReader reader, ReaderSet& readers, const std::string& path);

// Seconds rounded to whole seconds, a half up; 0 for nothing or less, and at most the
// largest 32-bit number.
std::int32_t roundedSeconds(double seconds);

// --- Which tag names a track -------------------------------------------------------------

// When a source decides the names (when it is present at all).
enum class Decides {
  Always,
  WhenTitled,         // only with a title; a comment block without one leaves it to the file name
  WhenNamingOrAlone,  // with a title or an artist, or when no later source of the order is there
                      // (an MP3's APE tag holding only ReplayGain items gives way to its ID3 tags)
};

// Where an empty title of the deciding source is taken from.
enum class Untitled {
  StaysEmpty,
  FileNameSplit,            // the split file name gives the title, and an empty artist too
  LaterTitlesThenFileName,  // the first title of a later source that is there, else the file name
};

struct TagRule {
  TagSource source;
  Decides decides = Decides::Always;
  Untitled untitled = Untitled::StaysEmpty;
};

// A track's names and what it offers the disc's Artist and Title fields ("" offers nothing).
struct TrackNames {
  std::string title{};
  std::string performer{};
  std::string discArtist{};
  std::string discTitle{};
};

// The first source of `order` that is there and decides gives title and performer (its
// artist) and offers its album artist (its artist when it names none) and album to the
// disc. When none decides, the file name
// (without its extension) is the title, the artist of the first source that is there
// performs, and nothing is offered.
TrackNames chooseTrackNames(std::span<const TagRule> order, const AudioTags& tags, std::string_view path);

}  // namespace scorch
