// Test helper: a small reader of Windows PE files (DLLs and programs), enough to list what a
// library exports and which DLLs it imports. Every offset is checked against the file.
#pragma once

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace tw::test {

class TPeFile {
 public:
  // Throws std::runtime_error when the file is not a PE file or its tables run outside it.
  explicit TPeFile(const std::string& path);

  uint16_t Machine() const { return fMachine; }  // 0x8664 x86-64, 0x014C i386
  bool Is64Bit() const { return fPe32Plus; }
  // The names in the export table, and the ordinal (biased by the table's base) of each.
  std::set<std::string> ExportedNames() const;
  int ExportOrdinal(const std::string& name) const;
  // The DLL names of the import table, upper-cased.
  std::set<std::string> ImportedLibraries() const;

 private:
  struct TSection {
    uint32_t address, size, fileOffset, fileSize;
  };
  template <typename T>
  T At(uint64_t offset) const;
  uint64_t OffsetOf(uint32_t rva) const;
  std::string TextAt(uint32_t rva) const;
  struct TDirectory {
    uint32_t rva = 0, size = 0;
  };

  std::vector<unsigned char> fBytes;
  uint16_t fMachine = 0;
  bool fPe32Plus = false;
  std::vector<TSection> fSections;
  TDirectory fExports, fImports;
};

}  // namespace tw::test
