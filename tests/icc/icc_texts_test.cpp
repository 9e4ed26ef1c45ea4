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
using test::GetU32BE;
using test::MlucRecordLength;
using test::MlucTag;
using test::PutChars;
using test::PutU32BE;
using test::Renamed;
using test::Retyped;
using test::TagEntry;
using test::TextTag;
using test::TTestTag;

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

TEST(ICCTexts, TextsAreReadByTheirTagType) {
  struct TCase {
    const char* what;
    std::vector<TTestTag> tags;
    const char* description;
    const char* copyright;
  };
  const TCase cases[] = {
      {"version 2 types",
       {DescTag("Plain RGB"), TextTag("cprt", "Made here")},
       "Plain RGB",
       "Made here"},
      {"copyright of description type", {Renamed(DescTag("Made here"), "cprt")}, "", "Made here"},
      {"description of text type", {TextTag("desc", "Plain RGB")}, "Plain RGB", ""},
      {"multi-localised, en-US among several",
       {MlucTag("desc", {{"deDE", u"Einfach"}, {"enUS", u"Plain"}, {"frFR", u"Simple"}}),
        MlucTag("cprt", {{"enGB", u"Public"}, {"enUS", u"Public Domain"}})},
       "Plain",
       "Public Domain"},
      // English of another country is no better than any record: the first one is taken.
      {"multi-localised, no en-US",
       {MlucTag("desc", {{"frFR", u"Simple"}, {"enGB", u"Plain"}}),
        MlucTag("cprt", {{"deDE", u"Gemeinfrei"}})},
       "Simple",
       "Gemeinfrei"},
      {"multi-localised, converted to UTF-8",
       {MlucTag("desc", {{"enUS", u"Gr\u00FC\u00DFe \u20AC \U0001F600"}}),
        MlucTag("cprt", {{"enUS", u"\u00A9 2024"}})},
       "Gr\u00FC\u00DFe \u20AC \U0001F600",
       "\u00A9 2024"},
      {"multi-localised, lone surrogates",
       {MlucTag("desc", {{"enUS", std::u16string(u"a") + char16_t(0xD800) + u"b"}}),
        MlucTag("cprt", {{"enUS", std::u16string(u"c") + char16_t(0xDC00)}})},
       "a\uFFFDb",
       "c\uFFFD"},
      {"multi-localised, cut at U+0000",
       {MlucTag("desc", {{"enUS", std::u16string(u"Shown\0hidden", 12)}})},
       "Shown",
       ""},
      {"multi-localised without records", {MlucTag("desc", {})}, "", ""},
      {"unknown types",
       {Retyped(DescTag("Plain RGB"), "XYZ "), Retyped(TextTag("cprt", "Made"), "mluC")},
       "",
       ""},
      {"a later tag of unknown type leaves no text",
       {DescTag("Plain RGB"), Retyped(DescTag("Other"), "sig ")},
       "",
       ""},
  };
  for (const TCase& c : cases) {
    const TICCTexts texts = ExtractICCTexts(BuildProfile(c.tags));
    EXPECT_EQ(texts.Description, c.description) << c.what;
    EXPECT_EQ(texts.Copyright, c.copyright) << c.what;
  }
}

