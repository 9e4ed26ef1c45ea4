// Real TIFF files read for their parameters, compared with what independent tools report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/tiff/tags_read_helper.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

// Both tests skip when this folder is absent.
const fs::path kCorpus = fs::path(TW_SOURCE_DIR).parent_path() / "shared" / "corpus";

// One expected field: a code and an integer or text value (absent when skipped).
struct TExpected {
  // Set only when the object has that key; the test compares widths and heights only when the code
  // is 1, and the interop index only when it is 11.
  std::optional<int> Rc;
  std::optional<long> Number;
  std::optional<std::string> Text;
};

struct TCorpusEntry {
  std::string File;
  std::vector<TExpected> Fields;
};

// Reads the JSON string that starts at text[pos] (a quote); pos moves past it.
std::string ReadJSONString(const std::string& text, size_t& pos) {
  std::string out;
  // A backslash makes the next character literal, so \" gives a quote and \n gives n. For "a\"b"
  // at pos 0 the result is a"b and pos ends at 6, past the closing quote.
  for (++pos; pos < text.size() && text[pos] != '"'; ++pos) {
    if (text[pos] == '\\' && pos + 1 < text.size()) ++pos;
    out += text[pos];
  }
  ++pos;
  return out;
}

// The fields of one line: {"file": ..., "expect": [{...}, ...]}. Enough JSON for this file.
std::optional<TCorpusEntry> ParseLine(const std::string& line) {
  TCorpusEntry entry;
  size_t pos = line.find("\"file\"");
  if (pos == std::string::npos) return std::nullopt;
  // Skips the six characters of "file" with its quotes, then finds the quote that opens its value.
  pos = line.find('"', pos + 6);
  entry.File = ReadJSONString(line, pos);
  pos = line.find("\"expect\"", pos);
  if (pos == std::string::npos) return std::nullopt;
  // Each brace after "expect" opens one field, kept in order. The first closing brace ends it, so
  // objects must not nest. Setting pos to end makes the next search start after this object.
  while ((pos = line.find('{', pos)) != std::string::npos) {
    const size_t end = line.find('}', pos);
    const std::string object = line.substr(pos, end - pos);
    TExpected field;
    const size_t rc = object.find("\"rc\":");
    // Five characters skip "rc":, and stoi passes over leading spaces.
    if (rc != std::string::npos) field.Rc = std::stoi(object.substr(rc + 5));
    const size_t value = object.find("\"value\":");
    if (value != std::string::npos) {
      // Eight characters skip "value":, then any spaces. A quote means text; a sign or digit means
      // a number.
      size_t at = object.find_first_not_of(' ', value + 8);
      if (object[at] == '"')
        field.Text = ReadJSONString(object, at);
      else if (object[at] == '-' || isdigit(static_cast<unsigned char>(object[at])))
        field.Number = std::stol(object.substr(at));
    }
    entry.Fields.push_back(field);
    pos = end;
  }
  return entry;
}

bool IsTIFFName(const std::string& file) {
  const auto extension = fs::path(file).extension().string();
  return extension == ".tif" || extension == ".tiff" || extension == ".TIF";
}

TEST(TIFFCorpus, SizeAndInteropIndexMatchIndependentTools) {
  std::ifstream expected(kCorpus / "expected.jsonl");
  if (!expected) GTEST_SKIP() << "no corpus at " << kCorpus;
  int compared = 0;
  std::string line;
  while (std::getline(expected, line)) {
    const auto entry = ParseLine(line);
    // Fields 3, 4 and 12 are read below, so lines with fewer than 13 are skipped.
    if (!entry || !IsTIFFName(entry->File) || entry->Fields.size() < 13) continue;
    std::ifstream file(kCorpus / entry->File, std::ios::binary);
    if (!file) continue;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    TIOParamsVals params;
    test::ReadTIFFParams(bytes, &params);
    const auto& width = entry->Fields[3];
    const auto& height = entry->Fields[4];
    const auto& interop = entry->Fields[12];
    if (width.Rc == 1 && width.Number) {
      EXPECT_EQ(params.Width(), *width.Number) << entry->File;
      ++compared;
    }
    if (height.Rc == 1 && height.Number) {
      EXPECT_EQ(params.Height(), *height.Number) << entry->File;
    }
    if (interop.Rc == 11 && interop.Text) {
      EXPECT_EQ(params.EXIF_InteropIndex(), *interop.Text) << entry->File;
    }
  }
  // Guards against a corpus in which nothing was actually compared.
  EXPECT_GT(compared, 10);
}

// Every TIFF of the corpus, damaged ones included, reads without harm in parameters mode.
TEST(TIFFCorpus, EveryFileReadsForParameters) {
  if (!fs::exists(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
  for (const auto& item : fs::recursive_directory_iterator(kCorpus)) {
    if (!item.is_regular_file() || !IsTIFFName(item.path().string())) continue;
    std::ifstream file(item.path(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    TIOParamsVals params;
    test::ReadTIFFParams(bytes, &params);
    // Each file is read again without a parameters object, so that call must also come through.
    test::ReadTIFFParams(bytes, nullptr);
  }
}

}  // namespace
}  // namespace tw
