/*
 * Tests the colour-name table: the built-in resource's size, its row count and sample rows, and
 * then the parsing rules on small texts. It checks how bytes split into lines, how a line splits
 * into name and value, case-insensitive lookup where the lowest matching row wins, and that
 * non-ASCII bytes become U+FFFD. FromText builds a table from any string, so each parsing rule can
 * be tested without the shipped resource.
 */
#include "colour/color_names.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/color_name_resource.h"

namespace tw {
namespace {

TColorNames FromText(const std::string& text) {
  return TColorNames(std::span<const unsigned char>(
      reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

TEST(ColorNamesResource, HoldsTheWholeTableInOrder) {
  // The byte size and the count of 157 rows fix the exact resource contents, so any edit to the
  // resource must update both numbers.
  EXPECT_EQ(ColorNameResource().size(), 2772u);
  const TColorNames& names = ColorNames();
  ASSERT_EQ(names.Count(), 157);
  struct TRow {
    int row;
    const char16_t* name;
    const char16_t* value;
  };
  // Name is the hex code before the equals sign and Value the colour name after it; 00FFFF and
  // 000000 each appear on more than one row, which the lookup test relies on.
  const TRow rows[] = {{0, u"00FFFF", u"Aqua (Cyan)"},       {4, u"000000", u"Black"},
                       {9, u"00FF00", u"Lime (Lightgreen)"}, {15, u"FFFF00", u"Yellow"},
                       {16, u"FFA500", u"Orange"},           {88, u"00FFFF", u"Aqua"},
                       {106, u"7B68EE", u"MediumSlateBlue"}, {156, u"000000", u"Black"}};
  for (const TRow& r : rows) {
    EXPECT_EQ(names.Name(r.row), r.name) << r.row;
    EXPECT_EQ(names.Value(r.row), r.value) << r.row;
  }
}

TEST(ColorNames, SplitsAtCarriageReturnLineFeedOrBoth) {
  struct TCase {
    std::string text;
    std::vector<std::u16string> lines;
  };
  // CRLF is one break but LF followed by CR is two, leaving an empty line between; a final break
  // adds no empty last line, and empty text gives no lines at all.
  const TCase cases[] = {
      {"a=1\r\nb=2\r\n", {u"a=1", u"b=2"}},
      {"a=1\rb=2\nc=3", {u"a=1", u"b=2", u"c=3"}},
      {"a=1\r\n\r\nb=2", {u"a=1", u"", u"b=2"}},
      {"a=1\n\rb=2", {u"a=1", u"", u"b=2"}},
      {"", {}},
      {"\r\n", {u""}},
  };
  for (const TCase& c : cases) {
    const TColorNames names = FromText(c.text);
    ASSERT_EQ(names.Count(), static_cast<int>(c.lines.size())) << c.text;
    for (int i = 0; i < names.Count(); ++i)
      EXPECT_EQ(names.Line(i), c.lines[static_cast<size_t>(i)]);
  }
}

TEST(ColorNames, NameAndValueSplitAtTheFirstEqualsSign) {
  const TColorNames names = FromText("k=v=w\nnoequals\n=empty\n");
  EXPECT_EQ(names.Name(0), u"k");
  EXPECT_EQ(names.Value(0), u"v=w");
  EXPECT_EQ(names.Name(1), u"noequals");
  EXPECT_EQ(names.Value(1), u"");
  EXPECT_EQ(names.Name(2), u"");
  EXPECT_EQ(names.Value(2), u"empty");
}

TEST(ColorNames, LooksUpCodesWithoutRegardToCaseFirstRowWins) {
  const TColorNames& names = ColorNames();
  // The lowest matching row wins, so 00ffff finds row 0 and not row 88; a code one digit short
  // finds nothing, so the whole name must match, not a prefix.
  EXPECT_EQ(names.IndexOfName(u"00ffff"), 0);
  EXPECT_EQ(names.IndexOfName(u"ff00FF"), 12);
  EXPECT_EQ(names.IndexOfName(u"FFA500"), 16);
  EXPECT_EQ(names.IndexOfName(u"7b68ee"), 106);
  EXPECT_EQ(names.IndexOfName(u"123456"), -1);
  EXPECT_EQ(names.IndexOfName(u"00FFF"), -1);
  // An empty key matches nothing, not even a line with an empty name part.
  EXPECT_EQ(FromText("=x\n").IndexOfName(u""), -1);
}

TEST(ColorNames, NonAsciiBytesBecomeReplacementCharacters) {
  // 0xE9 is not decoded as Latin-1 but replaced, since only ASCII bytes are kept as they are.
  const TColorNames names = FromText("A\xE9=x\n");
  EXPECT_EQ(names.Name(0), u"A\uFFFD");
}

}  // namespace
}  // namespace tw
