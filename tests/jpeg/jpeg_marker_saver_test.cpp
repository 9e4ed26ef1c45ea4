// Markers saved by block copies must be exactly the ones libjpeg's byte-by-byte saver keeps:
// same list, same order, same bytes, and the same header result, for real files and for
// headers built to stress the saver (bogus lengths, markers cut by the end of the data,
// segments larger than the source's buffer).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/jpeg/jpeg_decompressor.h"
#include "formats/jpeg/jpeg_stream_source.h"
#include "imageio/img_stream.h"
#include "jpeg/jpeg_test_support.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

// One saved marker: its code, its length as stated in the file, and the bytes actually kept, which
// are fewer when the data ends early. The defaulted == compares all three.
struct TSavedMarker {
  int code;
  unsigned originalLength;
  std::vector<uint8_t> data;
  bool operator==(const TSavedMarker&) const = default;
};

// Members keep their defaults when the decoder cannot be created, so two failed reads still
// compare equal.
struct THeaderResult {
  bool read = false;
  bool aborted = false;
  unsigned width = 0, height = 0;
  bool jfif = false, adobe = false;
  int adobeTransform = -1;
  std::vector<TSavedMarker> markers;
  bool operator==(const THeaderResult&) const = default;
};

THeaderResult ReadHeaderWith(const TBytes& bytes, TJpegDecompressor::TMarkerSaving saving) {
  THeaderResult result;
  TImgMemStream stream = TImgMemStream::View(bytes);
  // The decoder records failures through the pointer into result.aborted, and the source gets the
  // same flag.
  TJpegDecompressor decoder(&result.aborted);
  TJpegStreamSource source;
  if (!decoder.Create()) return result;
  source.Attach(&decoder.Info(), stream, &result.aborted);
  // Marker saving is configured before the header is read, because libjpeg saves only markers
  // requested before jpeg_read_header. The && skips the read if configuring fails.
  result.read = decoder.SaveMarkers(saving) && decoder.ReadHeader(true);
  // Fields are copied even after a failed or aborted read, so both savers are compared on whatever
  // state they leave.
  const jpeg_decompress_struct& info = decoder.Info();
  result.width = info.image_width;
  result.height = info.image_height;
  result.jfif = info.saw_JFIF_marker;
  result.adobe = info.saw_Adobe_marker;
  result.adobeTransform = info.Adobe_transform;
  // libjpeg links saved markers in file order, and the vector keeps that order.
  for (jpeg_saved_marker_ptr m = info.marker_list; m != nullptr; m = m->next)
    result.markers.push_back(
        {m->marker, m->original_length, std::vector<uint8_t>(m->data, m->data + m->data_length)});
  return result;
}

// The byte-by-byte library saver is the reference. Every header field and every saved marker of
// the block saver must match it.
void ExpectSameMarkers(const TBytes& bytes, const std::string& what) {
  const THeaderResult library = ReadHeaderWith(bytes, TJpegDecompressor::TMarkerSaving::kByLibrary);
  const THeaderResult blocks = ReadHeaderWith(bytes, TJpegDecompressor::TMarkerSaving::kByBlocks);
  EXPECT_EQ(blocks.read, library.read) << what;
  EXPECT_EQ(blocks.aborted, library.aborted) << what;
  EXPECT_EQ(blocks.width, library.width) << what;
  EXPECT_EQ(blocks.height, library.height) << what;
  EXPECT_EQ(blocks.jfif, library.jfif) << what;
  EXPECT_EQ(blocks.adobe, library.adobe) << what;
  EXPECT_EQ(blocks.adobeTransform, library.adobeTransform) << what;
  // ASSERT ends the function on a count mismatch, so the indexed loop stays within both vectors.
  ASSERT_EQ(blocks.markers.size(), library.markers.size()) << what;
  for (size_t i = 0; i < blocks.markers.size(); ++i)
    EXPECT_EQ(blocks.markers[i], library.markers[i]) << what << " marker " << i;
}

