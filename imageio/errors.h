// Exceptions of the image readers: only the outside world's failures raise (a file that
// cannot be opened, memory); readers report bad data through the abort flag instead.
#pragma once

#include <stdexcept>
#include <string>

namespace tw {

class EImgError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file that cannot be opened: "Cannot open file "<name>". <system message>".
class EFOpenError : public EImgError {
 public:
  using EImgError::EImgError;
};

}  // namespace tw
