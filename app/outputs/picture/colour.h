// Colours as a user types them: a name (white, black, ...) or #rgb,
// #rrggbb, #rrggbbaa, as in CSS.
#pragma once

#include <optional>
#include <string>

namespace app::picture {

// Straight (not premultiplied) components from 0 to 1.
struct Colour {
  double red = 0, green = 0, blue = 0, alpha = 0;
};

// The colour the text names; nothing when it names none.
std::optional<Colour> ParseColour(const std::string& text);

// What ParseColour takes, for messages.
extern const char* const kColourHelp;

}  // namespace app::picture
