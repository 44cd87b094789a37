// A number as the journal, the dialog's user actions and the command's
// messages write it: at most nine significant digits, no trailing zeros.
#pragma once

#include <cstdio>
#include <string>

namespace sim {

inline std::string NumberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

}  // namespace sim
