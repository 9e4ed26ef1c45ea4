#include "imageio/buffered_read_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "imageio/errors.h"

namespace tw {
namespace {

std::vector<uint8_t> Bytes(size_t n) {
  std::vector<uint8_t> bytes(n);
  std::iota(bytes.begin(), bytes.end(), 0);
  return bytes;
}

TEST(BufferedReadStream, ReadsTheSameBytesWhateverTheBufferSize) {
  const auto data = Bytes(250);
  for (int bufferSize : {1, 7, 64, 8192}) {
    TImgMemStream source(data);
    TImgBufferedReadStream stream(source, false, bufferSize);
    std::vector<uint8_t> out;
    uint8_t chunk[13];
    for (int64_t n; (n = stream.Read(chunk, 1 + static_cast<int64_t>(out.size() % 13))) > 0;)
      out.insert(out.end(), chunk, chunk + n);
    EXPECT_EQ(out, data) << "buffer " << bufferSize;
  }
}

TEST(BufferedReadStream, ReadBytesGivesTheSameBytesInsideAndAcrossTheBuffer) {
  // Runs that lie inside the buffer are handed out from it; the others are read piece by
  // piece. Both must give the same bytes, positions and end flags.
  const auto data = Bytes(250);
  for (int bufferSize : {7, 64, 8192}) {
    TImgMemStream source(data);
    TImgBufferedReadStream stream(source, false, bufferSize);
    for (int64_t start = 0, step = 1; start < 260; start += step, step = step % 37 + 5) {
      stream.SetPosition(start);
      const int64_t count = step * 3;
      const std::vector<uint8_t> got = stream.ReadBytes(count);
      const int64_t from = std::min<int64_t>(start, 250);
      const int64_t to = std::min<int64_t>(start + count, 250);
      EXPECT_EQ(got, std::vector<uint8_t>(data.begin() + from, data.begin() + to))
          << bufferSize << " at " << start;
      EXPECT_EQ(stream.Position(), to) << bufferSize << " at " << start;
      EXPECT_FALSE(stream.OverPosition() && to < 250) << bufferSize << " at " << start;
    }
  }
}

TEST(BufferedReadStream, RelativeStreamStartsAtTheSourcePosition) {
  TImgMemStream source(Bytes(100));
  source.Seek(10, TSeekOrigin::soBeginning);
  TImgBufferedReadStream stream(source, true, 16);
  EXPECT_EQ(stream.Position(), 0);
  EXPECT_EQ(stream.Size(), 90);
  uint8_t b = 0;
  ASSERT_EQ(stream.Read(&b, 1), 1);
  EXPECT_EQ(b, 10);
  EXPECT_EQ(stream.Seek(5, TSeekOrigin::soBeginning), 5);
  ASSERT_EQ(stream.Read(&b, 1), 1);
  EXPECT_EQ(b, 15);
}

TEST(BufferedReadStream, SeeksAreClampedAndMarkTheEnd) {
  TImgMemStream source(Bytes(50));
  TImgBufferedReadStream stream(source, false, 8);
  EXPECT_EQ(stream.Seek(-5, TSeekOrigin::soBeginning), 0);
  EXPECT_FALSE(stream.OverPosition());
  EXPECT_EQ(stream.Seek(80, TSeekOrigin::soBeginning), 50);
  EXPECT_TRUE(stream.OverPosition());
  // From the end a positive offset moves back.
  EXPECT_EQ(stream.Seek(10, TSeekOrigin::soEnd), 40);
  EXPECT_FALSE(stream.OverPosition());
  uint8_t b = 0;
  ASSERT_EQ(stream.Read(&b, 1), 1);
  EXPECT_EQ(b, 40);
  EXPECT_EQ(stream.Seek(-3, TSeekOrigin::soCurrent), 38);
  ASSERT_EQ(stream.Read(&b, 1), 1);
  EXPECT_EQ(b, 38);
}

TEST(BufferedReadStream, ReadingPastTheEndDeliversWhatIsLeft) {
  TImgMemStream source(Bytes(20));
  TImgBufferedReadStream stream(source, false, 8);
  stream.Seek(15, TSeekOrigin::soBeginning);
  uint8_t out[10] = {};
  EXPECT_EQ(stream.Read(out, 10), 5);
  EXPECT_TRUE(stream.OverPosition());
  EXPECT_EQ(out[4], 19);
  EXPECT_EQ(stream.Read(out, 0), 0);
  EXPECT_EQ(stream.Read(out, -4), 0);
}

TEST(BufferedReadStream, RefusesToWrite) {
  TImgMemStream source(Bytes(4));
  TImgBufferedReadStream stream(source, false, 8);
  try {
    stream.Write("x", 1);
    FAIL() << "expected an exception";
  } catch (const EImgError& e) {
    EXPECT_STREQ(e.what(), "TImgBufferedReadStream cannot write!");
  }
}

}  // namespace
}  // namespace tw
