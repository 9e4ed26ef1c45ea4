/*
 * Turns a Windows error code into the system's message text as UTF-8. When the system has no text
 * for the code, it falls back to "Error " followed by the code.
 */
#include <string>

#include "platform/utf.h"
#include "platform/windows/wide_name.h"

namespace tw {

std::string SystemMessage(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) return "Error " + std::to_string(error);
  std::u16string message(text, text + length);
  LocalFree(text);
  // Trailing line breaks, spaces and full stops are trimmed so that the message ends on its last
  // word.
  while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r' ||
                              message.back() == u' ' || message.back() == u'.'))
    message.pop_back();
  return Utf16ToUtf8(message);
}

}  // namespace tw
