/*
 * Reads a whole PE file into memory, and the constructor locates its headers, section table, and
 * export and import directories. The queries then map relative virtual addresses to file offsets
 * through the sections. Every value is read through At, which throws instead of reading past the
 * end. PE32 and PE32+ optional headers are both handled, since here they differ only in where the
 * data directories begin.
 */
#include "support/pe_file.h"

#include <cstring>
#include <fstream>
#include <algorithm>

namespace tw::test {
namespace {

constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;

}  // namespace

template <typename T>
T TPeFile::At(uint64_t offset) const {
  // The offset is checked first and the remaining byte count is then compared with sizeof(T), so
  // neither test can overflow.
  if (offset > fBytes.size() || fBytes.size() - offset < sizeof(T))
    throw std::runtime_error("PE read outside the file at " + std::to_string(offset));
  T value{};
  std::memcpy(&value, fBytes.data() + offset, sizeof(T));
  return value;
}

TPeFile::TPeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size <= 0) throw std::runtime_error("empty or unreadable: " + path);
  fBytes.resize(static_cast<size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(fBytes.data()), size);
  if (!in) throw std::runtime_error("cannot read " + path);
  if (At<uint16_t>(0) != 0x5A4D) throw std::runtime_error("no MZ header: " + path);
  // The 32-bit value at 0x3C of the DOS header is the offset of the PE signature.
  const uint32_t pe = At<uint32_t>(0x3C);
  if (At<uint32_t>(pe) != 0x00004550) throw std::runtime_error("no PE signature: " + path);
  const uint64_t coff = pe + 4;
  fMachine = At<uint16_t>(coff);
  const uint16_t sectionCount = At<uint16_t>(coff + 2);
  const uint16_t optionalSize = At<uint16_t>(coff + 16);
  const uint64_t optional = coff + 20;
  const uint16_t magic = At<uint16_t>(optional);
  if (magic != kPe32Magic && magic != kPe32PlusMagic)
    throw std::runtime_error("unknown optional header: " + path);
  fPe32Plus = magic == kPe32PlusMagic;
  // The data directories follow 96 bytes of optional header fields in PE32 and 112 in PE32+; their
  // count sits in the four bytes just before them.
  const uint64_t directories = optional + (fPe32Plus ? 112 : 96);
  const uint32_t directoryCount = At<uint32_t>(directories - 4);
  // Directory 0 is the export table and directory 1 the import table; with fewer directories they
  // keep rva 0, which is read as absent.
  if (directoryCount >= 1) fExports = {At<uint32_t>(directories), At<uint32_t>(directories + 4)};
  if (directoryCount >= 2)
    fImports = {At<uint32_t>(directories + 8), At<uint32_t>(directories + 12)};
  const uint64_t sections = optional + optionalSize;
  for (uint16_t i = 0; i < sectionCount; ++i) {
    const uint64_t at = sections + uint64_t{i} * 40;
    // Each 40-byte section header holds the virtual size at 8, the address at 12, the raw size at
    // 16 and the raw offset at 20.
    fSections.push_back(TSection{At<uint32_t>(at + 12), At<uint32_t>(at + 8),
                                 At<uint32_t>(at + 20), At<uint32_t>(at + 16)});
  }
}

uint64_t TPeFile::OffsetOf(uint32_t rva) const {
  for (const TSection& section : fSections) {
    const uint32_t extent = std::max(section.size, section.fileSize);
    if (rva >= section.address && rva - section.address < extent) {
      const uint32_t into = rva - section.address;
      // Part of a section in memory may lie beyond its file data and have no bytes in the file.
      // With address 0x2000, file size 0x200 and size 0x300, rva 0x2150 maps to fileOffset +
      // 0x150, but 0x2250 throws.
      if (into >= section.fileSize) break;
      return uint64_t{section.fileOffset} + into;
    }
  }
  throw std::runtime_error("address outside every section: " + std::to_string(rva));
}

std::string TPeFile::TextAt(uint32_t rva) const {
  std::string text;
  for (uint64_t at = OffsetOf(rva);; ++at) {
    const auto c = At<char>(at);
    if (c == '\0') return text;
    text.push_back(c);
  }
}

std::set<std::string> TPeFile::ExportedNames() const {
  std::set<std::string> names;
  if (fExports.rva == 0) return names;
  const uint64_t table = OffsetOf(fExports.rva);
  // In the export directory the name count is at 24, the name pointer table at 32 and the name
  // ordinal table at 36.
  const uint32_t nameCount = At<uint32_t>(table + 24);
  const uint64_t namePointers = OffsetOf(At<uint32_t>(table + 32));
  for (uint32_t i = 0; i < nameCount; ++i)
    names.insert(TextAt(At<uint32_t>(namePointers + uint64_t{i} * 4)));
  return names;
}

int TPeFile::ExportOrdinal(const std::string& name) const {
  if (fExports.rva == 0) return -1;
  const uint64_t table = OffsetOf(fExports.rva);
  const uint32_t base = At<uint32_t>(table + 16);
  const uint32_t nameCount = At<uint32_t>(table + 24);
  const uint64_t namePointers = OffsetOf(At<uint32_t>(table + 32));
  const uint64_t ordinals = OffsetOf(At<uint32_t>(table + 36));
  // A name's ordinal is the base plus the 16-bit entry at the same index in the ordinal table.
  for (uint32_t i = 0; i < nameCount; ++i)
    if (TextAt(At<uint32_t>(namePointers + uint64_t{i} * 4)) == name)
      return static_cast<int>(base + At<uint16_t>(ordinals + uint64_t{i} * 2));
  return -1;
}

std::set<std::string> TPeFile::ImportedLibraries() const {
  std::set<std::string> libraries;
  if (fImports.rva == 0) return libraries;
  const uint64_t table = OffsetOf(fImports.rva);
  // Descriptors of 20 bytes, ended by one of zeros.
  for (uint64_t at = table;; at += 20) {
    const uint32_t nameRva = At<uint32_t>(at + 12);
    if (nameRva == 0) break;
    std::string name = TextAt(nameRva);
    for (char& c : name)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    libraries.insert(name);
  }
  return libraries;
}

}  // namespace tw::test
