// Every file of the shared real-world corpus, through the loaded plugin, against the values
// that independent tools give for it (expected.jsonl). Fields marked "skip" are not compared;
// a disagreement fails the test unless allowed_disagreements.txt lists it with its reason.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "support/loaded_plugin.h"
#include "support/mini_json.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

fs::path CorpusDir() {
  if (const char* dir = std::getenv("TINTWELL_CORPUS")) return dir;
  return fs::path(TW_SOURCE_DIR) / ".." / "shared" / "corpus";
}

// "file<TAB>fields<TAB>reason" lines; fields are "5-11" or "0,12"; '#' starts a comment.
std::map<std::string, std::set<int>> LoadAllowList() {
  std::map<std::string, std::set<int>> allowed;
  std::ifstream in(fs::path(TW_SOURCE_DIR) / "tests/conformance/allowed_disagreements.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string file, range;
    if (!std::getline(fields, file, '\t') || !std::getline(fields, range, '\t')) continue;
    std::istringstream parts(range);
    std::string part;
    while (std::getline(parts, part, ',')) {
      const size_t dash = part.find('-');
      const int from = std::stoi(part.substr(0, dash));
      const int to = dash == std::string::npos ? from : std::stoi(part.substr(dash + 1));
      for (int f = from; f <= to; ++f) allowed[file].insert(f);
    }
  }
  return allowed;
}

std::string Describe(int rc, const std::string& value) {
  return "rc " + std::to_string(rc) + (value.empty() ? "" : " " + value);
}

// Compares one field; on disagreement fills `expected` and `got` for the report.
bool Agrees(const TJson& expect, const TFieldAnswer& answer, std::string& expected,
            std::string& got) {
  const int rc = static_cast<int>(expect["rc"].number);
  const TJson& value = expect["value"];
  std::string want, have;
  bool same = rc == answer.rc;
  switch (rc) {
    case 1:
    case 6:
      want = std::to_string(static_cast<long long>(value.number));
      have = std::to_string(answer.integer);
      same = same && static_cast<long long>(value.number) == answer.integer;
      break;
    case 3:
      want = std::to_string(value[0].number) + " \"" + value[1].string + "\"";
      have = std::to_string(answer.number) + " \"" + answer.text + "\"";
      same = same && std::fabs(value[0].number - answer.number) < 1e-6 &&
             value[1].string == answer.text;
      break;
    case 11:
      want = "\"" + value.string + "\"";
      have = "\"" + answer.text + "\"";
      same = same && value.string == answer.text;
      break;
    default:
      break;
  }
  if (rc != answer.rc && have.empty()) {
    if (answer.rc == 11) have = "\"" + answer.text + "\"";
    if (answer.rc == 1 || answer.rc == 6) have = std::to_string(answer.integer);
    if (answer.rc == 3) have = std::to_string(answer.number) + " \"" + answer.text + "\"";
  }
  expected = Describe(rc, want);
  got = Describe(answer.rc, have);
  return same;
}

TEST(CorpusConformance, EveryFieldAgreesWithIndependentTools) {
  const fs::path corpus = CorpusDir();
  std::ifstream expectations(corpus / "expected.jsonl");
  if (!expectations) GTEST_SKIP() << "no corpus at " << corpus;
  TLoadedPlugin plugin;
  ASSERT_TRUE(plugin.Ok()) << plugin.Error();
  const auto allowed = LoadAllowList();

  int files = 0, compared = 0, agreed = 0, allowedCount = 0, failures = 0;
  std::string line;
  while (std::getline(expectations, line)) {
    if (line.empty()) continue;
    const TJson entry = ParseJson(line);
    const std::string file = entry["file"].string;
    const std::string path = (corpus / file).string();
    ++files;
    for (int field = 0; field < 13; ++field) {
      const TJson& expect = entry["expect"][static_cast<size_t>(field)];
      if (expect.Has("skip")) continue;
      ++compared;
      const TFieldAnswer answer = plugin.GetValue(path, field);
      std::string want, got;
      if (Agrees(expect, answer, want, got)) {
        ++agreed;
        continue;
      }
      const auto it = allowed.find(file);
      const bool isAllowed = it != allowed.end() && it->second.count(field) != 0;
      allowedCount += isAllowed;
      failures += !isAllowed;
      std::printf("%s %s field %d: expected %s, got %s\n", isAllowed ? "ALLOWED" : "DISAGREE",
                  file.c_str(), field, want.c_str(), got.c_str());
    }
  }
  std::printf("conformance: %d files, %d fields compared, %d agree, %d allowed, %d disagree\n",
              files, compared, agreed, allowedCount, failures);
  EXPECT_EQ(failures, 0) << "disagreements not in allowed_disagreements.txt";
}

}  // namespace
}  // namespace tw::test
