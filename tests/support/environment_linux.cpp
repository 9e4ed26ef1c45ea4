/*
 * Reads and sets environment variables through the C library: setenv replaces any existing value,
 * and unsetenv removes the variable when no value is given.
 */
#include <cstdlib>

#include "support/environment.h"

namespace tw::test {

std::optional<std::string> Environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? std::optional<std::string>(value) : std::nullopt;
}

void SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
  if (value)
    setenv(name.c_str(), value->c_str(), 1);
  else
    unsetenv(name.c_str());
}

}  // namespace tw::test
