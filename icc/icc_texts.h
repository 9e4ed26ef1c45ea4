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

// Reads the texts without looking at tag types: a version 2 description tag has its ASCII
// text at offset 12 and a text tag at offset 8; version 4 texts give empty strings there.
// Never reads outside `profile`; damaged tables give fewer or empty texts.
TICCTexts ExtractICCTexts(std::span<const uint8_t> profile);

}  // namespace tw
