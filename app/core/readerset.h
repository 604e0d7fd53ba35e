// The long-lived readers the admission routines reuse for every file: each admission
// reloads the one it needs with the new path. Created with the main window's intake and
// freed with it.
#pragma once

#include "readers/aacfile.h"
#include "readers/apetag.h"
#include "readers/flacfile.h"
#include "readers/monkeyaudiofile.h"
#include "readers/mpegaudiofile.h"
#include "readers/musepackfile.h"
#include "readers/oggvorbisfile.h"
#include "readers/optimfrogfile.h"
#include "readers/wavfile.h"
#include "readers/wavpackfile.h"

namespace scorch {

struct ReaderSet {
  AacFile aac;
  ApeTag apeTag;  // Shorten files have no reader of their own, only their tag
  FlacFile flac;
  MonkeyAudioFile monkey;
  MpegAudioFile mpegAudio;
  MusepackFile musepack;
  OptimFrogFile optimFrog;
  OggVorbisFile oggVorbis;
  WavFile wav;
  WavPackFile wavPack;
};

}  // namespace scorch
