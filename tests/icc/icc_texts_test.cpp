// Description, copyright and colour space texts taken from profile bytes, including damaged
// tag tables.
#include "icc/icc_texts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "icc/img_icc.h"
#include "icc_profile_builder.h"

namespace tw {
namespace {

using test::BuildProfile;
using test::DescTag;
using test::PutChars;
using test::PutU32BE;
using test::TagEntry;
using test::TextTag;

TEST(ICCTexts, Version2TextsComeFromFixedOffsets) {
  const auto profile = BuildProfile({TextTag("cprt", "Made here"), DescTag("Plain RGB")});
  const TICCTexts texts = ExtractICCTexts(profile);
  EXPECT_EQ(texts.Description, "Plain RGB");
  EXPECT_EQ(texts.Copyright, "Made here");
  EXPECT_EQ(texts.InputColorSpace, "RGB ");
  EXPECT_EQ(texts.OutputColorSpace, "XYZ ");
}

TEST(ICCTexts, DescriptionEndsAtFirstZeroByte) {
  using namespace std::string_literals;
  const auto profile = BuildProfile({DescTag("Shown\0hidden"s)});
  EXPECT_EQ(ExtractICCTexts(profile).Description, "Shown");
}

TEST(ICCTexts, ColourSpaceSignaturesAreCutAtZero) {
  auto profile = BuildProfile({});
  PutChars(profile, 16, std::string("GR\0\0", 4));
  EXPECT_EQ(ExtractICCTexts(profile).InputColorSpace, "GR");
}

TEST(ICCTexts, ProfilesOf128BytesOrLessGiveNothing) {
  auto profile = BuildProfile({});
  profile.resize(128);
  const TICCTexts texts = ExtractICCTexts(profile);
  EXPECT_EQ(texts.InputColorSpace, "");
  EXPECT_EQ(texts.OutputColorSpace, "");
  EXPECT_TRUE(ExtractICCTexts({}).Description.empty());

  profile.resize(129);  // one byte more: the header texts appear, the tag count is cut off
  EXPECT_EQ(ExtractICCTexts(profile).InputColorSpace, "RGB ");
  EXPECT_EQ(ExtractICCTexts(profile).Description, "");
}

TEST(ICCTexts, TagCountLimits) {
  struct TCase {
    uint32_t count;
    const char* description;
  };
  // The second entry points past the end and ends the walk, so a count of 1000 still
  // delivers the first entry; above 1000 (or negative) nothing is read at all.
  for (const TCase c : {TCase{1000, "Counted"}, TCase{1001, ""}, TCase{0xFFFFFFFF, ""},
                        TCase{0x80000000, ""}, TCase{0, ""}}) {
    auto profile = BuildProfile({DescTag("Counted"), DescTag("Stop")});
    PutU32BE(profile, TagEntry(1) + 4, static_cast<uint32_t>(profile.size()) + 1);
    PutU32BE(profile, 128, c.count);
    EXPECT_EQ(ExtractICCTexts(profile).Description, c.description) << "count " << c.count;
  }
}

TEST(ICCTexts, OutOfRangeEntryStopsTheWalk) {
  using TDamage = std::function<void(std::vector<uint8_t>&)>;
  const auto length = [](const std::vector<uint8_t>& p) { return static_cast<uint32_t>(p.size()); };
  const std::vector<std::pair<const char*, TDamage>> damages = {
      {"offset past end", [&](auto& p) { PutU32BE(p, TagEntry(0) + 4, length(p) + 1); }},
      {"negative offset", [](auto& p) { PutU32BE(p, TagEntry(0) + 4, 0xFFFFFFF0); }},
      {"size past end", [&](auto& p) { PutU32BE(p, TagEntry(0) + 8, length(p) + 1); }},
      {"negative size", [](auto& p) { PutU32BE(p, TagEntry(0) + 8, 0x80000000); }},
  };
  for (const auto& [name, damage] : damages) {
    // The damaged first entry is a harmless tag; the description after it is never reached.
    auto profile = BuildProfile({TextTag("dmnd", "Maker"), DescTag("Unreached")});
    damage(profile);
    EXPECT_EQ(ExtractICCTexts(profile).Description, "") << name;
  }
}

TEST(ICCTexts, TextsAreTakenOnlyFromInsideTheData) {
  // An offset equal to the length passes the range check but has no bytes behind it.
  auto atEnd = BuildProfile({DescTag("Earlier"), DescTag("x")});
  PutU32BE(atEnd, TagEntry(1) + 4, static_cast<uint32_t>(atEnd.size()));
  EXPECT_EQ(ExtractICCTexts(atEnd).Description, "");

  // A text with no zero byte before the end of the data is taken up to the end.
  auto unterminated = BuildProfile({DescTag("Runs to the end", 0)});
  unterminated.resize(TagEntry(1) + 12 + 15);  // the data end right after the last letter
  EXPECT_EQ(ExtractICCTexts(unterminated).Description, "Runs to the end");

  // A tag table longer than the data: the entry cut by the end ends the walk safely.
  auto cutTable = BuildProfile({DescTag("First"), DescTag("Second")});
  cutTable.resize(TagEntry(1) + 6);
  EXPECT_EQ(ExtractICCTexts(cutTable).Description, "");
}

TEST(ICCTexts, DeclaredSizeOf1000OrMoreIsIgnored) {
  for (const auto& [size, expected] : {std::pair<uint32_t, const char*>{999, "Big"},
                                       std::pair<uint32_t, const char*>{1000, "Small"},
                                       std::pair<uint32_t, const char*>{4000, "Small"}}) {
    auto profile = BuildProfile({DescTag("Small"), DescTag("Big", 4000)});
    PutU32BE(profile, TagEntry(1) + 8, size);
    EXPECT_EQ(ExtractICCTexts(profile).Description, expected) << "size " << size;
  }
}

TEST(ICCTexts, TextsOf1000CharactersOrMoreAreNotTaken) {
  // The size field is small; only the text itself is long.
  for (const auto& [length, taken] : {std::pair<size_t, bool>{999, true}, {1000, false}}) {
    auto profile =
        BuildProfile({TextTag("cprt", "Short"), TextTag("cprt", std::string(length, 'c'))});
    PutU32BE(profile, TagEntry(1) + 8, 20);
    EXPECT_EQ(ExtractICCTexts(profile).Copyright, taken ? std::string(length, 'c') : "Short")
        << "length " << length;
  }
}

TEST(ICCTexts, LaterTagOfTheSameSignatureWins) {
  const auto profile = BuildProfile(
      {DescTag("First"), TextTag("cprt", "One"), DescTag("Second"), TextTag("cprt", "Two")});
  EXPECT_EQ(ExtractICCTexts(profile).Description, "Second");
  EXPECT_EQ(ExtractICCTexts(profile).Copyright, "Two");
}

TEST(ICCTexts, RandomlyDamagedTablesGiveBoundedTexts) {
  // Scrambled counts, offsets and sizes, and cut-off data: under the address sanitizer this
  // shows that no read leaves the bytes; everywhere it shows the length limits hold.
  const auto intact = BuildProfile({TextTag("cprt", "Copy"), DescTag("Desc"), DescTag("More")});
  uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 400; ++round) {
    auto profile = intact;
    for (int hits = 0; hits < 4; ++hits) {
      const size_t at = 128 + next() % (profile.size() - 131);
      PutU32BE(profile, at, next() % 3 == 0 ? next() : next() % 400);
    }
    profile.resize(129 + next() % (profile.size() - 128));
    TImgICC icc;
    icc.LoadFromBuffer(profile.data(), profile.size());
    EXPECT_LT(icc.Description().size(), 1000u);
    EXPECT_LT(icc.Copyright().size(), 1000u);
    EXPECT_LE(icc.Description().size(), profile.size());
  }
}

TEST(ICCTexts, HolderKeepsTextsOfBytesTheEngineRefuses) {
  // A tag table the colour engine cannot make a profile of still yields its texts.
  auto profile = BuildProfile({DescTag("Refused")});
  PutChars(profile, 36, "xxxx");  // no "acsp" signature
  TImgICC icc;
  icc.LoadFromBuffer(profile.data(), profile.size());
  EXPECT_FALSE(icc.IsValid());
  EXPECT_EQ(icc.Description(), "Refused");
  EXPECT_EQ(icc.RawLength(), static_cast<int>(profile.size()));
}

}  // namespace
}  // namespace tw
