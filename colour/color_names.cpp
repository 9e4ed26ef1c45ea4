/*
 * Holds a text table of colour names, one entry per line in the form name=value, and finds entries
 * by row or by name regardless of ASCII case. The constructor splits the bytes into lines once;
 * Name and Value split a line at its first '=' on each call. ColorNames builds one shared table
 * from the platform resource on its first call and returns that same table afterwards.
 */
#include "colour/color_names.h"

#include "platform/color_name_resource.h"

namespace tw {
namespace {

char16_t AsciiLower(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
}

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// A line with no '=' gives npos here, so the whole line counts as the name.
std::u16string_view NamePart(const std::u16string& line) {
  const std::size_t eq = line.find(u'=');
  return std::u16string_view(line).substr(0, eq);
}

}  // namespace

// CR, LF and CRLF each end exactly one line, and empty lines are kept, so row numbers follow the
// text's lines. A final line with no terminator is still kept, and bytes of 0x80 and above become
// U+FFFD.
TColorNames::TColorNames(std::span<const unsigned char> text) {
  std::u16string current;
  bool pending = false;  // true while a line has started but not yet been ended
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = text[i];
    if (c == '\r' || c == '\n') {
      fLines.push_back(std::move(current));
      current.clear();
      pending = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      continue;
    }
    current.push_back(c < 0x80 ? char16_t(c) : u'\uFFFD');
    pending = true;
  }
  if (pending) fLines.push_back(std::move(current));
}

std::u16string TColorNames::Name(int row) const {
  return std::u16string(NamePart(Line(row)));
}

std::u16string TColorNames::Value(int row) const {
  const std::u16string& line = Line(row);
  const std::size_t eq = line.find(u'=');
  return eq == std::u16string::npos ? std::u16string() : line.substr(eq + 1);
}

// With duplicate names the first row wins. An empty key is refused so that it cannot match a line
// that begins with '='.
int TColorNames::IndexOfName(std::u16string_view key) const {
  if (key.empty()) return -1;
  for (std::size_t row = 0; row < fLines.size(); ++row)
    if (EqualsIgnoringCase(NamePart(fLines[row]), key)) return static_cast<int>(row);
  return -1;
}

const TColorNames& ColorNames() {
  // A function-local static, so it is built once even if the first calls come at the same time.
  static const TColorNames table(ColorNameResource());
  return table;
}

}  // namespace tw
