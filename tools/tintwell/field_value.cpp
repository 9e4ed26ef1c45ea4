/*
 * Turns the bytes a plugin wrote into its value buffer into a TFieldValue, then renders it for
 * output. DecodeFieldValue chooses how to read the buffer by the result code. CellText formats the
 * decoded value for tables and TSV, and JsonValue formats it for JSON. Reads never pass the end of
 * the span, so a short buffer gives zero or shortened values.
 */
#include "tools/tintwell/field_value.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "tools/tintwell/plugin_library.h"
#include "tools/tintwell/text.h"

namespace tw::host {
namespace {

template <typename T>
T ReadAt(std::span<const std::uint8_t> buffer, std::size_t offset) {
  // A read that does not fit returns a zero value; bytes are copied in the host's native byte
  // order.
  T value{};
  if (offset + sizeof(T) <= buffer.size()) std::memcpy(&value, buffer.data() + offset, sizeof(T));
  return value;
}

// Zero-terminated UTF-16 text starting at offset, cut at the end of the buffer.
std::string Utf16At(std::span<const std::uint8_t> buffer, std::size_t offset) {
  std::u16string text;
  // Units are little-endian byte pairs. An odd final byte is ignored, and text without a
  // terminator runs to the end of the buffer.
  for (std::size_t i = offset; i + 1 < buffer.size(); i += 2) {
    const auto unit = static_cast<char16_t>(buffer[i] | (buffer[i + 1] << 8));
    if (unit == 0) break;
    text += unit;
  }
  return Utf16ToUtf8(text);
}

std::string Utf8At(std::span<const std::uint8_t> buffer) {
  std::size_t length = 0;
  while (length < buffer.size() && buffer[length] != 0) ++length;
  return std::string(reinterpret_cast<const char*>(buffer.data()), length);
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

// Shortest text that reads back as the same double.
std::string FormatNumber(double number) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, number);
  return std::string(text, result.ptr);
}

}  // namespace

TFieldValue DecodeFieldValue(int code, std::span<const std::uint8_t> buffer) {
  TFieldValue value;
  value.code = code;
  switch (code) {
    case kFtNumeric32:
    case kFtBoolean:
      value.integer = ReadAt<std::int32_t>(buffer, 0);
      break;
    case kFtNumeric64:
      value.integer = ReadAt<std::int64_t>(buffer, 0);
      break;
    case kFtNumericFloating:
      // A floating value is a double at offset 0, followed at offset 8 by the plugin's own UTF-16
      // rendering with its leading spaces dropped.
      value.number = ReadAt<double>(buffer, 0);
      value.text = Trimmed(Utf16At(buffer, sizeof(double)));
      break;
    case kFtString:
      value.text = Utf8At(buffer);
      break;
    case kFtStringW:
      value.text = Utf16At(buffer, 0);
      break;
    default:
      break;
  }
  return value;
}

std::string CellText(const TFieldValue& value) {
  switch (value.code) {
    case kFtFieldEmpty:
      return {};
    case kFtDelayed:
      return "delayed";
    case kFtNumeric32:
    case kFtNumeric64:
      return std::to_string(value.integer);
    case kFtBoolean:
      return value.integer != 0 ? "yes" : "no";
    case kFtNumericFloating:
      // The plugin's own text is preferred; the double is formatted only when that text is empty.
      return value.text.empty() ? FormatNumber(value.number) : value.text;
    case kFtString:
    case kFtStringW:
      return value.text;
    default:
      return value.code < 0 ? "error " + std::to_string(value.code)
                            : "(type " + std::to_string(value.code) + ")";
  }
}

std::string JsonValue(const TFieldValue& value) {
  switch (value.code) {
    case kFtFieldEmpty:
      return "null";
    case kFtDelayed:
      return "\"delayed\"";
    case kFtNumeric32:
    case kFtNumeric64:
      return std::to_string(value.integer);
    case kFtBoolean:
      return value.integer != 0 ? "true" : "false";
    case kFtNumericFloating:
      // JSON has no form for NaN or infinities, so they become null; the plugin's text is not used
      // here.
      return std::isfinite(value.number) ? FormatNumber(value.number) : "null";
    case kFtString:
    case kFtStringW:
      return JsonQuote(value.text);
    default:
      // A negative code becomes the quoted string "error N", and an unlisted positive code becomes
      // "(type N)".
      return JsonQuote(CellText(value));
  }
}

}  // namespace tw::host
