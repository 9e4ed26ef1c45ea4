// The Windows plugins (Tintwell.wdx64 and the 32-bit Tintwell.wdx) export the seven entry
// points under their undecorated names and nothing else, and are single files: they import
// only DLLs that Windows itself ships. Read from the PE files, so a Linux build checks them
// too (TW_WINDOWS_PLUGINS lists them; a Windows build checks the plugin it made).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/pe_file.h"

namespace {

using tw::test::TPeFile;

std::vector<std::string> WindowsPlugins() {
  std::vector<std::string> paths;
  const char* fromEnvironment = std::getenv("TW_WINDOWS_PLUGINS");
  std::stringstream list(fromEnvironment != nullptr ? fromEnvironment : TW_WINDOWS_PLUGINS);
  for (std::string path; std::getline(list, path, ';');)
    if (!path.empty()) paths.push_back(path);
  return paths;
}

std::string FileNameOf(const std::string& path) {
  return path.substr(path.find_last_of("/\\") + 1);
}

TEST(PeExports, EachWindowsPluginExportsExactlyTheSevenEntryPoints) {
  const std::vector<std::string> plugins = WindowsPlugins();
  if (plugins.empty()) GTEST_SKIP() << "no Windows plugin built (TW_WINDOWS_PLUGINS is empty)";
  // The ordinals hosts know the entry points by.
  const std::vector<std::pair<std::string, int>> expected = {
      {"ContentGetValueW", 1},           {"ContentGetValue", 2},
      {"ContentGetSupportedField", 3},   {"ContentGetDetectString", 4},
      {"ContentPluginUnloading", 5},     {"ContentSendStateInformation", 6},
      {"ContentSendStateInformationW", 7},
  };
  std::set<std::string> names;
  for (const auto& [name, ordinal] : expected) names.insert(name);
  for (const std::string& path : plugins) {
    SCOPED_TRACE(path);
    const TPeFile file(path);
    EXPECT_EQ(names, file.ExportedNames());
    for (const auto& [name, ordinal] : expected) EXPECT_EQ(ordinal, file.ExportOrdinal(name)) << name;
  }
}

TEST(PeExports, PluginNameAndMachineMatch) {
  const std::vector<std::string> plugins = WindowsPlugins();
  if (plugins.empty()) GTEST_SKIP() << "no Windows plugin built (TW_WINDOWS_PLUGINS is empty)";
  for (const std::string& path : plugins) {
    SCOPED_TRACE(path);
    const TPeFile file(path);
    if (file.Is64Bit()) {
      EXPECT_EQ("Tintwell.wdx64", FileNameOf(path));
      EXPECT_EQ(0x8664, file.Machine());
    } else {
      EXPECT_EQ("Tintwell.wdx", FileNameOf(path));
      EXPECT_EQ(0x014C, file.Machine());
    }
  }
}

TEST(PeExports, PluginsNeedNoDllBesideThem) {
  const std::vector<std::string> plugins = WindowsPlugins();
  if (plugins.empty()) GTEST_SKIP() << "no Windows plugin built (TW_WINDOWS_PLUGINS is empty)";
  const std::set<std::string> system = {"KERNEL32.DLL", "MSVCRT.DLL"};
  for (const std::string& path : plugins) {
    SCOPED_TRACE(path);
    const std::set<std::string> imported = TPeFile(path).ImportedLibraries();
    EXPECT_TRUE(imported.count("KERNEL32.DLL"));
    for (const std::string& library : imported) EXPECT_TRUE(system.count(library)) << library;
  }
}

}  // namespace
