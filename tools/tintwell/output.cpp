/*
 * Renders the collected rows in the chosen format, and prints the plugin's field table for
 * --list-fields. Every format writes the file first, then one value per column in the order of
 * columns. Each row must therefore carry one value for each column. Cell text, escaping and JSON
 * values come from the shared text helpers.
 */
#include "tools/tintwell/output.h"

#include <algorithm>

#include "tools/tintwell/text.h"

namespace tw::host {
namespace {

constexpr const char* kFileColumn = "File";
constexpr const char* kColumnGap = "  ";

bool IsNumeric(int type) {
  return type == kFtNumeric32 || type == kFtNumeric64 || type == kFtNumericFloating;
}

void WriteTable(std::ostream& out, const std::vector<TFieldInfo>& columns,
                const std::vector<TOutputRow>& rows) {
  // Cells as text, the header first; column 0 is the file.
  std::vector<std::vector<std::string>> cells;
  std::vector<std::string> header{kFileColumn};
  for (const TFieldInfo& column : columns) header.push_back(column.name);
  cells.push_back(std::move(header));
  for (const TOutputRow& row : rows) {
    std::vector<std::string> line{row.file};
    for (const TFieldValue& value : row.values) line.push_back(CellText(value));
    cells.push_back(std::move(line));
  }
  // Widths are measured in display columns, not bytes. There is one slot for the file column plus
  // one per field.
  std::vector<std::size_t> widths(columns.size() + 1, 0);
  for (const auto& line : cells)
    for (std::size_t c = 0; c < line.size(); ++c)
      widths[c] = std::max(widths[c], DisplayWidth(line[c]));

  for (std::size_t r = 0; r < cells.size(); ++r) {
    std::string text;
    for (std::size_t c = 0; c < cells[r].size(); ++c) {
      const std::string& cell = cells[r][c];
      const std::string padding(widths[c] - DisplayWidth(cell), ' ');
      if (c > 0) text += kColumnGap;
      // Numeric fields are right-aligned, but the header row and the file column never are.
      // Example: with width 5, a numeric "12" becomes "   12".
      const bool rightAligned = r > 0 && c > 0 && IsNumeric(columns[c - 1].type);
      text += rightAligned ? padding + cell : cell + padding;
    }
    // Drops trailing padding. When a line is all spaces, npos + 1 wraps to 0 and the line becomes
    // empty.
    text.erase(text.find_last_not_of(' ') + 1);
    out << text << '\n';
  }
}

void WriteTsv(std::ostream& out, const std::vector<TFieldInfo>& columns,
              const std::vector<TOutputRow>& rows) {
  out << kFileColumn;
  for (const TFieldInfo& column : columns) out << '\t' << TsvEscape(column.name);
  out << '\n';
  for (const TOutputRow& row : rows) {
    out << TsvEscape(row.file);
    for (const TFieldValue& value : row.values) out << '\t' << TsvEscape(CellText(value));
    out << '\n';
  }
}

void WriteJson(std::ostream& out, const std::vector<TFieldInfo>& columns,
               const std::vector<TOutputRow>& rows) {
  for (const TOutputRow& row : rows) {
    // Each row becomes one JSON object on one line, with "file" first and the field keys in column
    // order.
    out << "{\"file\":" << JsonQuote(row.file);
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const TFieldValue& value = row.values[c];
      out << ',' << JsonQuote(columns[c].name) << ':' << JsonValue(value);
      // A floating-point field also carries the plugin's own rendering of the number.
      if (value.code == kFtNumericFloating && !value.text.empty())
        out << ',' << JsonQuote(columns[c].name + " (text)") << ':' << JsonQuote(value.text);
    }
    out << "}\n";
  }
}

// Maps the plugin's type codes to words for --list-fields. Both string codes print as "string",
// and any other code prints as "other".
const char* TypeName(int type) {
  switch (type) {
    case kFtNumeric32:
      return "integer";
    case kFtNumeric64:
      return "integer64";
    case kFtNumericFloating:
      return "number";
    case kFtBoolean:
      return "boolean";
    case kFtString:
    case kFtStringW:
      return "string";
    default:
      return "other";
  }
}

}  // namespace

void WriteRows(std::ostream& out, TOutputFormat format, const std::vector<TFieldInfo>& columns,
               const std::vector<TOutputRow>& rows) {
  switch (format) {
    case TOutputFormat::ofTable:
      WriteTable(out, columns, rows);
      break;
    case TOutputFormat::ofTsv:
      WriteTsv(out, columns, rows);
      break;
    case TOutputFormat::ofJson:
      WriteJson(out, columns, rows);
      break;
  }
}

void WriteFieldList(std::ostream& out, const std::vector<TFieldInfo>& fields) {
  for (const TFieldInfo& field : fields)
    out << field.index << '\t' << field.type << '\t' << TypeName(field.type) << '\t' << field.name
        << '\n';
}

}  // namespace tw::host
