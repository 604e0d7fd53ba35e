// The long-lived reader objects: created once (with the main window's intake) and reused
// for every file; each read reloads the ones its format needs. What a reader holds after a
// read is that of the file it read last.
#pragma once

#include "readers/aacfile.h"
#include "readers/aifffile.h"
#include "readers/apetag.h"
#include "readers/ffmpegfile.h"
#include "readers/flaccommentscan.h"
#include "readers/flacfile.h"
#include "readers/lametag.h"
#include "readers/monkeyaudiofile.h"
#include "readers/mp4file.h"
#include "readers/mpegaudiofile.h"
#include "readers/musepackfile.h"
#include "readers/oggflacfile.h"
#include "readers/oggvorbisfile.h"
#include "readers/optimfrogfile.h"
#include "readers/opusfile.h"
#include "readers/shortenfile.h"
#include "readers/wave64file.h"
#include "readers/wavfile.h"
#include "readers/wavpackfile.h"

namespace scorch {

struct ReaderSet {
  AacFile aac;
  AiffFile aiff;
  ApeTag apeTag;
  FfmpegFile ffmpeg;
  FlacFile flac;
  FlacCommentScan flacComments;
  LameTag lame;
  MonkeyAudioFile monkey;
  Mp4File mp4;
  MpegAudioFile mpegAudio;
  MusepackFile musepack;
  OptimFrogFile optimFrog;
  OggFlacFile oggFlac;
  OggVorbisFile oggVorbis;
  OpusFile opus;
  ShortenFile shorten;
  WavFile wav;
  Wave64File wave64;
  WavPackFile wavPack;
};

}  // namespace scorch
