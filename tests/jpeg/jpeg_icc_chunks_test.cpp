// Gathering of ICC_PROFILE chunks from APP2 segments, through the reader's parameters road.
#include <gtest/gtest.h>
#include <lcms2.h>

#include "icc/img_icc.h"
#include "jpeg/jpeg_test_support.h"

namespace tw::test {
namespace {

using namespace std::string_literals;

// APP2 is the marker that carries ICC_PROFILE chunks.
constexpr uint8_t kApp2 = 0xE2;

// Chunk layout: "ICC_PROFILE", a zero terminator, the sequence number and the chunk count as
// single bytes, then the data. Values above 255 wrap in the casts.
TBytes IccChunk(int sequence, int count, const TBytes& data) {
  TBytes payload = Text("ICC_PROFILE");
  payload.push_back(0);
  payload.push_back(static_cast<uint8_t>(sequence));
  payload.push_back(static_cast<uint8_t>(count));
  payload.insert(payload.end(), data.begin(), data.end());
  return Segment(kApp2, payload);
}

// A real profile (lcms's sRGB), so the assembled bytes can be checked for validity too.
TBytes SRGBProfileBytes() {
  cmsHPROFILE profile = cmsCreate_sRGBProfile();
  cmsSetProfileVersion(profile, 2.1);  // version 2 texts carry a description
  cmsUInt32Number size = 0;
  // The first call, with a null buffer, only stores the needed size. The second call writes into a
  // buffer of exactly that size.
  cmsSaveProfileToMem(profile, nullptr, &size);
  TBytes bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

// Parameters-only read into the caller's record, which the test inspects afterwards.
void ReadParams(const TBytes& jpeg, TJpegRead& read) {
  TJpegReadOptions options;
  options.ParamsOnly = true;
  RunJpegRead(read, jpeg, options);
}

// Returns an empty vector when there is no profile object, so one equality checks both absence and
// content.
TBytes ProfileOf(TJpegRead& read) {
  if (!read.params.HasInputICCProfileObject()) return {};
  const auto raw = read.params.InputICCProfile().RawBytes();
  return TBytes(raw.begin(), raw.end());
}

TEST(JpegICCChunks, AssemblesAValidProfileInIndexOrder) {
  const TBytes profile = SRGBProfileBytes();
  // For an odd profile size, the second chunk gets the extra byte.
  const size_t half = profile.size() / 2;
  const TBytes first(profile.begin(), profile.begin() + static_cast<long>(half));
  const TBytes second(profile.begin() + static_cast<long>(half), profile.end());
  const TBytes base = JpegFixture("ycc_64.jpg");

  for (const bool reversed : {false, true}) {
    // Both orders must give the same bytes, which shows that chunks are ordered by sequence
    // number, not by position in the file.
    const std::vector<TBytes> segments =
        reversed ? std::vector<TBytes>{IccChunk(2, 2, second), IccChunk(1, 2, first)}
                 : std::vector<TBytes>{IccChunk(1, 2, first), IccChunk(2, 2, second)};
    TJpegRead read;
    ReadParams(InsertAfterSoi(base, segments), read);
    SCOPED_TRACE(reversed ? "chunks 2, 1" : "chunks 1, 2");
    EXPECT_FALSE(read.aborted);
    EXPECT_EQ(ProfileOf(read), profile);
    EXPECT_TRUE(read.params.InputICCProfile().IsValid());
    // A non-empty description shows the joined bytes parse as a profile, not merely that they were
    // concatenated.
    EXPECT_FALSE(read.params.InputICCProfile().Description().empty());
    // The width shows the inserted APP2 segments left the frame header readable.
    EXPECT_EQ(read.params.Width(), 64);
  }
}

TEST(JpegICCChunks, ChunkRules) {
  const TBytes a = Text("AAAA"), b = Text("BB"), c = Text("C");
  // An APP2 whose identifier is not ICC_PROFILE. The s suffix keeps its zero bytes.
  const TBytes flashPix = Segment(kApp2, Text("FPXR\0\0\x01\x02zzzz"s));
  const TBytes shortChunk = Segment(kApp2, Text("ICC_PROFILE\0\x01"s));  // no chunk count
  // An 'X' stands where the zero terminator belongs, so the identifier check fails.
  const TBytes noZero = Segment(kApp2, Text("ICC_PROFILEX\x01\x01zzzz"));
  struct TCase {
    const char* label;
    std::vector<TBytes> segments;
    TBytes expected;  // empty: no profile object at all
  };
  // Traces: chunk 0 is placed after chunk 1, giving "AAAA" then "BB". With chunk 2 of 3 absent,
  // chunks 1 and 3 join as "AAAAC". A lone empty chunk yields no profile object.
  const TCase cases[] = {
      {"first of two only", {IccChunk(1, 2, a)}, a},
      {"same number twice: the later wins", {IccChunk(1, 2, a), IccChunk(1, 2, b)}, b},
      {"FlashPix APP2 ignored", {flashPix, IccChunk(1, 1, c)}, c},
      {"short and unterminated APP2 dropped", {shortChunk, noZero, IccChunk(1, 1, c)}, c},
      {"sequence 0 lands last", {IccChunk(0, 3, b), IccChunk(1, 3, a)}, Text("AAAABB")},
      {"missing middle chunk", {IccChunk(3, 3, c), IccChunk(1, 3, a)}, Text("AAAAC")},
      {"scan stops at the declared count", {IccChunk(1, 1, a), IccChunk(2, 2, b)}, a},
      {"empty chunks give no profile", {IccChunk(1, 1, {})}, {}},
      {"no APP2 at all", {}, {}},
  };
  const TBytes base = JpegFixture("ycc_64.jpg");
  for (const TCase& c2 : cases) {
    TJpegRead read;
    ReadParams(InsertAfterSoi(base, c2.segments), read);
    SCOPED_TRACE(c2.label);
    EXPECT_FALSE(read.aborted);
    // A profile object exists exactly when the expected bytes are non-empty.
    EXPECT_EQ(read.params.HasInputICCProfileObject(), !c2.expected.empty());
    EXPECT_EQ(ProfileOf(read), c2.expected);
  }
}

TEST(JpegICCChunks, ChunkAfterTheFrameHeaderIsNotFound) {
  TBytes jpeg = JpegFixture("ycc_64.jpg");
  // Position 0 holds the SOI, so a found SOF0 (0xC0) lies after it.
  const long sof = FindMarker(jpeg, 0xC0);
  ASSERT_GT(sof, 0);
  // The length word counts itself but not the two marker bytes, so sof + 2 + length is the first
  // byte after the frame header segment.
  const size_t afterSof = static_cast<size_t>(sof) + 2 + ((jpeg[sof + 2] << 8) | jpeg[sof + 3]);
  const TBytes chunk = IccChunk(1, 1, Text("late"));
  jpeg.insert(jpeg.begin() + static_cast<long>(afterSof), chunk.begin(), chunk.end());

  TJpegRead read;
  ReadParams(jpeg, read);
  EXPECT_FALSE(read.aborted);
  // Only chunks that appear before the frame header are gathered.
  EXPECT_FALSE(read.params.HasInputICCProfileObject());
}

TEST(JpegICCChunks, ProfileOptionOffLeavesTheProfileAlone) {
  const TBytes jpeg = InsertAfterSoi(JpegFixture("ycc_64.jpg"), {IccChunk(1, 1, Text("x"))});
  TJpegRead read;
  TJpegReadOptions options;
  options.ParamsOnly = true;
  // Turning off EmbeddedProfile ignores a well-formed chunk entirely.
  options.EmbeddedProfile = false;
  RunJpegRead(read, jpeg, options);
  EXPECT_FALSE(read.aborted);
  EXPECT_FALSE(read.params.HasInputICCProfileObject());
}

TEST(JpegICCChunks, SegmentRunningPastTheEndOfDataIsNotRead) {
  // An APP2 whose length claims far more bytes than follow: the scan ends, nothing is kept.
  TBytes jpeg{0xFF, 0xD8, 0xFF, kApp2, 0xFF, 0xF0};
  // The bytes so far are the SOI, then an APP2 whose length word 0xFFF0 claims far more than the
  // sixteen bytes appended here.
  const TBytes header = Text("ICC_PROFILE");
  jpeg.insert(jpeg.end(), header.begin(), header.end());
  jpeg.insert(jpeg.end(), {0, 1, 1, 'x', 'y'});
  TJpegRead read;
  ReadParams(jpeg, read);
  // Header reading fails as a whole, and no partial chunk survives it.
  EXPECT_TRUE(read.aborted);  // not a decodable JPEG either
  EXPECT_FALSE(read.params.HasInputICCProfileObject());
}

}  // namespace
}  // namespace tw::test
