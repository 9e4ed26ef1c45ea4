// The code tables: every colour's codes must form a prefix-free set apart from the end of line,
// with the runs in table order.
#include "formats/tiff/fax/fax_code_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tw {
namespace {

std::vector<std::string> RunCodesOf(bool black) {
  std::vector<std::string> codes;
  for (const auto& code : black ? kFaxBlackTerminatingCodes : kFaxWhiteTerminatingCodes) {
    codes.push_back(code.bits);
  }
  for (const auto& code : black ? kFaxBlackMakeUpCodes : kFaxWhiteMakeUpCodes) {
    codes.push_back(code.bits);
  }
  for (const auto& code : kFaxExtendedMakeUpCodes) codes.push_back(code.bits);
  codes.push_back(kFaxEndOfLineBits);
  return codes;
}

void ExpectPrefixFree(const std::vector<std::string>& codes) {
  for (size_t i = 0; i < codes.size(); ++i) {
    for (size_t j = 0; j < codes.size(); ++j) {
      if (i == j) continue;
      EXPECT_NE(codes[j].rfind(codes[i], 0), 0u) << codes[i] << " starts " << codes[j];
    }
  }
}

TEST(FaxCodeTables, RunCodesOfEachColourArePrefixFree) {
  ExpectPrefixFree(RunCodesOf(false));
  ExpectPrefixFree(RunCodesOf(true));
}

TEST(FaxCodeTables, ModeCodesArePrefixFree) {
  std::vector<std::string> codes;
  for (const auto& code : kFaxModeCodes) codes.push_back(code.bits);
  ExpectPrefixFree(codes);
}

TEST(FaxCodeTables, RunsFollowTableOrder) {
  for (size_t i = 0; i < 64; ++i) {
    EXPECT_EQ(kFaxWhiteTerminatingCodes[i].run, static_cast<int>(i));
    EXPECT_EQ(kFaxBlackTerminatingCodes[i].run, static_cast<int>(i));
  }
  for (size_t i = 0; i < kFaxWhiteMakeUpCodes.size(); ++i) {
    EXPECT_EQ(kFaxWhiteMakeUpCodes[i].run, static_cast<int>(64 * (i + 1)));
    EXPECT_EQ(kFaxBlackMakeUpCodes[i].run, static_cast<int>(64 * (i + 1)));
  }
  for (size_t i = 0; i < kFaxExtendedMakeUpCodes.size(); ++i) {
    EXPECT_EQ(kFaxExtendedMakeUpCodes[i].run, static_cast<int>(1792 + 64 * i));
  }
}

// With the codes that start with eight zeros (end of line and fills) the run codes of each
// colour cover every bit pattern: a wrong bit in a table breaks this sum.
TEST(FaxCodeTables, RunCodesOfEachColourFillTheCodeSpace) {
  for (bool black : {false, true}) {
    double sum = 1.0 / 256;  // everything that starts with eight zeros
    for (const std::string& code : RunCodesOf(black)) {
      if (code != kFaxEndOfLineBits) sum += 1.0 / static_cast<double>(1u << code.size());
    }
    EXPECT_DOUBLE_EQ(sum, 1.0) << (black ? "black" : "white");
  }
}

// Only the end of line (and fills) may start with eight zeros: the decoder tells those apart by
// counting zeros.
TEST(FaxCodeTables, NoRunCodeStartsWithEightZeros) {
  for (bool black : {false, true}) {
    for (const std::string& code : RunCodesOf(black)) {
      if (code == kFaxEndOfLineBits) continue;
      EXPECT_NE(code.rfind("00000000", 0), 0u) << code;
      EXPECT_LE(code.size(), 13u) << code;
    }
  }
}

}  // namespace
}  // namespace tw
