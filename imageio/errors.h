// Exceptions of the image readers: only the outside world's failures raise (a file that
// cannot be opened, memory); readers report bad data through the abort flag instead.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace tw {

class EImgError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file that cannot be opened: "Cannot open file "<name>". <system message>".
class EFOpenError : public EImgError {
 public:
  using EImgError::EImgError;
  EFOpenError(const std::string& message, std::string systemMessage)
      : EImgError(message), fSystemMessage(std::move(systemMessage)) {}
  // The system's own words ("Permission denied"); empty when there were none.
  const std::string& SystemMessage() const { return fSystemMessage; }

 private:
  std::string fSystemMessage;
};

}  // namespace tw
