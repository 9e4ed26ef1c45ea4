// Test helper: a small JSON reader for expectation files (objects, arrays, strings with
// escapes, numbers, true, false, null).
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tw::test {

struct TJson {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string string;
  std::vector<TJson> array;
  std::map<std::string, TJson> object;

  bool Has(const std::string& key) const { return object.count(key) != 0; }
  const TJson& operator[](const std::string& key) const { return object.at(key); }
  const TJson& operator[](size_t index) const { return array.at(index); }
};

// Parses one JSON text; throws std::runtime_error on malformed input.
TJson ParseJson(const std::string& text);

}  // namespace tw::test
