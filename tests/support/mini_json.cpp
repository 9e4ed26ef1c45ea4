/*
 * Parses JSON by recursive descent. ParseValue dispatches on the next non-space character and
 * recurses for arrays and objects, while ParseString decodes escapes into UTF-8. Each error throws
 * std::runtime_error with the byte position. The parser keeps a reference to the text, so the text
 * must outlive it.
 */
#include "support/mini_json.h"

#include <cstdlib>

#include "platform/utf.h"

namespace tw::test {
namespace {

class TParser {
 public:
  explicit TParser(const std::string& text) : fText(text) {}

  TJson ParseDocument() {
    TJson value = ParseValue();
    SkipSpace();
    // Only whitespace may follow the single top-level value.
    if (fPos != fText.size()) Fail("trailing characters");
    return value;
  }

 private:
  [[noreturn]] void Fail(const char* what) {
    throw std::runtime_error(std::string("JSON: ") + what + " at " + std::to_string(fPos));
  }
  void SkipSpace() {
    while (fPos < fText.size() && (fText[fPos] == ' ' || fText[fPos] == '\t' ||
                                   fText[fPos] == '\n' || fText[fPos] == '\r'))
      ++fPos;
  }
  char Peek() {
    SkipSpace();
    if (fPos >= fText.size()) Fail("unexpected end");
    return fText[fPos];
  }
  void Expect(char c) {
    if (Peek() != c) Fail("unexpected character");
    ++fPos;
  }
  // No space is skipped here; callers reach it only after Peek has skipped it.
  bool Literal(const char* word) {
    const std::string w(word);
    if (fText.compare(fPos, w.size(), w) != 0) return false;
    fPos += w.size();
    return true;
  }

  TJson ParseValue() {
    TJson v;
    const char c = Peek();
    if (c == '{') {
      v.kind = TJson::Kind::Object;
      ++fPos;
      // The comma operator steps past the closing brace and returns the empty object.
      if (Peek() == '}') return ++fPos, v;
      while (true) {
        std::string key = ParseString();
        Expect(':');
        // A repeated key replaces the earlier value, and keys come out in std::map order.
        v.object[key] = ParseValue();
        if (Peek() == ',') {
          ++fPos;
          continue;
        }
        Expect('}');
        return v;
      }
    }
    if (c == '[') {
      v.kind = TJson::Kind::Array;
      ++fPos;
      if (Peek() == ']') return ++fPos, v;
      while (true) {
        v.array.push_back(ParseValue());
        if (Peek() == ',') {
          ++fPos;
          continue;
        }
        Expect(']');
        return v;
      }
    }
    if (c == '"') {
      v.kind = TJson::Kind::String;
      v.string = ParseString();
      return v;
    }
    if (Literal("true")) return v.kind = TJson::Kind::Bool, v.boolean = true, v;
    if (Literal("false")) return v.kind = TJson::Kind::Bool, v.boolean = false, v;
    // null keeps the default kind, Null.
    if (Literal("null")) return v;
    const char* start = fText.c_str() + fPos;
    char* end = nullptr;
    // strtod reads as far as a number goes, and the position advances by what it consumed; nothing
    // consumed means no valid value.
    v.number = std::strtod(start, &end);
    if (end == start) Fail("bad value");
    fPos += static_cast<size_t>(end - start);
    v.kind = TJson::Kind::Number;
    return v;
  }

  std::string ParseString() {
    Expect('"');
    std::u16string units;
    std::string out;
    auto flushUnits = [&] {
      out += Utf16ToUtf8(units);
      units.clear();
    };
    while (true) {
      if (fPos >= fText.size()) Fail("unterminated string");
      const char c = fText[fPos++];
      if (c == '"') break;
      if (c != '\\') {
        flushUnits();
        // Raw bytes, including UTF-8 sequences, are copied unchanged.
        out.push_back(c);
        continue;
      }
      if (fPos >= fText.size()) Fail("bad escape");
      const char e = fText[fPos++];
      switch (e) {
        case 'n':
          flushUnits(), out.push_back('\n');
          break;
        case 't':
          flushUnits(), out.push_back('\t');
          break;
        case 'r':
          flushUnits(), out.push_back('\r');
          break;
        case 'b':
          flushUnits(), out.push_back('\b');
          break;
        case 'f':
          flushUnits(), out.push_back('\f');
          break;
        case 'u': {
          if (fPos + 4 > fText.size()) Fail("bad unicode escape");
          units.push_back(static_cast<char16_t>(std::stoul(fText.substr(fPos, 4), nullptr, 16)));
          fPos += 4;
          break;
        }
        default:
          flushUnits(), out.push_back(e);
          break;
      }
    }
    flushUnits();
    return out;
  }

  const std::string& fText;
  size_t fPos = 0;
};

}  // namespace

TJson ParseJson(const std::string& text) {
  return TParser(text).ParseDocument();
}

}  // namespace tw::test
