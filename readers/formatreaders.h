// The reader of each audio format behind the one interface (readers/audioreader.h): each
// loads the reader classes of its format from one open source and tells what they found in
// the interface's terms. The table of file types (readers/formats.h) names them.
#pragma once

#include "readers/audioreader.h"
#include "readers/readerset.h"

namespace scorch {

AudioInfo readAac(ReaderSet& readers, ByteSource& source);
// AIFF and AIFF-C; compressed kinds need Decoder::Other.
AudioInfo readAiff(ReaderSet& readers, ByteSource& source);
AudioInfo readFlac(ReaderSet& readers, ByteSource& source);
AudioInfo readMonkeysAudio(ReaderSet& readers, ByteSource& source);
AudioInfo readMp4(ReaderSet& readers, ByteSource& source);
AudioInfo readMpeg(ReaderSet& readers, ByteSource& source);
AudioInfo readMusepack(ReaderSet& readers, ByteSource& source);
// Any Ogg file: Vorbis, or Opus or FLAC inside (which then need Decoder::Opus or ::Flac).
AudioInfo readOggVorbis(ReaderSet& readers, ByteSource& source);
// Ogg Opus (an .opus file).
AudioInfo readOpus(ReaderSet& readers, ByteSource& source);
AudioInfo readOptimFrog(ReaderSet& readers, ByteSource& source);
// The formats FFmpeg's libavformat reads (the Other row).
AudioInfo readOther(ReaderSet& readers, ByteSource& source);
AudioInfo readShorten(ReaderSet& readers, ByteSource& source);
// RIFF WAVE, and the 64-bit RF64 and BW64 forms.
AudioInfo readWav(ReaderSet& readers, ByteSource& source);
AudioInfo readWave64(ReaderSet& readers, ByteSource& source);
AudioInfo readWavPack(ReaderSet& readers, ByteSource& source);

}  // namespace scorch
