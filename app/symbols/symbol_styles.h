// The names in a symbol file's CSS (style sheets and style attributes)
// marked so that each copy written out gets names of its own.
#pragma once

#include <string>
#include <string_view>

namespace app::symbol_styles {

// The class of the group around a symbol's content when the content has
// style sheets: their rules are scoped to it.
constexpr std::string_view kScopeClass = "quillane-symbol";

// CSS text with sim::kIdMark put in front of the names it defines or
// refers to: url(#name) everywhere, and the .class and #id selectors of its
// rules. sheet: a style sheet (rules with selectors), whose every selector
// is also scoped to the symbol (".MARKquillane-symbol rect" for "rect"), so
// that no rule reaches another symbol's art; otherwise a list of
// declarations (a style attribute). Comments and strings are kept as they
// are.
std::string MarkCss(std::string_view css, bool sheet);

}  // namespace app::symbol_styles