TBytes ReadFile(const fs::path& path) {
  // If the file cannot be opened, the stream is in a failed state and the returned bytes are
  // empty.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(JpegMarkerSaver, KeepsWhatLibjpegKeepsForRealFiles) {
  std::vector<fs::path> files;
  for (const fs::path& dir :
       {fs::path(TW_SOURCE_DIR) / "samples", fs::path(TW_SOURCE_DIR) / "tests/jpeg/fixtures",
        fs::path(TW_SOURCE_DIR) / ".." / "shared" / "corpus"}) {
    // The error_code overload reports a missing directory through ec instead of throwing, leaving
    // that directory with no entries.
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(dir, ec)) {
      std::string ext = entry.path().extension().string();
      // Extensions are lowercased so that .JPG and .JPEG files are included too.
      std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
      if (entry.is_regular_file() && (ext == ".jpg" || ext == ".jpeg"))
        files.push_back(entry.path());
    }
  }
  // Without at least one file the loop would check nothing and pass.
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) {
    const TBytes bytes = ReadFile(file);
    // The whole file is checked first, then the cuts: a 700-byte file is cut at 3, 20, 100 and
    // 233. A cut not below the size is skipped.
    ExpectSameMarkers(bytes, file.string());
    // Cut inside the header: markers end early and the source supplies its end marker.
    for (const size_t cut : {size_t{3}, size_t{20}, bytes.size() / 7, bytes.size() / 3})
      if (cut < bytes.size())
        ExpectSameMarkers(TBytes(bytes.begin(), bytes.begin() + static_cast<long>(cut)),
                          file.string() + " cut at " + std::to_string(cut));
  }
}

TEST(JpegMarkerSaver, KeepsWhatLibjpegKeepsForStressedHeaders) {
  const TBytes base = JpegFixture("ycc_64.jpg");
  // A segment longer than the data source's buffer, so that copies cross refills.
  TBytes big(65533);
  // Values wrap modulo 256, giving a varying pattern, so a misplaced or repeated block copy shows
  // up as a byte mismatch.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 + 1);
  // A length word of 1 is below the 2 bytes the word itself occupies.
  const TBytes bogusLength = {0xFF, 0xE1, 0x00, 0x01, 'x', 'y'};
  // A length of 2 covers only the length word: a COM segment with an empty payload.
  const TBytes zeroPayload = {0xFF, 0xFE, 0x00, 0x02};
  const std::vector<std::pair<std::string, TBytes>> cases = {
      {"every marker kind",
       InsertAfterSoi(base,
                      {Segment(0xE1, Text("Exif\0\0")), Segment(0xE2, Text("ICC")),
                       Segment(0xED, Text("Photoshop 3.0")),
                       Segment(0xEE, Text("Adobe\0\x64\0\0\0\0\x01")), Segment(0xEF, Text("app15")),
                       Segment(0xFE, Text("comment")), Segment(0xE0, Text("second APP0"))})},
      {"segment larger than the source buffer",
       InsertAfterSoi(base, {Segment(0xE1, big), Segment(0xE1, big)})},
      {"bogus length word", InsertAfterSoi(base, {bogusLength})},
      {"empty comment", InsertAfterSoi(base, {zeroPayload, Segment(0xE5, {})})},
  };
  for (const auto& [what, bytes] : cases) {
    ExpectSameMarkers(bytes, what);
    // Cuts at 4, 17, 30 and so on, below 200 bytes, end the data inside or between the inserted
    // segments.
    for (size_t cut = 4; cut < std::min<size_t>(bytes.size(), 200); cut += 13)
      ExpectSameMarkers(TBytes(bytes.begin(), bytes.begin() + static_cast<long>(cut)),
                        what + " cut at " + std::to_string(cut));
  }
  // The big segments cut in the middle of their data.
  const TBytes twoBig = cases[1].second;
  // Each big segment spans 65537 bytes after the 2-byte SOI. So 65529 ends the data inside the
  // first segment's payload, and 65636 and 100000 end it inside the second's.
  for (const size_t cut : {size_t{65536 - 7}, size_t{65536 + 100}, size_t{100000}})
    ExpectSameMarkers(TBytes(twoBig.begin(), twoBig.begin() + static_cast<long>(cut)),
                      "big cut at " + std::to_string(cut));
}

}  // namespace
}  // namespace tw::test
