/*
 * Reads the filter's menu category and title from the host's string list, registers the filter
 * under them, and asks the host to keep its menu item updated automatically.
 */
#include "plugin/host/filter_registration.h"

#include "plugin/host/counted_string.h"
#include "plugin/host/plugin_globals.h"
#include "plugin/host/suite_table.h"

namespace {
constexpr int32_t kMenuTextLength = 65;
constexpr int16_t kCategoryIndex = 1;
constexpr int16_t kTitleIndex = 2;
}

Status AddFilters(MessageData* message) {
  // Empty unless the host writes them, so that a failed read registers nothing.
  char category[kMenuTextLength] = "";
  char title[kMenuTextLength] = "";
  sADMBasic()->GetIndexString(message->self, kFilterStringList, kCategoryIndex, category,
                              kMenuTextLength);
  if (category[0] == '\0') return kNoError;
  sADMBasic()->GetIndexString(message->self, kFilterStringList, kTitleIndex, title,
                              kMenuTextLength);
  // Both texts are converted in place, so these buffers must stay alive until AddFilter has read
  // the titles.
  FilterMenuTitles titles = {MakeCountedString(category), MakeCountedString(title)};

  // The handle goes into the globals, so HandleStartup must allocate the block before calling
  // here.
  Status status = sFilter()->AddFilter(message->self, kFilterName, &titles, 0, &gGlobals->filter);
  if (status != kNoError) return status;
  MenuItemHandle item = nullptr;
  status = sFilter()->GetFilterMenuItem(gGlobals->filter, &item);
  if (status != kNoError) return status;
  return sMenu()->UpdateMenuItemAutomatically(item, 1, 0, 0, 0, 0, 1, 0);
}
