// The environment of the test process, which the programs it starts inherit.
#pragma once

#include <optional>
#include <string>

namespace tw::test {

std::optional<std::string> Environment(const std::string& name);
// Sets the variable, or removes it when value is nothing.
void SetEnvironment(const std::string& name, const std::optional<std::string>& value);

}  // namespace tw::test
