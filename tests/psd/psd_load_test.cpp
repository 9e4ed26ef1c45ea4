// The PSD load of the image reader front end: a one-layer file gives the picture the layer's
// transparency at the layer's position; files with more layers give none.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "imageio/image_io.h"
#include "psd/psd_builder.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

class PSDLoad : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove(fPath); }

  // Writes the file and loads it through the front end.
  void Load(const TBytes& file) {
    fPath = fs::temp_directory_path() /
            ("tw_psd_load_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".psd");
    std::ofstream(fPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    const std::string narrow = fPath.string();
    fIO.LoadFromFilePSD(std::u16string(narrow.begin(), narrow.end()));
  }

  fs::path fPath;
  TImageIO fIO;
};

// A 200 x 200 grey picture with one 100 x 50 layer at (10, 20) whose transparency rises
// along each row.
TBytes OneLayerFile(int layerCount) {
  TBytes transparency;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x) transparency.push_back(static_cast<uint8_t>(x + 1));
  TPSDLayerDesc layer;
  layer.top = 20;
  layer.left = 10;
  layer.bottom = 70;
  layer.right = 110;
  layer.channels = {{-1, PackBitsChannel(transparency, 100), {}},
                    {0, PackBitsChannel(TBytes(5000, 1), 100), {}},
                    {1, PackBitsChannel(TBytes(5000, 2), 100), {}},
                    {2, PackBitsChannel(TBytes(5000, 3), 100), {}}};
  TPSDBuilder builder(3, 200, 200, 8, 3);
  for (int i = 0; i < layerCount; ++i) builder.Layer(layer);
  return builder.Merged({TBytes(40000, 60), TBytes(40000, 60), TBytes(40000, 60)}, 1).Build();
}

TEST_F(PSDLoad, OneLayerGivesItsTransparencyAtItsPosition) {
  Load(OneLayerFile(1));
  EXPECT_EQ(fIO.Params().FileType(), 24);
  TImgBitmap& bitmap = fIO.ImgBitmap();
  ASSERT_EQ(bitmap.Width(), 200);
  ASSERT_EQ(bitmap.PixelFormat(), pf24RGB);
  ASSERT_TRUE(bitmap.HasAlphaChannel());
  TImgBitmap& alpha = bitmap.AlphaChannel();
  EXPECT_EQ(alpha.GetScanLine(20)[10], 1);
  EXPECT_EQ(alpha.GetScanLine(69)[109], 100);
  EXPECT_EQ(alpha.GetScanLine(45)[60], 51);
  EXPECT_EQ(alpha.GetScanLine(19)[10], 0);
  EXPECT_EQ(alpha.GetScanLine(20)[9], 0);
  EXPECT_EQ(alpha.GetScanLine(70)[50], 0);
  EXPECT_EQ(alpha.GetScanLine(30)[110], 0);
  EXPECT_EQ(alpha.GetScanLine(199)[199], 0);
  EXPECT_EQ(bitmap.GetScanLine(0)[0], 60);
}

TEST_F(PSDLoad, TwoLayersGiveNoTransparency) {
  Load(OneLayerFile(2));
  TImgBitmap& bitmap = fIO.ImgBitmap();
  ASSERT_EQ(bitmap.Width(), 200);
  EXPECT_FALSE(bitmap.HasAlphaChannel());
}

}  // namespace
}  // namespace tw::test
