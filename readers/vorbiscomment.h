// Vorbis comments, as FLAC stores them in a block and Ogg Vorbis in its comment header: a
// vendor string and NAME=value entries. One reading for all of them: the fields the
// program takes (CommentFields), with one rule for names (letters a-z without regard to
// case), for several entries of one name (the first with a value counts) and for the text
// of a value (UTF-8 as the format prescribes; bytes that are not valid UTF-8 are read as
// Windows-1252, as every other 8-bit text, so an old tagger's Latin-1 "Café" stays "Café").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "readers/audioreader.h"
#include "readers/bytesource.h"
#include "readers/replaygaintags.h"

namespace scorch {

// The text of a comment value: UTF-8 when the bytes are valid UTF-8, else Windows-1252,
// without blanks and control characters at either end.
std::string commentText(std::string_view valueBytes);

// The fields the program takes from Vorbis comments, filled entry by entry.
class CommentFields {
 public:
  // Most bytes of one entry that are read; no field holds more.
  static constexpr std::size_t kMaxEntryBytes = 64 * 1024;

  // Whether the entry name (before its "=") is one of the fields: an entry of another
  // name may be stepped over unread (pictures, lyrics).
  static bool takes(std::string_view name);
  // Takes an entry NAME=value: its value fills the field of that name unless an earlier
  // entry did. The name is compared without regard to the case of a-z and to blanks and
  // control characters around it; an entry without "=" or whose value is empty fills
  // nothing.
  void take(std::string_view entry);

  // Title, artist (ARTIST, else PERFORMER), album, album artist (ALBUMARTIST, else
  // ALBUM ARTIST), track and disc numbers (the number before a "/", 0 without one).
  TagFields tagFields() const;

  std::string title;
  std::string artist;
  std::string performer;
  std::string album;
  std::string albumArtist;        // ALBUMARTIST
  std::string albumArtistSpaced;  // ALBUM ARTIST
  std::string trackNumber;        // as text, "3/12"
  std::string discNumber;
  std::string date;
  std::string genre;
  std::string comment;
  std::string description;
  // REPLAYGAIN_* and R128_* (an Opus stream's).
  ReplayGainItems replayGain;
};

// A comment block as FLAC stores it, with look-up of a field's value by its name.
class VorbisComment final {
 public:
  // Most bytes of a comment block that are read; entries past them are left out.
  static constexpr std::size_t kMaxBlockBytes = 16 * 1024;
  // An entry longer than this whose name is not one of the CommentFields is stepped over
  // without being read or kept (a picture, lyrics).
  static constexpr std::size_t kStepOverBytes = 1024;

  VorbisComment() = default;

  void clear() { *this = VorbisComment(); }

  // Reads a comment block starting at `offset`: vendor length and vendor, entry count, then
  // each entry's length and bytes (all lengths 32-bit little-endian). At most `maxBytes`
  // are read; entries that would need more are left out without an error. False when the
  // block is cut short by the end of the source, or a length or the entry count cannot fit
  // in the rest of it (what was read before stays).
  bool read(ByteSource& source, std::uint64_t offset, std::size_t maxBytes = kMaxBlockBytes);
  // A whole source holding one comment block.
  bool load(ByteSource& source) { return read(source, 0); }

  // The text (commentText) of the first entry whose name matches `name` (letters a-z
  // compared without regard to case) and whose value is not empty; "" when none is.
  std::string valueOf(std::string_view name) const;
  // Index of the first entry whose name (the part before the first "=", "" without one)
  // matches; -1 when none does.
  std::int32_t indexOf(std::string_view name) const;
  // The text (commentText) of the part of entry `index` after the first "=" (the whole
  // entry without one). "" for an index out of range.
  std::string valueAt(std::int32_t index) const;
  // The fields of the entries, in their order.
  CommentFields fields() const;

  std::string vendor;
  // The entry count the block declares.
  std::uint32_t commentCount = 0;
  // The entries read, NAME=value, as stored (long entries of names that are no field are
  // stepped over and not among them).
  std::vector<std::string> entries;
};

}  // namespace scorch
