// Saved markers, JFIF resolution, IPTC and XMP blocks of the JPEG header.
#include <gtest/gtest.h>

#include <string>

#include "jpeg/jpeg_test_support.h"

namespace tw::test {
namespace {

using namespace std::string_literals;

// Marker codes of APP0, APP1, APP13 and COM.
constexpr uint8_t kApp0 = 0xE0, kApp1 = 0xE1, kApp13 = 0xED, kCom = 0xFE;
constexpr size_t kJfifSegmentStart = 2;  // cjpeg writes the JFIF APP0 first

// Options for a parameters-only read, which is all these tests need.
TJpegReadOptions ParamsOnly() {
  TJpegReadOptions options;
  options.ParamsOnly = true;
  return options;
}

// ycc_64.jpg with segments placed after its JFIF header.
TBytes WithSegmentsAfterJfif(const std::vector<TBytes>& segments) {
  const TBytes base = JpegFixture("ycc_64.jpg");
  return InsertAt(base, SegmentEnd(base, kJfifSegmentStart), segments);
}

// at() throws out_of_range if the fixture is shorter than the offsets. Densities are stored
// big-endian, and only their low 16 bits are kept.
TBytes WithJfifDensity(TBytes jpeg, int unit, int x, int y) {
  // FF E0, length, "JFIF\0", version (2), unit, X density, Y density.
  const size_t unitAt = kJfifSegmentStart + 4 + 5 + 2;
  jpeg.at(unitAt) = static_cast<uint8_t>(unit);
  jpeg.at(unitAt + 1) = static_cast<uint8_t>(x >> 8);
  jpeg.at(unitAt + 2) = static_cast<uint8_t>(x);
  jpeg.at(unitAt + 3) = static_cast<uint8_t>(y >> 8);
  jpeg.at(unitAt + 4) = static_cast<uint8_t>(y);
  return jpeg;
}

// The s on the last piece applies to the whole concatenated literal, which keeps its zero bytes.
// Splitting the pieces keeps the escape \x06 from absorbing the C that follows.
TBytes IptcBlock() {
  // "Photoshop 3.0", an 8BIM IPTC resource, one record 2:120 (caption).
  return Text(
      "Photoshop 3.0\0"
      "8BIM\x04\x04\0\0\0\0\0\x0b"
      "\x1c\x02\x78\0\x06"
      "Caught"s);
}

TEST(JpegMarkers, ListHoldsEverySavedMarkerButTheFirstApp0) {
  const TBytes secondApp0 = Segment(kApp0, Text("AVI1 second"));
  const TBytes comment = Segment(kCom, Text("a comment"));
  const TBytes app15 = Segment(0xEF, Text("x"));
  TJpegRead read;
  RunJpegRead(read, WithSegmentsAfterJfif({comment, secondApp0, app15}), ParamsOnly());
  ASSERT_FALSE(read.aborted);

  // The list follows file order, and the JFIF APP0 that opens the file is not in it.
  const TImgMarkerList& list = read.params.JPEG_MarkerList();
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GetMarkerType(0), kCom);
  EXPECT_EQ(list.GetMarkerType(1), kApp0);
  EXPECT_EQ(list.GetMarkerType(2), 0xEF);
  const auto data = list.GetMarkerData(1);
  EXPECT_EQ(std::string(data.begin(), data.end()), "AVI1 second");
  // The 9 is the payload length of "a comment", counting neither the marker nor the length word.
  EXPECT_EQ(list.GetMarkerLength(0), 9);
}

TEST(JpegMarkers, ListIsReplacedOnEachRead) {
  TJpegRead read;
  RunJpegRead(read, WithSegmentsAfterJfif({Segment(kCom, Text("one"))}), ParamsOnly());
  RunJpegRead(read, JpegFixture("ycc_64.jpg"), ParamsOnly());
  // The second read replaces the list rather than appending to it.
  EXPECT_EQ(read.params.JPEG_MarkerList().Count(), 0);
}

TEST(JpegMarkers, ResolutionFromJfifDensity) {
  struct TCase {
    int unit, x, y;
    int dpiX, dpiY;
  };
  // Centimetre units are multiplied by 2.54 and truncated: 118 gives 299.72, kept as 299; 1 gives
  // 2.54, kept as 2; 40 gives 101.6, kept as 101. Unit 0 passes the values through unchanged.
  const TCase cases[] = {
      {1, 300, 300, 300, 300},                         // dots per inch
      {2, 118, 118, 299, 299},                         // dots per centimetre, truncated
      {2, 1, 40, 2, 101},      {0, 1, 1, 1, 1},        // aspect ratio only
      {0, 2, 3, 2, 3},         {3, 50, 50, 300, 300},  // unknown unit: the record's values stay
  };
  const TBytes base = JpegFixture("ycc_64.jpg");
  for (const TCase& c : cases) {
    TJpegRead read;
    RunJpegRead(read, WithJfifDensity(base, c.unit, c.x, c.y), ParamsOnly());
    SCOPED_TRACE("unit " + std::to_string(c.unit) + " density " + std::to_string(c.x));
    EXPECT_FALSE(read.aborted);
    EXPECT_EQ(read.params.DpiX(), c.dpiX);
    EXPECT_EQ(read.params.DpiY(), c.dpiY);
  }
}

TEST(JpegMarkers, NoJfifHeaderMeansOneByOne) {
  TJpegRead read;
  RunJpegRead(read, JpegFixture("cmyk_16.jpg"), ParamsOnly());
  EXPECT_FALSE(read.aborted);
  EXPECT_EQ(read.params.DpiX(), 1);
  EXPECT_EQ(read.params.DpiY(), 1);
}

TEST(JpegMarkers, IptcFromTheFirstAcceptedApp13) {
  // An APP13 that does not start with "Photoshop 3.0" is passed over, and the later APP13 supplies
  // the IPTC data.
  const TBytes notIptc = Segment(kApp13, Text("Something else entirely"));
  TJpegRead read;
  RunJpegRead(read, WithSegmentsAfterJfif({notIptc, Segment(kApp13, IptcBlock())}), ParamsOnly());
  ASSERT_FALSE(read.aborted);
  const auto& raw = read.params.IPTC_Info().Raw();
  ASSERT_FALSE(raw.empty());
  // The raw data starts at the record's 0x1C tag byte, past the Photoshop and 8BIM resource
  // headers.
  EXPECT_EQ(raw.front(), 0x1C);
}

TEST(JpegMarkers, XmpPacketAfterTheNamespace) {
  const std::string packet = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
  // The s suffix keeps the zero byte that ends the namespace, and the packet is everything after
  // it.
  const TBytes xmp = Segment(kApp1, Text("http://ns.adobe.com/xap/1.0/\0"s + packet));
  const TBytes shortXmp = Segment(kApp1, Text("http://ns.adobe.com/xap/1\0<a>"s));  // 29 bytes
  // An APP1 with a different namespace, which must not be taken as the packet.
  const TBytes otherApp1 = Segment(kApp1, Text("http://ns.adobe.com/xmp/extension/\0..."s));
  struct TCase {
    const char* label;
    std::vector<TBytes> segments;
    bool metadata;
    std::string expected;
  };
  const TCase cases[] = {
      {"plain packet", {xmp}, true, packet},
      {"short and other APP1 first", {shortXmp, otherApp1, xmp}, true, packet},
      {"first packet wins",
       {xmp, Segment(kApp1, Text("http://ns.adobe.com/xap/1.0/\0second"s))},
       true,
       packet},
      {"metadata option off", {xmp}, false, ""},
      {"only a short one", {shortXmp}, true, ""},
  };
  for (const TCase& c : cases) {
    TJpegReadOptions options = ParamsOnly();
    options.Metadata = c.metadata;
    TJpegRead read;
    RunJpegRead(read, WithSegmentsAfterJfif(c.segments), options);
    SCOPED_TRACE(c.label);
    EXPECT_FALSE(read.aborted);
    // An empty expected string means no XMP packet was taken.
    EXPECT_EQ(read.params.XMP_Info(), c.expected);
  }
}

}  // namespace
}  // namespace tw::test
