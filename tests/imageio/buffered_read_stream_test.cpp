/*
 * Checks TImgBufferedReadStream, a read-only wrapper that serves reads of a source stream from a
 * buffer of chosen size, optionally filled only partly at first and extended on demand. The tests
 * compare its bytes with the source under many buffer sizes, first fills, seeks and read lengths,
 * count what the source is asked for, and check clamped seeks, the over-position flag, relative
 * positioning and the refusal to write.
 */
#include "imageio/buffered_read_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "imageio/errors.h"

namespace tw {
namespace {

// Byte i holds i modulo 256, so in the 250-byte sources used here each value equals its offset,
// which makes expected bytes easy to state.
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
    // Read lengths cycle from 1 to 13 with the bytes gathered so far, so reads straddle buffer
    // edges at shifting offsets; the loop ends when Read returns 0.
    for (int64_t n; (n = stream.Read(chunk, 1 + static_cast<int64_t>(out.size() % 13))) > 0;)
      out.insert(out.end(), chunk, chunk + n);
    EXPECT_EQ(out, data) << "buffer " << bufferSize;
  }
}

// A source that counts the bytes read from it.
class TCountingStream final : public TImgStream {
 public:
  explicit TCountingStream(std::vector<uint8_t> bytes) : fInner(std::move(bytes)) {}
  int64_t Read(void* buffer, int64_t count) override {
    const int64_t n = fInner.Read(buffer, count);
    fBytesRead += n;
    ++fReads;
    return n;
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override { return fInner.Seek(offset, origin); }
  int64_t Size() override { return fInner.Size(); }
  int64_t fBytesRead = 0;
  int fReads = 0;

 private:
  TImgMemStream fInner;
};

TEST(BufferedReadStream, AFirstFillReadsOnlyThatMuchAndAppendsTheRestWhenAskedFor) {
  const auto data = Bytes(250);
  TCountingStream source(data);
  // A 100-byte buffer with a first fill of 16, so the constructor has already read 16 bytes.
  TImgBufferedReadStream stream(source, false, 100, 16);
  EXPECT_EQ(source.fBytesRead, 16);
  uint8_t out[40] = {};
  ASSERT_EQ(stream.Read(out, 10), 10);
  EXPECT_EQ(source.fBytesRead, 16);
  // Reading on appends the buffer's free room and keeps the first bytes at hand.
  ASSERT_EQ(stream.Read(out, 30), 30);
  EXPECT_EQ(out[29], 39);
  // Bytes 10..39 go past the 16 held, so the remaining 84 bytes of room are appended in a second
  // source read, 100 in all.
  EXPECT_EQ(source.fBytesRead, 100);
  stream.SetPosition(3);
  ASSERT_EQ(stream.Read(out, 5), 5);
  EXPECT_EQ(out[0], 3);
  // Position 3 is still in the buffer, so no third source read is made.
  EXPECT_EQ(source.fReads, 2);
  // A read elsewhere brings in a first fill again.
  stream.SetPosition(200);
  ASSERT_EQ(stream.Read(out, 4), 4);
  EXPECT_EQ(out[3], 203);
  // A new first fill of 16 bytes at 200 brings the total to 116.
  EXPECT_EQ(source.fBytesRead, 116);
}

TEST(BufferedReadStream, ReadsTheSameBytesWhateverTheFirstFill) {
  const auto data = Bytes(250);
  // A first fill of 300 is larger than both the 64-byte buffer and the 250-byte source.
  for (const int firstFill : {1, 5, 16, 64, 300}) {
    TImgMemStream source(data);
    TImgBufferedReadStream stream(source, false, 64, firstFill);
    std::vector<uint8_t> out;
    uint8_t chunk[13];
    // The step runs 1, 6, 11, ... 36, 41, 9, ... through step % 37 + 5, giving irregular jumps
    // over the data.
    for (int64_t start = 0, step = 1; start < 250; start += step, step = step % 37 + 5) {
      stream.SetPosition(start);
      const int64_t n = stream.Read(chunk, 13);
      const int64_t expected = std::min<int64_t>(13, 250 - start);
      ASSERT_EQ(n, expected) << firstFill << " at " << start;
      EXPECT_TRUE(std::equal(chunk, chunk + n, data.begin() + start))
          << firstFill << " at " << start;
    }
    stream.SetPosition(0);
    for (int64_t n; (n = stream.Read(chunk, 1 + static_cast<int64_t>(out.size() % 13))) > 0;)
      out.insert(out.end(), chunk, chunk + n);
    EXPECT_EQ(out, data) << "first fill " << firstFill;
  }
}

TEST(BufferedReadStream, ReadBytesGivesTheSameBytesInsideAndAcrossTheBuffer) {
  // Runs that lie inside the buffer are handed out from it; the others are read piece by
  // piece. Both must give the same bytes, positions and end flags.
  const auto data = Bytes(250);
  for (int bufferSize : {7, 64, 8192}) {
    TImgMemStream source(data);
    TImgBufferedReadStream stream(source, false, bufferSize);
    // Starts run up to 259, past the 250-byte end, so expected bytes and positions are clamped to
    // 250 on both sides.
    for (int64_t start = 0, step = 1; start < 260; start += step, step = step % 37 + 5) {
      stream.SetPosition(start);
      const int64_t count = step * 3;
      const std::vector<uint8_t> got = stream.ReadBytes(count);
      const int64_t from = std::min<int64_t>(start, 250);
      const int64_t to = std::min<int64_t>(start + count, 250);
      EXPECT_EQ(got, std::vector<uint8_t>(data.begin() + from, data.begin() + to))
          << bufferSize << " at " << start;
      EXPECT_EQ(stream.Position(), to) << bufferSize << " at " << start;
      // The over-position flag may only be raised once a read has reached the end.
      EXPECT_FALSE(stream.OverPosition() && to < 250) << bufferSize << " at " << start;
    }
  }
}

TEST(BufferedReadStream, RelativeStreamStartsAtTheSourcePosition) {
  TImgMemStream source(Bytes(100));
  source.Seek(10, TSeekOrigin::soBeginning);
  // With relative set, position 0 maps to the source's current offset 10, so Size is 100 - 10 =
  // 90.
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
  // Past the end the seek clamps to the size 50 and raises the over-position flag; clamping at 0
  // does not.
  EXPECT_EQ(stream.Seek(80, TSeekOrigin::soBeginning), 50);
  EXPECT_TRUE(stream.OverPosition());
  // From the end a positive offset moves back.
  EXPECT_EQ(stream.Seek(10, TSeekOrigin::soEnd), 40);
  EXPECT_FALSE(stream.OverPosition());
  uint8_t b = 0;
  ASSERT_EQ(stream.Read(&b, 1), 1);
  EXPECT_EQ(b, 40);
  // After reading byte 40 the position is 41, so -3 from the current position lands on 38.
  EXPECT_EQ(stream.Seek(-3, TSeekOrigin::soCurrent), 38);
  ASSERT_EQ(stream.Read(&b, 1), 1);
  EXPECT_EQ(b, 38);
}

TEST(BufferedReadStream, ReadingPastTheEndDeliversWhatIsLeft) {
  TImgMemStream source(Bytes(20));
  TImgBufferedReadStream stream(source, false, 8);
  stream.Seek(15, TSeekOrigin::soBeginning);
  uint8_t out[10] = {};
  // From 15 only bytes 15..19 remain, so 5 come back and the flag is raised.
  EXPECT_EQ(stream.Read(out, 10), 5);
  EXPECT_TRUE(stream.OverPosition());
  EXPECT_EQ(out[4], 19);
  // Zero and negative counts read nothing and return 0.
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
