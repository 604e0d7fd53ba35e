// The long-lived readers the admission routines reuse for every file; created with the
// main window's intake and freed with it.
#pragma once

#include "readers/wavfile.h"

namespace scorch {

struct ReaderSet {
  TWAVfile Wav;
};

}  // namespace scorch
