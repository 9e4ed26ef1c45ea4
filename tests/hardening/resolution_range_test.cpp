// Resolutions read from damaged files can be any number: setting one never overflows an int.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "imageio/params.h"

namespace tw::test {
namespace {

// Each case sets both resolutions and expects the dpi cut toward zero inside int's range, held at
// int's ends beyond it, and 0 for NaN; 2147483647.5 lies just above kMax and still gives kMax.
TEST(ResolutionRange, ValuesBeyondIntAreCutToItsEnds) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  const struct {
    double value;
    int dpi;
  } cases[] = {{300.7, 300},  {-72.9, -72},        {-5.45e9, kMin},  {5.45e9, kMax},
               {1e300, kMax}, {-1e300, kMin},      {INFINITY, kMax}, {-INFINITY, kMin},
               {NAN, 0},      {2147483647.5, kMax}};
  for (const auto& c : cases) {
    TIOParamsVals params;
    params.SetEXIF_XResolution(c.value);
    params.SetEXIF_YResolution(c.value);
    EXPECT_EQ(params.DpiX(), c.dpi) << c.value;
    EXPECT_EQ(params.DpiY(), c.dpi) << c.value;
    // NaN never equals itself, so only the other cases check that the stored double comes back
    // unchanged, not clamped.
    if (!std::isnan(c.value)) {
      EXPECT_EQ(params.EXIF_XResolution(), c.value);
    }
  }
}

}  // namespace
}  // namespace tw::test
