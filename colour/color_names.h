// The built-in table of named colours: lines of the form "RRGGBB=Name", loaded from the
// library's embedded text resource and looked up by code without regard to case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tw {

// An ordered list of text lines read as "name=value" pairs. Rows keep the order of the text;
// nothing is changed after construction, so a table may be shared between threads.
class TColorNames {
 public:
  // Splits 8-bit text into lines at CR, LF or CR LF; a final line break adds no empty line.
  // Bytes outside ASCII become U+FFFD.
  explicit TColorNames(std::span<const unsigned char> text);

  int Count() const { return static_cast<int>(fLines.size()); }
  const std::u16string& Line(int row) const { return fLines.at(static_cast<std::size_t>(row)); }
  // The text before the row's first '=' (the whole line when it has none).
  std::u16string Name(int row) const;
  // The text after the row's first '=' (empty when it has none).
  std::u16string Value(int row) const;
  // First row whose name equals key without regard to ASCII case; -1 if none or key is empty.
  int IndexOfName(std::u16string_view key) const;

 private:
  std::vector<std::u16string> fLines;
};

// The process-wide table built from the library's resource on first use.
const TColorNames& ColorNames();

}  // namespace tw
