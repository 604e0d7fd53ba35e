// Feeds arbitrary bytes to the Musepack reader and asks for every value.
#include <cstddef>
#include <cstdint>

#include "readers/mpegplus.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  scorch::TMPEGplus mpc;
  mpc.Load(source);
  volatile double length = mpc.LengthSeconds();
  (void)length;
  volatile std::size_t n = mpc.ChannelModeText().size() + mpc.ProfileText().size() + mpc.EncoderText.size() +
                           mpc.IsValid() + mpc.StreamVersion + mpc.ChannelCount + mpc.ApeTag.Title.size();
  (void)n;
  return 0;
}
