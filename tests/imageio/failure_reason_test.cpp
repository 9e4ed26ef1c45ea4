// Every refused file names the check that refused it: a damage test that sees the right
// reason cannot pass because some other check fired first.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "imageio/failure.h"
#include "platform/file_stamp.h"
#include "platform/utf.h"
#include "plugin/failure_log.h"
#include "plugin/icc_info.h"
#include "plugin/image_probe.h"
#include "support/temp_dir.h"
#include "support/tiff_builder.h"

namespace tw::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds a PSD header whose version and channel count vary while the other fields stay fixed.
Bytes PsdHeader(uint16_t version, uint16_t channels) {
  Bytes b = {'8', 'B', 'P', 'S', 0, static_cast<uint8_t>(version), 0, 0, 0, 0, 0, 0, 0,
             static_cast<uint8_t>(channels), 0, 0, 0, 4, 0, 0, 0, 4, 0, 8, 0, 3};
  return b;
}

// Builds a one-strip 4 x 4 TIFF of 8-bit gray (one sample, photometric 1) with the given
// compression code and strip bytes.
Bytes GrayTiff(uint32_t compression, std::vector<uint8_t> strip) {
  TTiffIfd ifd;
  ifd.Long(256, 4).Long(257, 4).Short(258, 8).Short(259, compression).Short(262, 1)
      .Short(277, 1).Long(278, 4).Strips({std::move(strip)});
  return TTiffBuilder().Add(ifd).Build();
}

// Keeps only the first length bytes, so the file ends early.
Bytes Cut(Bytes bytes, size_t length) {
  bytes.resize(length);
  return bytes;
}

// One file, the reason it must be refused with and the exact detail text.
struct TCase {
  const char* name;
  Bytes bytes;
  TFailure reason;
  const char* detail;
};

void Write(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The parameters road is ReadImageInfo; each file must fail with its named reason, so a case
// cannot pass through some other check.
TEST(FailureReason, ParametersRoadNamesTheCheckThatRefused) {
  TTempDir dir("failure_reason");
  const std::vector<TCase> cases = {
      {"text.jpg", {'h', 'e', 'l', 'l', 'o'}, TFailure::fNotAPicture,
       "not a JPEG, TIFF or PSD file"},
      // Detection already refuses a PSD header the reader could not read.
      {"big.psd", PsdHeader(2, 3), TFailure::fNotAPicture, "not a JPEG, TIFF or PSD file"},
      {"cut.psd", Cut(PsdHeader(1, 3), 12), TFailure::fNotAPicture,
       "not a JPEG, TIFF or PSD file"},
  };
  for (const TCase& c : cases) {
    const std::string path = dir.Path(c.name);
    Write(path, c.bytes);
    TICCInfo info;
    TFailureStatus why;
    EXPECT_FALSE(ReadImageInfo(Utf8ToUtf16(path), ReadFileStamp(Utf8ToUtf16(path)), info, &why)) << c.name;
    EXPECT_EQ(why.Reason(), c.reason) << c.name << ": " << why.Text();
    EXPECT_EQ(why.Detail(), c.detail) << c.name;
  }
  TICCInfo info;
  TFailureStatus missing;
  const std::string gone = dir.Path("gone.jpg");
  // A file that was never written fails before any format check, with the file-level text.
  EXPECT_FALSE(ReadImageInfo(Utf8ToUtf16(gone), ReadFileStamp(Utf8ToUtf16(gone)), info, &missing));
  EXPECT_EQ(missing.Text(), "file unreadable: file: not found");
}

// These files pass ReadImageInfo, so the refusal must come from ReadDominantColor's pixel reading.
TEST(FailureReason, ColourRoadNamesTheCheckThatRefused) {
  TTempDir dir("failure_reason_colour");
  // The first file keeps a full 16-byte strip for its 4 x 4 8-bit pixels, so only compression code
  // 34676 can refuse it; the second gives 2 bytes for those 16.
  const std::vector<TCase> cases = {
      {"zstd.tif", GrayTiff(34676, Bytes(16, 0)), TFailure::fUnsupported,
       "TIFF: compression 34676 is not read"},
      {"starved.tif", GrayTiff(1, Bytes(2, 0)), TFailure::fTooLarge,
       "TIFF: the strip data cannot justify the picture"},
  };
  for (const TCase& c : cases) {
    const std::string path = dir.Path(c.name);
    Write(path, c.bytes);
    TICCInfo info;
    TFailureStatus paramsWhy;
    ASSERT_TRUE(ReadImageInfo(Utf8ToUtf16(path), ReadFileStamp(Utf8ToUtf16(path)), info, &paramsWhy))
        << c.name << ": " << paramsWhy.Text();
    TFailureStatus why;
    double percent = 0;
    TRGB color{};
    EXPECT_FALSE(ReadDominantColor(Utf8ToUtf16(path), percent, color, nullptr, &why)) << c.name;
    EXPECT_EQ(why.Reason(), c.reason) << c.name << ": " << why.Text();
    EXPECT_EQ(why.Detail(), c.detail) << c.name;
  }
}

TEST(FailureReason, TheFirstReasonStands) {
  TFailureStatus status;
  status.Set(TFailure::fDamaged, "JPEG: data ends inside scan 3");
  // The later Set is ignored: Text keeps the first reason and its detail.
  status.Set(TFailure::fOutOfMemory, "later");
  EXPECT_EQ(status.Text(), "damaged: JPEG: data ends inside scan 3");
  status.Clear();
  EXPECT_FALSE(status.Failed());
  // FileFailureDetail prefixes "file: " and lowercases the first letter of the system text.
  EXPECT_EQ(FileFailureDetail("Permission denied"), "file: permission denied");
}

TEST(FailureReason, LogLineCarriesTimePathAndReason) {
  TFailureStatus why;
  why.Set(TFailure::fUnsupported, "TIFF: compression 34676 is not read");
  // 86400 s is one day and 3661 s is 1 h 1 min 1 s after the epoch; time, path and reason are
  // tab-separated.
  EXPECT_EQ(FailureLogLine(86400 + 3661, u"/p/a.tif", why),
            "1970-01-02T01:01:01Z\t/p/a.tif\tunsupported: TIFF: compression 34676 is not read");
}

}  // namespace
}  // namespace tw::test
