// The names under which users reach the values of the filter's dialog: one
// name per value item or check box, with a page prefix for the values that
// the dialog keeps per settings page.
//
//   symbols, start.x, gap.y, ...        the Headline page (page 0)
//   layer:symbols, layer:gap.x, ...     the Layer factor page (page 1)
//   row:symbols, row:setup.angle, ...   the Basic row page (page 2)
//   layers, preview, break-link, ...    one value for every page
//
// "headline:" may be written before a page-0 name too. The names are those
// of kParamInfos, matched without regard to case; `quillane render --set`
// and a session's `param` line take them alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/param_table.h"

// How a user gives a value.
enum class ValueKind : uint8_t {
  kInteger,   // a spin edit that holds whole numbers
  kNumber,    // a spin edit that holds decimal numbers
  kCheckBox,  // on or off
};

ValueKind ValueKindOf(const ParamInfo& value);
const char* ValueKindName(ValueKind kind);

// The page of a value that is the same on every page.
constexpr int32_t kEveryPage = -1;

// The prefix of a page's names: "" for page 0, "layer:" for 1, "row:" for 2.
const char* PagePrefix(int32_t page);
// The short name of a page: "headline", "layer", "row", or "all" for kEveryPage.
const char* PageName(int32_t page);

// A value of the dialog and the page it is for (kEveryPage for one that is
// not per page).
struct NamedValue {
  const ParamInfo* value = nullptr;
  int32_t page = kEveryPage;

  std::string FullName() const;
  // The record's slot that holds it.
  int32_t Slot() const { return value->firstSlot + (page == kEveryPage ? 0 : page); }
};

// The value a name stands for, whatever the case of its letters; nothing,
// with the reason in *error (the closest names, then every valid one), for
// a name that stands for none.
std::optional<NamedValue> FindValue(std::string_view name, std::string* error);

// Whether the generator never reads the value: the items that the Basic
// row page shows but the rows do not use ("kept, not used" in the table).
// Setting one changes the record and nothing else.
bool HasNoEffect(const NamedValue& value);

// The value's slot in the record as a user types it: a whole number, a
// decimal number (the shortest that reads back as the same float, never
// with an exponent), or on/off.
std::string ValueText(const NamedValue& value, const ParamBlock& record);

// Whether `text` typed into the value's item stores exactly `stored`: read
// as a number, rounded as the dialog's fields round (whole numbers, or
// `decimals` places), then kept as the record keeps it.
bool TypedValueStores(const NamedValue& value, std::string_view text, ParamSlot stored, int decimals);

// Every full name, page 0 first, then page 1, page 2 and the values of every page.
std::vector<NamedValue> AllNamedValues();

// The names, wrapped for a help text: the page-0 names, then how the
// prefixes make the others.
std::string NamesHelp();
