/*
 * Explains, field by field, why the plugin left a value empty, by asking the image readers again
 * about one file. EmptyFieldReasons reads the image parameters at most once and the dominant
 * colour at most once, and only when an empty field needs them. WriteWhy then prints the non-empty
 * reasons under the file's display name.
 */
#include "tools/tintwell/why.h"

#include <optional>

#include "imageio/failure.h"
#include "platform/file_stamp.h"
#include "platform/utf.h"
#include "plugin/field_table.h"
#include "plugin/icc_info.h"
#include "plugin/image_probe.h"

namespace tw::host {
namespace {

// Why a parameters field with no value is empty although the parameters were read.
std::string ParameterGap(int index, const TICCInfo& info) {
  // Only a few fields get a specific reason; info holds the result of the earlier parameter read,
  // so HaveICC separates a missing profile from a missing tag.
  switch (index) {
    case fiICCDescription:
      return info.HaveICC ? "the ICC profile has no description" : "the file has no ICC profile";
    case fiICCCopyright:
      return info.HaveICC ? "the ICC profile has no copyright" : "the file has no ICC profile";
    case fiInteroperabilityIndex:
      return "the file has no EXIF interoperability index";
    default:
      return "the plugin gave no value";
  }
}

}  // namespace

std::vector<std::string> EmptyFieldReasons(const std::string& path,
                                           const std::vector<TFieldInfo>& columns,
                                           const std::vector<TFieldValue>& values) {
  std::vector<std::string> reasons(columns.size());
  const std::u16string name = Utf8ToUtf16(path);
  std::optional<TFailureStatus> paramsFailure;
  TICCInfo info;
  std::optional<std::string> colorReason;
  for (size_t i = 0; i < columns.size() && i < values.size(); ++i) {
    if (values[i].code != kFtFieldEmpty) continue;
    // The parameters are read lazily on the first empty field and the status is cached, so a file
    // with no empty field is never read.
    if (!paramsFailure) {
      paramsFailure.emplace();
      // A false return with no recorded failure is turned into a generic one, so the Failed()
      // check below gives every later empty field a text.
      if (!ReadImageInfo(name, ReadFileStamp(name), info, &*paramsFailure) &&
          !paramsFailure->Failed())
        paramsFailure->Set(TFailure::fUnknown, "the parameters could not be read");
    }
    // A failed parameter read takes precedence, even for colour fields.
    if (paramsFailure->Failed()) {
      reasons[i] = paramsFailure->Text();
    } else if (IsColorField(columns[i].index)) {
      if (!colorReason) {
        TFailureStatus why;
        double percent = 0;
        TRGB color{};
        try {
          ReadDominantColor(name, percent, color, nullptr, &why);
        } catch (...) {
          // The reason is recorded before the exception leaves.
        }
        // If this second colour read succeeds, no failure explains the empty field, and this text
        // says so.
        colorReason = why.Failed() ? why.Text() : "the colour was found on this second look";
      }
      reasons[i] = *colorReason;
    } else {
      reasons[i] = ParameterGap(columns[i].index, info);
    }
  }
  return reasons;
}

void WriteWhy(std::ostream& out, const std::string& display,
              const std::vector<TFieldInfo>& columns, const std::vector<std::string>& reasons) {
  out << display << '\n';
  bool any = false;
  for (size_t i = 0; i < columns.size() && i < reasons.size(); ++i) {
    // Fields that have a value keep an empty reason and are skipped.
    if (reasons[i].empty()) continue;
    out << "  " << columns[i].name << ": " << reasons[i] << '\n';
    any = true;
  }
  if (!any) out << "  no field is empty\n";
}

}  // namespace tw::host