TEST(ICCTexts, MultiLocalisedRecordsStayInsideTheTagAndTheProfile) {
  // The description tag comes first, so its record can point into the copyright tag behind
  // it: bytes of the profile, but not of the tag.
  const std::vector<TTestTag> tags = {MlucTag("desc", {{"enUS", u"Plain"}}),
                                      TextTag("cprt", "Made here")};
  const auto tagStart = [](const std::vector<uint8_t>& p) { return GetU32BE(p, TagEntry(0) + 4); };
  const auto tagSize = [](const std::vector<uint8_t>& p) { return GetU32BE(p, TagEntry(0) + 8); };
  const auto record = [&](const std::vector<uint8_t>& p) {
    return tagStart(p) + MlucRecordLength(0);
  };
  using TDamage = std::function<void(std::vector<uint8_t>&)>;
  const std::vector<std::pair<const char*, TDamage>> damages = {
      {"text past the tag", [&](auto& p) { PutU32BE(p, record(p), 12); }},
      {"offset past the tag", [&](auto& p) { PutU32BE(p, record(p) + 4, tagSize(p) + 2); }},
      {"offset far away", [&](auto& p) { PutU32BE(p, record(p) + 4, 0xFFFFFFFE); }},
      {"length far away", [&](auto& p) { PutU32BE(p, record(p), 0xFFFFFFFE); }},
      {"record table past the tag", [&](auto& p) { PutU32BE(p, TagEntry(0) + 8, 20); }},
      {"record size not 12", [&](auto& p) { PutU32BE(p, tagStart(p) + 12, 16); }},
      {"tag too small for its counts", [&](auto& p) { PutU32BE(p, TagEntry(0) + 8, 10); }},
  };
  for (const auto& [name, damage] : damages) {
    auto profile = BuildProfile(tags);
    damage(profile);
    const TICCTexts texts = ExtractICCTexts(profile);
    EXPECT_EQ(texts.Description, "") << name;
    EXPECT_EQ(texts.Copyright, "Made here") << name;
  }

  // A record count larger than the table: the records that are there still count.
  auto manyRecords = BuildProfile(tags);
  PutU32BE(manyRecords, tagStart(manyRecords) + 8, 0xFFFFFFFF);
  EXPECT_EQ(ExtractICCTexts(manyRecords).Description, "Plain");

  // The last tag's declared size reaches past the end of the profile, which cuts its text.
  const auto last =
      BuildProfile({TextTag("cprt", "Made here"), MlucTag("desc", {{"enUS", u"Plain"}})});
  const size_t textEnd = GetU32BE(last, TagEntry(1) + 4) + 16 + 12 + 10;
  for (const size_t cut : {textEnd - 1, textEnd - 10, textEnd - 11, textEnd - 20}) {
    std::vector<uint8_t> profile(last.begin(), last.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_EQ(ExtractICCTexts(profile).Description, "") << "cut at " << cut;
    EXPECT_EQ(ExtractICCTexts(profile).Copyright, "Made here") << "cut at " << cut;
  }
  std::vector<uint8_t> whole(last.begin(), last.begin() + static_cast<std::ptrdiff_t>(textEnd));
  EXPECT_EQ(ExtractICCTexts(whole).Description, "Plain");
}

TEST(ICCTexts, EightBitTextsAreUtf8WhenValidElseWindows1252) {
  struct TCase {
    std::string stored;
    std::string shown;  // UTF-8
  };
  const TCase cases[] = {
      {"Plain ASCII", "Plain ASCII"},
      {"Caf\xC3\xA9 \xC2\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
       "Caf\xC3\xA9 \xC2\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"\xA9 1998 Maker", "\xC2\xA9 1998 Maker"},
      {"\x80", "\xE2\x82\xAC"},
      {"\x81", "\xC2\x81"},
      {"\x8D\x8F\x90\x9D", "\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
      {"\x99\x9F\xFF", "\xE2\x84\xA2\xC5\xB8\xC3\xBF"},
      // One byte that is not UTF-8 makes the whole text Windows-1252.
      {"Caf\xC3\xA9 \xA9", "Caf\xC3\x83\xC2\xA9 \xC2\xA9"},
      // Overlong forms, encoded surrogates and cut sequences are not UTF-8.
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
      {"ab\xE2\x82", "ab\xC3\xA2\xE2\x80\x9A"},
      {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
  };
  for (const TCase& c : cases) {
    const auto profile = BuildProfile({DescTag(c.stored), TextTag("cprt", c.stored)});
    const TICCTexts texts = ExtractICCTexts(profile);
    EXPECT_EQ(texts.Description, c.shown) << c.stored;
    EXPECT_EQ(texts.Copyright, c.shown) << c.stored;
  }
}

TEST(ICCTexts, LengthLimitCountsStoredBytesNotUtf8Bytes) {
  // 999 stored bytes are taken even though their UTF-8 form is three times as long.
  auto profile =
      BuildProfile({TextTag("cprt", "Short"), TextTag("cprt", std::string(999, '\x80'))});
  PutU32BE(profile, TagEntry(1) + 8, 20);
  std::string euros;
  for (int i = 0; i < 999; ++i) euros += "\xE2\x82\xAC";
  EXPECT_EQ(ExtractICCTexts(profile).Copyright, euros);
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
