// The long-lived readers the admission routines reuse for every file: each admission
// reloads the one it needs with the new path. Created with the main window's intake and
// freed with it.
#pragma once

#include "readers/aacfile.h"
#include "readers/apetag.h"
#include "readers/flacfile.h"
#include "readers/id3v1.h"
#include "readers/id3v2.h"
#include "readers/monkey.h"
#include "readers/mpegaudio.h"
#include "readers/mpegplus.h"
#include "readers/oggvorbis.h"
#include "readers/optimfrog.h"
#include "readers/wavfile.h"
#include "readers/wavpackfile.h"

namespace scorch {

struct ReaderSet {
  TAACfile Aac;
  TAPEtag ApeTag;
  TFLACfile Flac;
  TID3v1 Id3v1;
  TID3v2 Id3v2;
  TMonkey Monkey;
  TMPEGaudio MpegAudio;
  TMPEGplus MpegPlus;
  TOptimFrog OptimFrog;
  TOggVorbis OggVorbis;
  TWAVfile Wav;
  TWAVPackfile WavPack;
};

}  // namespace scorch
