#include "disc/model/frames.h"

#include <gtest/gtest.h>

#include "disc/model/timetext.h"

namespace scorch {
namespace {

TEST(Frames, TextAndArithmeticAgreeWithTheTimeTexts) {
  const Frames index00 = Frames::fromText("03:58:10");
  const Frames next = Frames::fromText("07:12:00");
  EXPECT_EQ(index00.count(), 17860);
  EXPECT_EQ((next - index00).text(), "03:13:65");
  EXPECT_EQ((Frames::fromText("04:00:10") - index00).text(), "00:02:00");
  EXPECT_EQ(Frames::fromSeconds(252).text(), "04:12:00");
  EXPECT_EQ(Frames(374).wholeSeconds(), 4);
  EXPECT_LT(Frames(1), Frames(2));
  EXPECT_THROW(Frames::fromText("0x:00:00"), ConversionError);
}

}  // namespace
}  // namespace scorch
