// The texts a profile's bytes carry: description and copyright from the tag table, and the
// data and connection colour space signatures from the header.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tw {

struct TICCTexts {
  std::string Description;
  std::string Copyright;
  std::string InputColorSpace;   // data colour space, header bytes 16..19
  std::string OutputColorSpace;  // connection space, header bytes 20..23
};

// Description and copyright are read by the type of their tag: a description type gives its
// ASCII part, a text type its text, a multi-localised type its en-US record (else its first
// record); any other type gives an empty text. Both texts are always UTF-8: 8-bit texts that
// are not valid UTF-8 are taken as Windows-1252, multi-localised UTF-16 is converted (a lone
// surrogate becomes U+FFFD). Tags of 1000 bytes or more and texts of 1000 characters or more
// are passed over, and a later tag replaces an earlier one of the same signature.
// Never reads outside `profile`; damaged tables give fewer or empty texts.
TICCTexts ExtractICCTexts(std::span<const uint8_t> profile);

}  // namespace tw
