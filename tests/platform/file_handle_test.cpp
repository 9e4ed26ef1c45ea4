// Opening files for reading: only regular files are opened, without ever waiting on a pipe,
// and reads at a position leave nothing behind for the next one.
#include "platform/file_handle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "imageio/image_io.h"
#include "platform/utf.h"
#include "support/special_files.h"
#include "support/temp_dir.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

class FileHandle : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return fDir.Path(name); }

  // A regular file of ten digits, a pipe and a folder, all named like pictures.
  struct TPlaces {
    std::string file, fifo, folder;
  };
  TPlaces MakeFileFifoAndFolder(const std::string& fileName) {
    fPipe = std::make_unique<test::TNamedPipe>(Path("pipe.jpg"));
    EXPECT_TRUE(fPipe->Ok());
    TPlaces places{Path(fileName), fPipe->Path(), Path("folder.jpg")};
    std::ofstream(places.file) << "0123456789";
    fs::create_directory(places.folder);
    return places;
  }

  test::TTempDir fDir{"tw-file-handle"};
  std::unique_ptr<test::TNamedPipe> fPipe;
};

TEST_F(FileHandle, OpensOnlyRegularFiles) {
  const auto [file, fifo, folder] = MakeFileFifoAndFolder("file.jpg");
  std::string error;
  auto handle = TFileHandle::OpenForReading(Utf8ToUtf16(file), error);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(handle->Size(), 10);
  for (const std::string& refused : {fifo, folder, test::NullDevicePath(), Path("missing")}) {
    error.clear();
    // A pipe without a writer would block an ordinary opening for good.
    EXPECT_EQ(TFileHandle::OpenForReading(Utf8ToUtf16(refused), error), nullptr) << refused;
    EXPECT_FALSE(error.empty()) << refused;
  }
}

TEST_F(FileHandle, ReadsAtPositionsInAnyOrder) {
  const std::string file = Path("digits");
  std::ofstream(file) << "0123456789";
  std::string error;
  auto handle = TFileHandle::OpenForReading(Utf8ToUtf16(file), error);
  ASSERT_NE(handle, nullptr);
  char buffer[8] = {};
  EXPECT_EQ(handle->ReadAt(6, buffer, 8), 4);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(handle->ReadAt(1, buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "123");
  EXPECT_EQ(handle->ReadAt(10, buffer, 3), 0);
  // Sequential reads start where the file began, whatever was read at positions.
  EXPECT_EQ(handle->Read(buffer, 2), 2);
  EXPECT_EQ(std::string(buffer, 2), "01");
}

TEST_F(FileHandle, AKnownFileReplacedMeanwhileReadsShortOrNothing) {
  // The size comes from the caller's stat; whatever stands at the path by the time it is
  // opened is read no further than that, and a pipe or a folder gives nothing, at once.
  const auto [grown, fifo, folder] = MakeFileFifoAndFolder("grown.jpg");
  char buffer[16] = {};
  std::string error;
  auto handle = TFileHandle::OpenKnownRegularFile(Utf8ToUtf16(grown), 4, error);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(handle->Size(), 4);
  for (const std::string& other : {fifo, folder}) {
    auto opened = TFileHandle::OpenKnownRegularFile(Utf8ToUtf16(other), 10, error);
    if (opened) {
      EXPECT_EQ(opened->ReadAt(0, buffer, 10), 0) << other;
    }
  }
  EXPECT_EQ(TFileHandle::OpenKnownRegularFile(Utf8ToUtf16(Path("missing")), 10, error), nullptr);
  EXPECT_FALSE(error.empty());

  TImageIO io;
  io.ParamsFromFile(Utf8ToUtf16(fifo), 10);
  EXPECT_EQ(io.Params().FileType(), 0);
}

TEST_F(FileHandle, ParametersOfAPipeAreNothingAndDoNotWait) {
  const test::TNamedPipe pipe(Path("pipe.tif"));
  ASSERT_TRUE(pipe.Ok());
  const std::string& fifo = pipe.Path();
  TImageIO io;
  io.ParamsFromFile(Utf8ToUtf16(fifo));
  EXPECT_EQ(io.Params().FileType(), 0);
}

}  // namespace
}  // namespace tw
