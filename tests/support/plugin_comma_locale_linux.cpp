/*
 * Switches LC_NUMERIC to a German locale for the guard's lifetime, using an installed one if there
 * is one and compiling one otherwise.
 */
#include "tests/support/plugin_comma_locale.h"

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace tw::test {

namespace {

bool TrySetLocale() {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr) return true;
  }
  return false;
}

// A German locale compiled into a directory of this process; LOCPATH points there.
bool BuildPrivateLocale() {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tw-locale-" + std::to_string(getpid()));
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return false;
  const std::string command =
      "localedef -c -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  setenv("LOCPATH", dir.c_str(), 1);
  return TrySetLocale();
}

void RemovePrivateLocale() {
  std::error_code ec;
  std::filesystem::remove_all(
      std::filesystem::temp_directory_path() / ("tw-locale-" + std::to_string(getpid())), ec);
}

}  // namespace

TCommaDecimalLocale::TCommaDecimalLocale() {
  // The locale is built only when no installed one is found.
  fActive = TrySetLocale() || BuildPrivateLocale();
}

TCommaDecimalLocale::~TCommaDecimalLocale() {
  // The locale goes back to "C" whatever it was before. Removal ignores errors, so it also runs
  // when nothing was built.
  std::setlocale(LC_NUMERIC, "C");
  unsetenv("LOCPATH");
  RemovePrivateLocale();
}

}  // namespace tw::test
