// What requests do while another request decodes: a colour decode is held open by the
// decode observer, and the test watches which other requests come back meanwhile. Every
// check is an ordering (came back while the decode was held), never a measured time.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/utf.h"
#include "plugin/field_table.h"
#include "plugin/plugin_state.h"
#include "plugin/value_request.h"
#include "support/temp_dir.h"
#include "support/tiff_builder.h"

namespace tw::test {
namespace {

// Holds the decodes of one file until released; counts every decode that starts.
class TDecodeGate {
 public:
  static TDecodeGate& Instance() {
    static TDecodeGate gate;
    return gate;
  }
  void Reset() {
    const std::lock_guard lock(fLock);
    fHeld.clear();
    fOpen = true;
    fStarted.clear();
  }
  void Hold(const std::u16string& fileName) {
    const std::lock_guard lock(fLock);
    fHeld = fileName;
    fOpen = false;
  }
  void Release() {
    {
      const std::lock_guard lock(fLock);
      fOpen = true;
    }
    fChanged.notify_all();
  }
  // Waits until a decode of the held file has started and is being held.
  void AwaitHeldDecode() {
    std::unique_lock lock(fLock);
    fChanged.wait(lock, [&] { return fWaiting > 0; });
  }
  int Decodes(const std::u16string& fileName) {
    const std::lock_guard lock(fLock);
    int n = 0;
    for (const auto& name : fStarted) n += name == fileName;
    return n;
  }
  static void Observe(const std::u16string& fileName) { Instance().Arrive(fileName); }

 private:
  void Arrive(const std::u16string& fileName) {
    std::unique_lock lock(fLock);
    fStarted.push_back(fileName);
    if (fileName != fHeld) return;
    ++fWaiting;
    fChanged.notify_all();
    fChanged.wait(lock, [&] { return fOpen; });
    --fWaiting;
  }

  std::mutex fLock;
  std::condition_variable fChanged;
  std::u16string fHeld;
  bool fOpen = true;
  int fWaiting = 0;
  std::vector<std::u16string> fStarted;
};

struct TValue {
  int rc = 0;
  std::array<char16_t, 64> text{};
  int32_t Int() const {
    int32_t v;
    std::memcpy(&v, text.data(), sizeof v);
    return v;
  }
  std::u16string Text() const { return std::u16string(text.data()); }
};

TValue Ask(const std::u16string& path, int field, int flags = 0) {
  TValue value;
  value.rc = GetFieldValue(path, field, value.text.data(),
                           static_cast<int>(sizeof(char16_t) * value.text.size()), flags);
  return value;
}

struct TPlain {
  uint32_t width;
  uint32_t height;
  std::array<uint8_t, 3> rgb;
};

// An uncompressed RGB TIFF of one colour.
std::vector<uint8_t> PlainTiff(const TPlain& plain) {
  std::vector<uint8_t> strip;
  for (uint32_t i = 0; i < plain.width * plain.height; ++i)
    strip.insert(strip.end(), plain.rgb.begin(), plain.rgb.end());
  TTiffIfd ifd;
  ifd.Long(256, plain.width)
      .Long(257, plain.height)
      .Add(258, 3, {8, 8, 8})
      .Short(259, 1)
      .Short(262, 2)
      .Strips({strip})
      .Short(277, 3)
      .Long(278, plain.height);
  return TTiffBuilder(true).Add(ifd).Build();
}

class ConcurrentRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    PluginUnloading();
    TDecodeGate::Instance().Reset();
    SetColorDecodeObserver(&TDecodeGate::Observe);
  }
  void TearDown() override {
    TDecodeGate::Instance().Release();
    SetColorDecodeObserver(nullptr);
    PluginUnloading();
  }
  std::u16string Write(const std::string& name, const TPlain& picture) {
    const std::vector<uint8_t> bytes = PlainTiff(picture);
    std::ofstream(fDir.Path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return Utf8ToUtf16(fDir.Path(name));
  }
  TTempDir fDir{"tw-request-lock"};
};

TEST_F(ConcurrentRequests, OtherRequestsNeverWaitForADecode) {
  const std::u16string slow = Write("slow.tif", {6, 4, {10, 20, 30}});
  const std::u16string cached = Write("cached.tif", {5, 3, {1, 1, 1}});
  const std::u16string fresh = Write("fresh.tif", {7, 2, {200, 0, 0}});
  ASSERT_EQ(kTypeInt32, Ask(cached, fiWidth).rc);

  TDecodeGate& gate = TDecodeGate::Instance();
  gate.Hold(slow);
  TValue slowAnswer;
  std::thread decoding([&] { slowAnswer = Ask(slow, fiDominantColor); });
  gate.AwaitHeldDecode();

  // All of these come back while the slow file's decode is held.
  EXPECT_EQ(kResultDelayed, Ask(fresh, fiDominantColor, kFlagDelayIfSlow).rc);
  EXPECT_EQ(kResultDelayed, Ask(slow, fiDominantColorRGB, kFlagDelayIfSlow).rc);
  EXPECT_EQ(5, Ask(cached, fiWidth).Int());
  EXPECT_EQ(7, Ask(fresh, fiWidth).Int()) << "parameters of a file not yet cached";
  EXPECT_EQ(6, Ask(slow, fiWidth).Int());
  EXPECT_EQ(u"#C80000", Ask(fresh, fiDominantColor).Text()) << "another file's decode";
  PluginStateChanged(1);

  // A second request for the held colour waits for that decode instead of starting one.
  std::atomic<bool> secondDone{false};
  TValue secondAnswer;
  std::thread second([&] {
    secondAnswer = Ask(slow, fiDominantColorRGB);
    secondDone = true;
  });
  while (true) {
    {
      const std::lock_guard lock(PluginLock());
      if (ColorJobs().Waiting() == 1) break;
    }
    std::this_thread::yield();
  }
  EXPECT_FALSE(secondDone.load());
  gate.Release();
  decoding.join();
  second.join();
  EXPECT_EQ(u"#0A141E", slowAnswer.Text());
  EXPECT_EQ(u"010 020 030", secondAnswer.Text());
  EXPECT_EQ(1, gate.Decodes(slow));
}

TEST_F(ConcurrentRequests, UnloadingDoesNotWaitForAHeldDecodeAndForgetsNothingWrong) {
  const std::u16string slow = Write("slow.tif", {6, 4, {10, 20, 30}});
  TDecodeGate& gate = TDecodeGate::Instance();
  gate.Hold(slow);
  TValue stopped;
  std::thread decoding([&] { stopped = Ask(slow, fiDominantColor); });
  gate.AwaitHeldDecode();
  PluginUnloading();  // returns although the decode is still held
  EXPECT_EQ(1, gate.Decodes(slow));
  gate.Release();
  decoding.join();
  EXPECT_EQ(kResultFieldEmpty, stopped.rc) << "a stopped decode has no colour";
  // The stop is not remembered as "no colour" for the file.
  EXPECT_EQ(u"#0A141E", Ask(slow, fiDominantColor).Text());
}

}  // namespace
}  // namespace tw::test
