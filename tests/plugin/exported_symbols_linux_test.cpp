// The shared object exports the seven entry points of the host interface and nothing else.
// (Linux only: it reads the ELF file; pe_exports_test.cpp reads the Windows DLLs.)
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened gives an empty vector, which the size assertion in the test then
// rejects.
std::vector<char> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Copies a T out with memcpy, so any offset works regardless of alignment. A read that would pass
// the end throws, which turns a malformed file into a test error.
template <typename T>
T At(const std::vector<char>& bytes, std::size_t offset) {
  T value{};
  if (offset + sizeof(T) > bytes.size()) throw std::runtime_error("ELF read out of range");
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

// Names of the symbols the dynamic symbol table defines (what a host can dlsym).
std::set<std::string> DefinedDynamicSymbols(const std::vector<char>& elf) {
  // Only the 64-bit layout is parsed, so the caller checks the ELF class first.
  const auto header = At<Elf64_Ehdr>(elf, 0);
  std::set<std::string> names;
  // Every section header is visited, but only SHT_DYNSYM sections are read. The sh_link field of
  // such a section is the index of the string table that holds its names.
  for (int i = 0; i < header.e_shnum; ++i) {
    const auto section = At<Elf64_Shdr>(elf, header.e_shoff + i * sizeof(Elf64_Shdr));
    if (section.sh_type != SHT_DYNSYM) continue;
    const auto strings = At<Elf64_Shdr>(elf, header.e_shoff + section.sh_link * sizeof(Elf64_Shdr));
    for (std::size_t at = 0; at + sizeof(Elf64_Sym) <= section.sh_size; at += sizeof(Elf64_Sym)) {
      const auto symbol = At<Elf64_Sym>(elf, section.sh_offset + at);
      const int binding = ELF64_ST_BIND(symbol.st_info);
      // Undefined entries are imports, not exports, and a zero name offset marks the nameless
      // entry. Local bindings are skipped because dlsym cannot find them.
      if (symbol.st_shndx == SHN_UNDEF || symbol.st_name == 0) continue;
      if (binding != STB_GLOBAL && binding != STB_WEAK && binding != STB_GNU_UNIQUE) continue;
      const std::size_t nameAt = strings.sh_offset + symbol.st_name;
      if (nameAt >= elf.size()) throw std::runtime_error("ELF name out of range");
      // strnlen bounds the name at the end of the file, in case the string is not terminated.
      names.insert(
          std::string(elf.data() + nameAt, strnlen(elf.data() + nameAt, elf.size() - nameAt)));
    }
  }
  return names;
}

TEST(ExportedSymbols, ExactlyTheSevenEntryPoints) {
  const std::vector<char> elf = ReadWholeFile(TW_PLUGIN_PATH);
  ASSERT_GT(elf.size(), sizeof(Elf64_Ehdr));
  // The magic bytes and class checks make sure the parser only reads a 64-bit ELF file.
  ASSERT_EQ(0, std::memcmp(elf.data(), ELFMAG, SELFMAG));
  ASSERT_EQ(ELFCLASS64, elf[EI_CLASS]);

  const std::set<std::string> expected = {
      "ContentGetDetectString",
      "ContentGetSupportedField",
      "ContentGetValue",
      "ContentGetValueW",
      "ContentPluginUnloading",
      "ContentSendStateInformation",
      "ContentSendStateInformationW",
  };
  // Comparing whole sets fails both when an entry point is missing and when any extra symbol is
  // exported.
  EXPECT_EQ(expected, DefinedDynamicSymbols(elf));
}

// The path's file name must be exactly Tintwell.wdx, without the "lib" prefix shared libraries
// usually get.
TEST(ExportedSymbols, LibraryNameHasNoPrefix) {
  const std::string path = TW_PLUGIN_PATH;
  EXPECT_EQ("Tintwell.wdx", path.substr(path.find_last_of('/') + 1));
}

}  // namespace
