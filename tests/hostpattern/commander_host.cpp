/*
 * Loads a content plugin library, resolves its four exports, and in the constructor reads its
 * detect string and field table once. After that, Ask turns one value request into a cell from the
 * result code and the buffer bytes. Ask may run on several threads at once, and the only state it
 * writes is the atomic overrun flag. The caller makes the Unloading call before Close frees the
 * library.
 */
#include "hostpattern/commander_host.h"


#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/utf.h"

namespace tw::test {
namespace {

// The value buffer and its guard both start as this pattern, so any byte that differs was written
// by the plugin.
constexpr unsigned char kFill = 0xAB;
// Room after the value buffer in which a write past maxlen shows up.
constexpr int kGuardSize = 256;
// The host's buffer for field names and units.
constexpr int kNameBufferSize = 512;
constexpr int kNoMoreFields = 0;

// Only the first missing export is kept in error, so the message names the earliest one; a missing
// symbol comes back as a null pointer.
template <typename T>
T Resolve(void* handle, const char* name, std::string& error) {
  void* symbol = LibrarySymbol(handle, name);
  if (symbol == nullptr && error.empty()) error = std::string("missing export ") + name;
  return reinterpret_cast<T>(symbol);
}

// Reads little-endian UTF-16 units until a zero unit or the end of the value buffer, so
// unterminated text never reaches the guard; with 2049 bytes the last pair read is bytes 2046 and
// 2047, at most 1024 units.
std::string TextAt(const std::vector<unsigned char>& buffer, std::size_t offset) {
  std::u16string text;
  for (std::size_t i = offset; i + 1 < static_cast<std::size_t>(TCommanderHost::kValueBufferSize);
       i += 2) {
    const auto unit = static_cast<char16_t>(buffer[i] | (buffer[i + 1] << 8));
    if (unit == 0) break;
    text.push_back(unit);
  }
  return Utf16ToUtf8(text);
}

// The host's display: integers in decimal, a floating value as the bare double (the text
// after it is not used), booleans as True/False, strings as they are.
std::string Shown(int type, const std::vector<unsigned char>& buffer) {
  switch (type) {
    case 1: {
      int32_t value = 0;
      std::memcpy(&value, buffer.data(), sizeof value);
      return std::to_string(value);
    }
    case 3: {
      double value = 0;
      std::memcpy(&value, buffer.data(), sizeof value);
      std::array<char, 64> text{};
      // At most 15 significant digits: 12.5 shows as "12.5".
      std::snprintf(text.data(), text.size(), "%.15g", value);
      return text.data();
    }
    case 6: {
      int32_t value = 0;
      std::memcpy(&value, buffer.data(), sizeof value);
      return value != 0 ? "True" : "False";
    }
    case 11:
      return TextAt(buffer, 0);
    default:
      return "?type " + std::to_string(type);
  }
}

}  // namespace

TCommanderHost::TCommanderHost(const std::string& pluginPath) {
  fHandle = LoadLibraryFile(pluginPath, fError);
  if (fHandle == nullptr) {
    return;
  }
  fGetDetectString = Resolve<TGetDetectString>(fHandle, "ContentGetDetectString", fError);
  fGetSupportedField = Resolve<TGetSupportedField>(fHandle, "ContentGetSupportedField", fError);
  fGetValueW = Resolve<TGetValueW>(fHandle, "ContentGetValueW", fError);
  fUnloading = Resolve<TUnloading>(fHandle, "ContentPluginUnloading", fError);
  // Stops before any call through a null entry point; Ok() then reports the missing export.
  if (!fError.empty()) return;
  std::array<char, kNameBufferSize> detect{};
  fGetDetectString(detect.data(), kNameBufferSize);
  detect.back() = '\0';
  fDetectString = detect.data();
  ReadFieldTable();
}

TCommanderHost::~TCommanderHost() {
  Close();
}

void TCommanderHost::ReadFieldTable() {
  for (int index = 0;; ++index) {
    std::array<char, kNameBufferSize> name{};
    std::array<char, kNameBufferSize> units{};
    const int type = fGetSupportedField(index, name.data(), units.data(), kNameBufferSize);
    if (type == kNoMoreFields) return;
    // Guards against a plugin that never returns the end code; up to 1001 entries are kept before
    // giving up.
    if (index > 1000) {
      fError = "the field table has no end";
      return;
    }
    name.back() = '\0';
    fFields.push_back(THostField{name.data(), type});
  }
}

TCell TCommanderHost::Ask(const std::u16string& fileName, int fieldIndex, int flags) const {
  std::vector<unsigned char> buffer(kValueBufferSize + kGuardSize, kFill);
  TCell cell;
  // The maxlen passed is the value size only, so the 256 guard bytes after it must keep the fill
  // pattern; the third argument is always 0.
  cell.rc = fGetValueW(fileName.c_str(), fieldIndex, 0, buffer.data(), kValueBufferSize, flags);
  const auto valueEnd = buffer.begin() + kValueBufferSize;
  if (std::any_of(valueEnd, buffer.end(), [](unsigned char b) { return b != kFill; })) {
    fOverrun = true;
  }
  // Lets callers check that a request answered without writing anything, as a delayed field
  // should.
  cell.bufferUntouched =
      std::all_of(buffer.begin(), valueEnd, [](unsigned char b) { return b == kFill; });
  // The result code doubles as the value type, so only positive codes are decoded.
  if (cell.rc > 0) cell.shown = Shown(cell.rc, buffer);
  return cell;
}

void TCommanderHost::Unloading() const {
  if (fUnloading != nullptr) fUnloading();
}

bool TCommanderHost::Close() {
  // Returns true when nothing is loaded; clearing the handle makes the destructor's later Close do
  // nothing.
  if (fHandle == nullptr) return true;
  const bool closed = FreeLibraryFile(fHandle);
  fHandle = nullptr;
  return closed;
}

std::u16string HostFileName(const std::string& utf8Path) {
  return Utf8ToUtf16(utf8Path);
}

}  // namespace tw::test
