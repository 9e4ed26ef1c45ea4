// The layer section: records with masks, names and additional information, layer channel
// decoding positioned by the recorded lengths, user masks, and which files read layers.
#include <gtest/gtest.h>

#include "formats/psd/psd_layer_record.h"
#include "formats/psd/psd_layer_section.h"
#include "psd/psd_builder.h"
#include "psd/psd_test_read.h"

namespace tw::test {
namespace {

// Builds a mask block from top, left, bottom and right as big-endian 32-bit words, then two zero
// bytes, and resizes it to size. For example, size 8 keeps only top and left, 18 is exactly the
// written fields, and 20 or 36 add zero padding.
TBytes MaskBlock(int32_t top, int32_t left, int32_t bottom, int32_t right, size_t size) {
  TBigEndianWriter w;
  w.U32(static_cast<uint32_t>(top)).U32(static_cast<uint32_t>(left));
  w.U32(static_cast<uint32_t>(bottom)).U32(static_cast<uint32_t>(right)).U8(0).U8(0);
  w.bytes.resize(size, 0);
  return w.bytes;
}

// A 2 x 1 RGB layer at (left 3, top 1) with transparency, named "Ink".
TPSDLayerDesc RgbLayer() {
  TPSDLayerDesc layer;
  layer.top = 1;
  layer.left = 3;
  layer.bottom = 2;
  layer.right = 5;
  // Channel -1 is transparency. Channel 0 is PackBits-packed with a row width of 2, while the
  // others are raw, so one layer exercises both decoders.
  layer.channels = {{-1, RawChannel({0, 128}), {}},
                    {0, PackBitsChannel({10, 11}, 2), {}},
                    {1, RawChannel({20, 21}), {}},
                    {2, RawChannel({30, 31}), {}}};
  // Opacity 51 reads back as 51 / 255, and flags 2 reads back as an invisible layer.
  layer.opacity = 51;
  layer.clipping = 1;
  layer.flags = 2;
  layer.name = "Ink";
  // Two additional-information blocks are given. The second one, "lyid" with 4 bytes, is what the
  // record parsing test checks by index.
  layer.additional = {{"luni", TBytes(8, 1)}, {"lyid", {0, 0, 0, 7}}};
  return layer;
}

std::vector<TBytes> GreyPlanes() {
  // Three 6-byte merged planes, one per colour channel of the 2 x 3 picture, filled with 90, 91
  // and 92.
  return {TBytes(6, 90), TBytes(6, 91), TBytes(6, 92)};
}

TEST(PSDLayers, OneLayerFileReadsItsLayerAndTheMergedImage) {
  const TBytes file = TPSDBuilder(3, 2, 3, 8, 3).Layer(RgbLayer()).Merged(GreyPlanes(), 0).Build();
  const TPSDReadResult read = ReadPSD(file);
  ASSERT_FALSE(read.aborted);
  ASSERT_EQ(read.layers.size(), 1u);
  const TImgLayer& layer = *read.layers[0];
  EXPECT_EQ(layer.PosX, 3);
  EXPECT_EQ(layer.PosY, 1);
  EXPECT_DOUBLE_EQ(layer.Opacity, 51 / 255.0);
  EXPECT_EQ(layer.Name, "Ink");
  EXPECT_FALSE(layer.Visible);
  EXPECT_FALSE(layer.Cropped);
  EXPECT_FALSE(layer.IsMask);
  ASSERT_EQ(layer.Bitmap().PixelFormat(), pf24RGB);
  EXPECT_EQ(Pixel24(layer.Bitmap(), 0, 0), (TRGB{30, 20, 10}));
  EXPECT_EQ(Pixel24(layer.Bitmap(), 1, 0), (TRGB{31, 21, 11}));
  ASSERT_TRUE(layer.Bitmap().HasAlphaChannel());
  // AlphaChannel is reached through a non-const bitmap, hence the const_cast on the layer.
  const uint8_t* alpha = const_cast<TImgLayer&>(layer).Bitmap().AlphaChannel().GetScanLine(0);
  EXPECT_EQ(alpha[0], 0);
  // The transparency bytes 0 and 128 land unchanged in the alpha plane.
  EXPECT_EQ(alpha[1], 128);
  // The merged image is still the picture.
  EXPECT_EQ(read.bitmap->Width(), 3);
  // Pixel (2, 1) is the last one of the 3 x 2 merged picture, so all six bytes of each plane were
  // read.
  EXPECT_EQ(Pixel24(*read.bitmap, 2, 1), (TRGB{92, 91, 90}));
}

TEST(PSDLayers, TwoLayersAreSkippedUnlessLayersAreLoaded) {
  TPSDLayerDesc second = RgbLayer();
  second.name = "Second";
  const TBytes file =
      TPSDBuilder(3, 2, 3, 8, 3).Layer(RgbLayer()).Layer(second).Merged(GreyPlanes(), 1).Build();

  // Without loadLayers a two-layer file yields no layers at all, though the single-layer file
  // above does yield its layer.
  const TPSDReadResult plugin = ReadPSD(file);
  EXPECT_TRUE(plugin.layers.empty());
  EXPECT_EQ(Pixel24(*plugin.bitmap, 0, 0), (TRGB{92, 91, 90}));

  std::vector<int> reported;
  const TPSDReadResult loaded = ReadPSD(file, {.loadLayers = true, .progress = &reported});
  // The exact progress sequence 0, 0, 50 is pinned, so moving or adding progress reports breaks
  // this check.
  EXPECT_EQ(reported, (std::vector<int>{0, 0, 50}));
  ASSERT_EQ(loaded.layers.size(), 2u);
  EXPECT_EQ(loaded.layers[1]->Name, "Second");
  EXPECT_EQ(Pixel24(loaded.layers[1]->Bitmap(), 1, 0), (TRGB{31, 21, 11}));
  // Layers take the merged image's place.
  EXPECT_TRUE(loaded.bitmap->IsEmpty());
}

TEST(PSDLayers, NegativeLayerCountCountsItsAbsoluteValue) {
  // The count is written as -1, and the reader must take its absolute value to find the one
  // record.
  const TBytes file =
      TPSDBuilder(3, 2, 3, 8, 3).Layer(RgbLayer()).LayerCount(-1).Merged(GreyPlanes(), 0).Build();
  const TPSDReadResult read = ReadPSD(file);
  ASSERT_EQ(read.layers.size(), 1u);
  EXPECT_EQ(read.layers[0]->Name, "Ink");
}

TEST(PSDLayers, MaskBlocksOfAnySizeKeepTheFollowingFieldsInPlace) {
  // Each size must be skipped by its recorded length. Otherwise the blending ranges, the name and
  // the channel data after the mask would be read from the wrong offset.
  for (size_t maskSize : {0u, 8u, 18u, 20u, 36u}) {
    TPSDLayerDesc layer = RgbLayer();
    layer.maskBlock = maskSize ? MaskBlock(0, 0, 1, 1, maskSize) : TBytes{};
    // Forty filler bytes of blending ranges must also be skipped by length before the name is
    // reached.
    layer.blendingRanges = TBytes(40, 0xEE);
    const TBytes file = TPSDBuilder(3, 2, 3, 8, 3).Layer(layer).Merged(GreyPlanes(), 0).Build();
    const TPSDReadResult read = ReadPSD(file);
    ASSERT_EQ(read.layers.size(), 1u) << maskSize;
    EXPECT_EQ(read.layers[0]->Name, "Ink") << maskSize;
    EXPECT_EQ(Pixel24(read.layers[0]->Bitmap(), 1, 0), (TRGB{31, 21, 11})) << maskSize;
  }
}

TEST(PSDLayers, RecordParsingKeepsTheAdditionalInformationKeys) {
  TPSDLayerDesc desc = RgbLayer();
  desc.maskBlock = MaskBlock(-4, -5, 6, 7, 36);
  const TBytes file = TPSDBuilder(3, 2, 3, 8, 3).Layer(desc).Build();
  // The first record starts after header (26), colour mode data, resources, the section
  // length, the layer information length and the count.
  TImgMemStream stream = TImgMemStream::View(file);
  // The offset is 26 + 4 + 4 + 4 + 4 + 2 = 44, which holds only because the builder writes empty
  // colour mode data and no resources here.
  stream.SetPosition(26 + 4 + 4 + 4 + 4 + 2);
  TPSDInput input(stream);
  TPSDLayerRecord record;
  ASSERT_TRUE(ReadPSDLayerRecord(input, record));
  EXPECT_EQ(record.channels.size(), 4u);
  // Channel ids are signed, so the transparency channel stays -1.
  EXPECT_EQ(record.channels[0].id, -1);
  // Negative mask coordinates such as -4 and -5 must survive as signed values.
  EXPECT_EQ(record.mask.top, -4);
  EXPECT_EQ(record.mask.left, -5);
  EXPECT_EQ(record.mask.bottom, 6);
  EXPECT_EQ(record.mask.right, 7);
  EXPECT_EQ(record.name, "Ink");
  ASSERT_EQ(record.additional.size(), 2u);
  EXPECT_EQ(std::string(record.additional[1].key.data(), 4), "lyid");
  EXPECT_EQ(record.additional[1].length, 4u);
}

TEST(PSDLayers, UserMaskOfASixteenBitDocumentIsEightBitGrey) {
  TPSDLayerDesc layer;
  layer.bottom = 1;
  layer.right = 2;
  layer.maskBlock = MaskBlock(5, 6, 7, 9, 20);  // 3 x 2 mask at (6, 5)
  TBigEndianWriter mask;
  // Six 16-bit samples form the 3 x 2 mask. The checks below show the high byte is kept: 0x4400
  // gives 0x44 and 0x66FF gives 0x66.
  mask.U16(0x1100).U16(0x2200).U16(0x3300).U16(0x4400).U16(0x5500).U16(0x66FF);
  TBigEndianWriter grey;
  // A 16-bit grey value of 0xCD00 becomes 0xCD in every component of the layer pixel checked
  // below.
  grey.U16(0xAB00).U16(0xCD00);
  // Channel -2 is the user mask. It is PackBits-packed with a row size of 6 bytes, which is three
  // 16-bit samples.
  layer.channels = {{-2, PackBitsChannel(mask.bytes, 6), {}}, {0, RawChannel(grey.bytes), {}}};
  const TBytes file = TPSDBuilder(1, 1, 2, 16, 1).Layer(layer).Build();
  const TPSDReadResult read = ReadPSD(file);
  // The user mask comes back as a separate layer placed after its image layer, so one layer record
  // gives two layers.
  ASSERT_EQ(read.layers.size(), 2u);
  const TImgLayer& maskLayer = *read.layers[1];
  EXPECT_TRUE(maskLayer.IsMask);
  EXPECT_FALSE(maskLayer.Visible);
  EXPECT_EQ(maskLayer.PosX, 6);
  EXPECT_EQ(maskLayer.PosY, 5);
  ASSERT_EQ(maskLayer.Bitmap().PixelFormat(), pf8g);
  ASSERT_EQ(maskLayer.Bitmap().Width(), 3);
  ASSERT_EQ(maskLayer.Bitmap().Height(), 2);
  const uint8_t* row1 = maskLayer.Bitmap().GetScanLine(1);
  EXPECT_EQ(row1[0], 0x44);
  EXPECT_EQ(row1[2], 0x66);
  EXPECT_EQ(Pixel24(read.layers[0]->Bitmap(), 1, 0), (TRGB{0xCD, 0xCD, 0xCD}));
}

TEST(PSDLayers, UnknownChannelsCannotShiftTheOthers) {
  TPSDLayerDesc layer = RgbLayer();
  // A second user mask (-3) and an unknown channel 7 between the colour channels.
  layer.channels.insert(layer.channels.begin() + 2, {-3, RawChannel({1, 2, 3, 4, 5}), {}});
  layer.channels.insert(layer.channels.begin() + 4, {7, PackBitsChannel({9, 9}, 2), {}});
  const TBytes file = TPSDBuilder(3, 2, 3, 8, 3).Layer(layer).Merged(GreyPlanes(), 0).Build();
  const TPSDReadResult read = ReadPSD(file);
  ASSERT_EQ(read.layers.size(), 1u);
  EXPECT_EQ(Pixel24(read.layers[0]->Bitmap(), 0, 0), (TRGB{30, 20, 10}));
  EXPECT_EQ(Pixel24(read.layers[0]->Bitmap(), 1, 0), (TRGB{31, 21, 11}));
  // The merged image after the layer section is still found intact.
  EXPECT_EQ(Pixel24(*read.bitmap, 0, 0), (TRGB{92, 91, 90}));
}

TEST(PSDLayers, EmptyLayersAndTheirMasksAreRemoved) {
  TPSDLayerDesc empty;
  empty.name = "empty";
  empty.maskBlock = MaskBlock(0, 0, 1, 1, 20);
  // The layer sets no bounds and its channel 0 is empty, so it has no pixels. Its -2 mask carries
  // a byte but must be dropped along with it.
  empty.channels = {{0, RawChannel({}), {}}, {-2, RawChannel({77}), {}}};
  TPSDLayerDesc kept = RgbLayer();
  const TBytes file =
      TPSDBuilder(3, 2, 3, 8, 3).Layer(empty).Layer(kept).Merged(GreyPlanes(), 0).Build();
  const TPSDReadResult read = ReadPSD(file, {.loadLayers = true});
  ASSERT_EQ(read.layers.size(), 1u);
  EXPECT_EQ(read.layers[0]->Name, "Ink");
}

TEST(PSDLayers, RemovalWalksTheWholeList) {
  TImgLayerList layers;
  // Each layer's bitmap is allocated only for a non-zero width, and its name is the width plus "m"
  // for a mask.
  auto add = [&layers](int width, bool mask) {
    auto layer = std::make_unique<TImgLayer>();
    layer->IsMask = mask;
    if (width) layer->Bitmap().Allocate(width, 1, pf8g);
    layer->Name = std::to_string(width) + (mask ? "m" : "");
    layers.push_back(std::move(layer));
  };
  add(0, false);
  add(4, true);  // mask of an empty layer: removed too
  add(2, false);
  add(0, true);  // an empty mask on its own
  add(0, false);
  add(3, false);
  // Trace of the list: "0" is empty; "4m" is a mask following an empty layer; "2" is kept; "0m"
  // and "0" are empty; "3" is kept. Only "2" and "3" remain.
  RemoveEmptyPSDLayers(layers);
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0]->Name, "2");
  EXPECT_EQ(layers[1]->Name, "3");
}

TEST(PSDLayers, LayerChannelsWhoseDataCannotFillThemDecodeNothing) {
  TPSDLayerDesc layer = RgbLayer();
  // 100000 rows of 2 bytes cannot come from two stored bytes per channel, so the layer is dropped
  // rather than decoded, and the merged image is still read.
  layer.bottom = 1 + 100000;  // 100000 rows claimed, two bytes given
  const TBytes file = TPSDBuilder(3, 2, 3, 8, 3).Layer(layer).Merged(GreyPlanes(), 0).Build();
  const TPSDReadResult read = ReadPSD(file);
  EXPECT_TRUE(read.layers.empty());
  EXPECT_EQ(Pixel24(*read.bitmap, 0, 0), (TRGB{92, 91, 90}));
}

}  // namespace
}  // namespace tw::test
