/*
 * Resolves the user's field items against the plugin's field list. SelectFields looks up each item
 * in order through FindField and fails at the first unknown one. An empty selection returns the
 * whole list unchanged, and duplicates are kept.
 */
#include "tools/tintwell/field_selection.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tw::host {
namespace {

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

const TFieldInfo* FindField(const std::vector<TFieldInfo>& available, const std::string& item) {
  int index = 0;
  const char* end = item.data() + item.size();
  // An item is an index only when from_chars consumes all of it, so "7" is an index while "7a" or
  // " 7" is looked up as a name.
  const auto number = std::from_chars(item.data(), end, index);
  if (number.ec == std::errc() && number.ptr == end) {
    for (const TFieldInfo& field : available)
      if (field.index == index) return &field;
    return nullptr;
  }
  // Exact names are tried across all fields before any case-insensitive match, so an exact match
  // wins over an earlier field that differs only in case.
  for (const TFieldInfo& field : available)
    if (field.name == item) return &field;
  for (const TFieldInfo& field : available)
    if (EqualsIgnoringCase(field.name, item)) return &field;
  return nullptr;
}

}  // namespace

std::optional<std::vector<TFieldInfo>> SelectFields(const std::vector<TFieldInfo>& available,
                                                    const std::vector<std::string>& selection,
                                                    std::string& error) {
  if (selection.empty()) return available;
  std::vector<TFieldInfo> chosen;
  for (const std::string& item : selection) {
    const TFieldInfo* field = FindField(available, item);
    if (field == nullptr) {
      error = "unknown field: " + item + " (see --list-fields)";
      return std::nullopt;
    }
    chosen.push_back(*field);
  }
  return chosen;
}

}  // namespace tw::host
