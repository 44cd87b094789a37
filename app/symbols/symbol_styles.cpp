/*
 * Rewrites CSS in one left-to-right pass, copying each character and inserting kMark before names
 * that are defined or referred to. A stack of block kinds, pushed at { and popped at }, tells
 * whether the text is a selector, a keyframe selector or a declaration. The at-rule name read
 * before a { decides what kind of block it opens. Flags reset at each {, } and ; track when a
 * selector is due, so each selector in a list gets the scope class in front. Comments, strings and
 * escapes are copied whole, so nothing inside them is marked.
 */
#include "app/symbols/symbol_styles.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "app/symbols/symbol_lengths.h"
#include "record/ascii_text.h"
#include "sim/symbol_artwork.h"

namespace app::symbol_styles {
namespace {

using symbol_lengths::IsSeparator;
constexpr char kMark = sim::kIdMark;

bool IsNameChar(unsigned char c) {
  return std::isalnum(c) || c == '_' || c == '-' || c >= 0x80 || c == '\\';
}
// A class needs a name start, so a dot followed by a digit is left as it is; '#' accepts any name
// character.
bool IsNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c == '-' || c >= 0x80 || c == '\\'; }

// word must be lower case, and at must not be past the end of text.
bool StartsWithNoCase(std::string_view text, size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (AsciiLower(text[at + i]) != word[i]) return false;
  return true;
}

}  // namespace

std::string MarkCss(std::string_view css, bool sheet) {
  std::string out;
  out.reserve(css.size() + 16);
  // What an open block holds: rules with selectors (the sheet, @media,
  // ...), keyframes (whose selectors are from, to and percentages), or
  // declarations.
  enum class Block { kRules, kKeyframes, kDeclarations };
  // The outermost block is never popped (see the } case), so blocks is never empty.
  std::vector<Block> blocks{sheet ? Block::kRules : Block::kDeclarations};
  bool preludeStarted = false;  // something other than blanks since the last { } or ;
  bool atRule = false;          // ... and it began with @
  bool scopeNext = sheet;       // a selector starts at the next character that is not blank
  int nesting = 0;              // ( and [ open in a selector
  std::string atName;
  size_t i = 0;
  while (i < css.size()) {
    const char c = css[i];
    if (c == '/' && i + 1 < css.size() && css[i + 1] == '*') {
      const size_t end = css.find("*/", i + 2);
      const size_t stop = end == std::string_view::npos ? css.size() : end + 2;
      out.append(css.substr(i, stop - i));
      i = stop;
      continue;
    }
    // For sheet input "a, .b:not(.c,.d)", this yields ".<kMark>quillane-symbol a,
    // .<kMark>quillane-symbol .<kMark>b:not(.<kMark>c,.<kMark>d)": the comma inside the
    // parentheses starts no new scope.
    const bool selectors = blocks.back() == Block::kRules && !atRule;
    if (scopeNext && !IsSeparator(c)) {
      scopeNext = false;
      // No scope goes before an at-rule, an empty rule or a stray ; or }.
      if (selectors && c != '@' && c != '{' && c != '}' && c != ';') {
        out += '.';
        out += kMark;
        out += kScopeClass;
        out += ' ';
      }
    }
    if (c == '"' || c == '\'') {
      size_t j = i + 1;
      while (j < css.size() && css[j] != c && css[j] != '\n') j += css[j] == '\\' ? 2 : 1;
      const size_t stop = std::min(css.size(), j + 1);
      out.append(css.substr(i, stop - i));
      i = stop;
      preludeStarted = true;
      continue;
    }
    if (c == '\\') {
      out.append(css.substr(i, 2));
      i += 2;
      preludeStarted = true;
      continue;
    }
    if (c == '{') {
      Block inside = Block::kDeclarations;
      // At-rules not listed here, such as @font-face, open a block of declarations.
      if (blocks.back() == Block::kRules && atRule) {
        static constexpr std::string_view kRuleBlocks[] = {"media", "supports", "document", "-moz-document",
                                                           "layer", "container", "scope"};
        static constexpr std::string_view kKeyframeBlocks[] = {"keyframes", "-webkit-keyframes"};
        for (std::string_view name : kRuleBlocks)
          if (atName == name) inside = Block::kRules;
        for (std::string_view name : kKeyframeBlocks)
          if (atName == name) inside = Block::kKeyframes;
      }
      blocks.push_back(inside);
      preludeStarted = atRule = false;
      scopeNext = inside == Block::kRules;
      nesting = 0;
      out += c;
      ++i;
      continue;
    }
    if (c == '}' || c == ';') {
      if (c == '}' && blocks.size() > 1) blocks.pop_back();
      preludeStarted = atRule = false;
      scopeNext = blocks.back() == Block::kRules;
      nesting = 0;
      out += c;
      ++i;
      continue;
    }
    // Only the first non-blank character of a prelude can start an at-rule.
    if (blocks.back() == Block::kRules && !preludeStarted && c == '@') {
      atRule = preludeStarted = true;
      size_t j = i + 1;
      while (j < css.size() && IsNameChar(static_cast<unsigned char>(css[j]))) ++j;
      atName.clear();
      atName += AsciiLowered(css.substr(i + 1, j - i - 1));
      out.append(css.substr(i, j - i));
      i = j;
      continue;
    }
    if (!IsSeparator(c)) preludeStarted = true;
    if (selectors) {
      if (c == '(' || c == '[') ++nesting;
      if ((c == ')' || c == ']') && nesting > 0) --nesting;
      if (c == ',' && nesting == 0) scopeNext = true;  // the next selector of a list
    }
    if (selectors && (c == '.' || c == '#') && i + 1 < css.size() &&
        (c == '#' ? IsNameChar(static_cast<unsigned char>(css[i + 1]))
                  : IsNameStart(static_cast<unsigned char>(css[i + 1])))) {
      out += c;
      out += kMark;
      ++i;
      continue;
    }
    if (!selectors && StartsWithNoCase(css, i, "url(") &&
        (i == 0 || !IsNameChar(static_cast<unsigned char>(css[i - 1])))) {
      size_t j = i + 4;
      while (j < css.size() && IsSeparator(css[j])) ++j;
      if (j < css.size() && (css[j] == '"' || css[j] == '\'')) ++j;
      out.append(css.substr(i, j - i));
      i = j;
      if (i < css.size() && css[i] == '#') {
        out += '#';
        out += kMark;
        ++i;
      }
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

}  // namespace app::symbol_styles
