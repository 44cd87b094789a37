/*
 * Resolves the names users type into a table row and a page, lists every name, and converts
 * between a slot's stored value and the text a user types. FindValue strips an optional page
 * prefix from the lowered name and matches the rest against valueName; when nothing matches, it
 * builds its error from the full names of AllNamedValues and from NamesHelp. ValueText and
 * TypedValueStores both go through ValueKindOf, so a row's kind decides how its slot is printed
 * and compared.
 */
#include "record/value_names.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "record/ascii_text.h"
#include "record/closest_names.h"

namespace {

constexpr const char* kPrefixes[kPageCount] = {"", "layer:", "row:"};

// Rows built by Internal have a null valueName, so they never get a name.
bool IsDialogValue(const ParamInfo& info) { return info.valueName != nullptr; }

}  // namespace

ValueKind ValueKindOf(const ParamInfo& value) {
  switch (value.kind) {
    case ParamKind::Float: return ValueKind::kNumber;
    case ParamKind::Bool: return ValueKind::kCheckBox;
    // Int, EntryId and PluginIdent rows are all given as whole numbers.
    default: return ValueKind::kInteger;
  }
}

const char* ValueKindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::kInteger: return "integer";
    case ValueKind::kNumber: return "number";
    case ValueKind::kCheckBox: return "check box";
  }
  return "";
}

// Any other page, kEveryPage included, has no prefix, so a shared value's full name is its bare
// valueName.
const char* PagePrefix(int32_t page) { return page >= 0 && page < kPageCount ? kPrefixes[page] : ""; }

const char* PageName(int32_t page) {
  switch (page) {
    case 0: return "headline";
    case 1: return "layer";
    case 2: return "row";
    default: return "all";
  }
}

std::string NamedValue::FullName() const { return std::string(PagePrefix(page)) + value->valueName; }

std::vector<NamedValue> AllNamedValues() {
  std::vector<NamedValue> all;
  // Pages form the outer loop, so every page-0 name comes before any page-1 name.
  for (int32_t page = 0; page < kPageCount; ++page)
    for (const ParamInfo& value : kParamInfos)
      if (IsDialogValue(value) && value.perPage) all.push_back({&value, page});
  for (const ParamInfo& value : kParamInfos)
    if (IsDialogValue(value) && !value.perPage) all.push_back({&value, kEveryPage});
  return all;
}

std::string NamesHelp() {
  // The names after a heading, wrapped below 100 columns.
  const auto wrapped = [](const std::string& heading, bool perPage) {
    const std::string indent(heading.size(), ' ');
    std::string text = heading, line;
    for (const ParamInfo& value : kParamInfos) {
      if (!IsDialogValue(value) || value.perPage != perPage) continue;
      const std::string word = std::string(line.empty() ? "" : ", ") + value.valueName;
      // The heading's width counts on every line, since continuation lines are indented by as many
      // spaces; a name that would pass 98 columns starts a new line after a trailing comma.
      if (!line.empty() && heading.size() + line.size() + word.size() > 98) {
        text += line + ",\n" + indent;
        line = value.valueName;
      } else {
        line += word;
      }
    }
    return text + line;
  };
  return wrapped("  Headline page:     ", true) +
         "\n  Layer factor page: the same names after layer:, e.g. layer:gap.x"
         "\n  Basic row page:    the same names after row:, e.g. row:symbols (the number of rows)\n" +
         wrapped("  Every page:        ", false);
}

std::optional<NamedValue> FindValue(std::string_view name, std::string* error) {
  const std::string folded = AsciiLowered(name);
  int32_t page = 0;
  bool prefixed = false;
  std::string_view bare = folded;
  constexpr std::string_view kHeadline = "headline:";
  // Page 0 is tested with "headline:" because its own prefix is empty and would match anything;
  // "row:gap.y" ends with page 2 and bare "gap.y".
  for (int32_t p = 0; p < kPageCount && !prefixed; ++p) {
    const std::string_view prefix = p == 0 ? kHeadline : std::string_view(kPrefixes[p]);
    if (bare.substr(0, prefix.size()) == prefix) {
      page = p;
      prefixed = true;
      bare.remove_prefix(prefix.size());
    }
  }
  for (const ParamInfo& value : kParamInfos) {
    if (!IsDialogValue(value) || bare != value.valueName) continue;
    // A per-page name without a prefix means page 0.
    if (value.perPage) return NamedValue{&value, page};
    // The prefix is cut from the unfolded name, so the message shows it as the user typed it.
    if (prefixed) {
      *error = "'" + std::string(value.valueName) + "' has one value for every page: write it without " +
               std::string(name.substr(0, name.size() - bare.size()));
      return std::nullopt;
    }
    return NamedValue{&value, kEveryPage};
  }
  std::vector<std::string> names;
  for (const NamedValue& value : AllNamedValues()) names.push_back(value.FullName());
  *error = "unknown parameter '" + std::string(name) + "'" + DidYouMean(name, names) + "\nThe parameters are\n" +
           NamesHelp() + "\n  (quillane params lists them with their ranges)";
  return std::nullopt;
}

bool HasNoEffect(const NamedValue& value) {
  // A shared value keeps its meaning in element 0.
  const char* meaning = value.value->meaning[value.page == kEveryPage ? 0 : value.page];
  return meaning != nullptr && std::strcmp(meaning, param_table::kUnused) == 0;
}

std::string ValueText(const NamedValue& value, const ParamBlock& record) {
  const ParamSlot slot = record.slot[value.Slot()];
  switch (ValueKindOf(*value.value)) {
    case ValueKind::kCheckBox: return slot.i != 0 ? "on" : "off";
    case ValueKind::kInteger: return std::to_string(slot.i);
    case ValueKind::kNumber: break;
  }
  // Fixed notation at the shortest length that reads back as this float.
  char text[64];
  // Without a precision, to_chars gives the shortest text that reads back the same: 20.0f prints
  // as "20", 0.1f as "0.1".
  const auto [end, failure] = std::to_chars(text, text + sizeof text, slot.f, std::chars_format::fixed);
  // Only reached if 64 characters cannot hold the text; to_string then prints six decimals.
  if (failure != std::errc()) return std::to_string(slot.f);
  return std::string(text, end);
}

bool TypedValueStores(const NamedValue& value, std::string_view text, ParamSlot stored, int decimals) {
  const ValueKind kind = ValueKindOf(*value.value);
  if (kind == ValueKind::kCheckBox) {
    // Only the exact lower-case words are taken; this text is not folded.
    if (text != "on" && text != "off") return false;
    return (text == "on") == (stored.i != 0);
  }
  double number = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text must be a number: "", "12abc" and " 12" are refused.
  if (text.empty() || failure != std::errc() || end != text.data() + text.size()) return false;
  // "3.0" matches a stored 3, while "3.5" never matches an integer.
  if (kind == ValueKind::kInteger) return number == std::round(number) && number == stored.i;
  const double scale = std::pow(10.0, decimals);
  // Rounded as the field rounds, then narrowed to float: "12.346" with 2 decimals becomes 1234.6,
  // then 1235, then 12.35f.
  const float typed = static_cast<float>(std::round(number * scale) / scale);
  // Bits are compared, so 0.0f and -0.0f differ.
  return std::memcmp(&typed, &stored.f, sizeof typed) == 0;
}
