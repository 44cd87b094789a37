/*
 * Turns a script's text into a list of actions and runs them against a Host. Script::Parse splits
 * each line into words with SplitWords and looks up the first word in Verbs, which is built once
 * from kLineKinds. That verb's parser checks every word and returns an action holding copies of
 * what it needs. Every check that depends only on the line happens while parsing, so a bad line
 * stops the whole parse before anything runs. Only select-symbol and export can still fail in Run,
 * which stops at the first failure. The same table gives the help of ScriptLines and ScriptHelp.
 */
#include "sim/script.h"

#include <charconv>
#include <map>

#include "record/closest_names.h"
#include "record/number_text.h"
#include "record/param_block.h"
#include "record/param_table.h"
#include "record/value_names.h"
#include "sim/export_json.h"
#include "sim/export_svg.h"
#include "sim/status_text.h"
#include "sim/stored_record.h"

namespace sim {
namespace {

using Words = std::vector<std::string>;
using Action = Script::Action;

// An action that cannot fail once its line has been read.
template <typename F>
Action Do(F f) {
  // f is copied into the action, so whatever the parser's lambda captured outlives the parse; the
  // error pointer is never written.
  return [f](Host& host, std::string*) {
    f(host);
    return true;
  };
}
// Turns the words of a line into an action, or sets *error.
using ActionParser = std::optional<Action> (*)(const Words& words, std::string* error);

// The whole text must be a decimal number in the int64 range, with no '+', no blanks and nothing
// after it: "12a", "" and "+3" give nothing, while "-3" gives -3.
std::optional<int64_t> ParseInteger(const std::string& text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool ExpectCount(const Words& words, size_t count, const char* usage, std::string* error) {
  if (words.size() == count) return true;
  *error = std::string("expected: ") + usage;
  return false;
}

std::optional<Action> ParseLifecycle(const Words& words, std::string* error) {
  // The verb itself serves as the usage text, so "startup now" reports "expected: startup". Only
  // the five lifecycle verbs reach this parser, and any verb other than the first four is reload.
  if (!ExpectCount(words, 1, words[0].c_str(), error)) return std::nullopt;
  const std::string verb = words[0];
  if (verb == "startup") return Do([](Host& h) { h.Startup(); });
  if (verb == "shutdown") return Do([](Host& h) { h.Shutdown(); });
  if (verb == "about") return Do([](Host& h) { h.About(); });
  if (verb == "unload") return Do([](Host& h) { h.Unload(); });
  return Do([](Host& h) { h.Reload(); });
}

std::optional<Action> ParseSend(const Words& words, std::string* error) {
  if (!ExpectCount(words, 3, "send \"CALLER\" \"SELECTOR\"", error)) return std::nullopt;
  // The words are captured by value, since the vector they come from is gone by the time the
  // action runs.
  return Do([caller = words[1], selector = words[2]](Host& h) { h.Send(caller, selector); });
}

// fail OPERATION|acquire "SUITE" [after N] [times M] [status CODE]
std::optional<Action> ParseFail(const Words& words, std::string* error) {
  const char* usage = "fail OPERATION [after N] [times M] [status CODE], or fail acquire \"SUITE NAME\" ...";
  if (words.size() < 2) {
    *error = std::string("expected: ") + usage;
    return std::nullopt;
  }
  // next is the first option word: the word after the operation, or after acquire and its suite.
  size_t next = 2;
  std::optional<Op> op;
  std::string suite;
  if (words[1] == "acquire") {
    if (words.size() < 3) {
      *error = "fail acquire needs the suite's name in double quotes";
      return std::nullopt;
    }
    suite = words[2];
    next = 3;
  } else {
    // Only operations that answer with a status can be made to fail; during, below, takes any
    // operation.
    op = FailableOpByName(words[1]);
    if (!op) {
      *error = "no operation " + Quote(words[1]) + " that answers with a status";
      return std::nullopt;
    }
  }
  FaultRule rule;
  // Without a status option, an operation fails with the code FAIL and an acquisition fails with
  // kSuiteNotFound.
  rule.status = op ? MakeCode("FAIL") : kSuiteNotFound;
  // Options come as key-value pairs in any order, and a repeated key keeps its last value. For
  // fail acquire "X" after 2 times 1, next goes 3, 5, 7, and the loop ends at the word count.
  while (next < words.size()) {
    const std::string& key = words[next];
    if (next + 1 >= words.size()) {
      *error = Quote(key) + " needs a value";
      return std::nullopt;
    }
    const std::string& value = words[next + 1];
    if (key == "after" || key == "times") {
      const auto number = ParseInteger(value);
      // Counts must fit an int, so the cast below keeps the value.
      if (!number || *number < 0 || *number > INT32_MAX) {
        *error = key + " needs a count of 0 or more, not " + Quote(value);
        return std::nullopt;
      }
      (key == "after" ? rule.after : rule.times) = static_cast<int>(*number);
    } else if (key == "status") {
      const auto status = ParseStatus(value);
      if (!status) {
        *error = "status needs a number or a four-character code, not " + Quote(value);
        return std::nullopt;
      }
      rule.status = *status;
    } else {
      *error = "unknown word " + Quote(key) + " (expected after, times or status)";
      return std::nullopt;
    }
    next += 2;
  }
  // The operation and rule are copied into the action; the fault list receives them when the
  // script runs, not when the line is read.
  if (op) return Do([op = *op, rule](Host& h) { h.faults().FailOperation(op, rule); });
  return Do([suite, rule](Host& h) { h.faults().FailAcquisition(suite, rule); });
}

// during OPERATION send "CALLER" "SELECTOR"
std::optional<Action> ParseDuring(const Words& words, std::string* error) {
  if (words.size() != 5 || words[2] != "send") {
    *error = "expected: during OPERATION send \"CALLER\" \"SELECTOR\"";
    return std::nullopt;
  }
  std::optional<Op> op;
  // A search by exact name over every operation.
  for (int i = 0; i < kOpCount && !op; ++i)
    if (OpName(static_cast<Op>(i)) == words[1]) op = static_cast<Op>(i);
  if (!op) {
    *error = "no operation " + Quote(words[1]);
    return std::nullopt;
  }
  if (!Host::MayNest(words[3])) {
    *error = "the host never sends " + Quote(words[3]) +
             " messages nested inside another message (start-up, shut-down, about, unload and "
             "reload come only between messages)";
    return std::nullopt;
  }
  return Do([op = *op, caller = words[3], selector = words[4]](Host& h) {
    h.SendDuring(op, caller, selector);
  });
}

std::optional<Action> ParseGo(const Words& words, std::string* error) {
  if (!ExpectCount(words, 1, "go", error)) return std::nullopt;
  return Do([](Host& h) { h.Go(); });
}

// The slot a "param" line names: a slot number, a slot name with its page
// (NAME or NAME@PAGE, e.g. gapX@1), or the name of a dialog value as
// `quillane render --set` takes it (gap.x, layer:gap.x, row:symbols).
std::optional<int32_t> ParseSlotName(const std::string& text, std::string* error) {
  // A text that parses as a number is always a slot number, checked against the slot range, and
  // never a name.
  if (const auto number = ParseInteger(text)) {
    if (*number < 0 || *number >= kParamSlotCount) {
      *error = "slot " + text + " is outside 0 to " + std::to_string(kParamSlotCount - 1);
      return std::nullopt;
    }
    return static_cast<int32_t>(*number);
  }
  // Without an '@', at is npos and name is the whole text.
  const size_t at = text.find('@');
  const std::string name = text.substr(0, at);
  const ParamInfo* info = FindParam(name);
  if (info == nullptr) {
    std::string valueError;
    // Only a text without an '@' is tried as a dialog value name.
    if (at == std::string::npos) {
      if (const auto value = FindValue(text, &valueError)) return value->Slot();
      // A known value name used the wrong way ("row:layers"): say so.
      if (valueError.rfind("unknown parameter", 0) != 0) {
        *error = valueError;
        return std::nullopt;
      }
    }
    // Reached for a text with an '@' whose name is no slot name, and when FindValue's error starts
    // with "unknown parameter"; rfind at position 0 is a starts-with test. The suggestion draws on
    // slot names and value names alike, but only slot names are listed.
    std::string names;
    std::vector<std::string> known;
    for (const ParamInfo& slotParam : kParamInfos) {
      names += std::string(names.empty() ? "" : ", ") + slotParam.name;
      known.push_back(slotParam.name);
    }
    for (const NamedValue& value : AllNamedValues()) known.push_back(value.FullName());
    *error = "no parameter " + Quote(name) + DidYouMean(name, known) + " (slot names: " + names +
             "; or the names of quillane render --set, such as gap.x or row:symbols)";
    return std::nullopt;
  }
  // Without a page, page 0 is meant; gapX@1 asks ParamSlotIndex for page 1 of gapX.
  int64_t index = 0;
  if (at != std::string::npos) {
    const auto page = ParseInteger(text.substr(at + 1));
    // A parameter with one slot takes no page at all, not even @0.
    if (!page || info->slotCount == 1) {
      *error = info->slotCount == 1 ? Quote(name) + " has one value for all pages"
                                    : "bad page " + Quote(text.substr(at + 1));
      return std::nullopt;
    }
    index = *page;
  }
  const int32_t slot = ParamSlotIndex(*info, static_cast<int32_t>(index));
  // ParamSlotIndex answers a negative number for a page the parameter lacks.
  if (slot < 0) {
    *error = Quote(name) + " has no page " + std::to_string(index) + " (0 to " +
             std::to_string(info->slotCount - 1) + ")";
    return std::nullopt;
  }
  return slot;
}

// param NAME[@PAGE] VALUE | param SLOT VALUE: writes a slot of the filter's
// stored record, which is made with its defaults first when there is none.
std::optional<Action> ParseParam(const Words& words, std::string* error) {
  if (!ExpectCount(words, 3, "param NAME[@PAGE] VALUE, or param SLOT VALUE", error)) return std::nullopt;
  const auto slot = ParseSlotName(words[1], error);
  if (!slot) return std::nullopt;
  // A slot with no ParamInfo is read as a whole number.
  const ParamInfo* info = FindParamOfSlot(*slot);
  const ParamKind kind = info ? info->kind : ParamKind::Int;
  const std::string& text = words[2];
  ParamSlot value{};
  if (kind == ParamKind::Float) {
    float number = 0;
    // The float must take the whole word, so "1.5x" is refused.
    const auto [end, failure] = record_text::FromChars(text.data(), text.data() + text.size(), number);
    if (failure != std::errc() || end != text.data() + text.size()) {
      *error = words[1] + " takes a number, not " + Quote(text);
      return std::nullopt;
    }
    value.f = number;
  } else {
    const auto number = ParseInteger(text);
    if (!number || *number < INT32_MIN || *number > INT32_MAX) {
      *error = words[1] + " takes a whole number, not " + Quote(text);
      return std::nullopt;
    }
    // A Bool slot holds a whole number limited to 0 or 1.
    if (kind == ParamKind::Bool && *number != 0 && *number != 1) {
      *error = words[1] + " is on or off: 1 or 0, not " + Quote(text);
      return std::nullopt;
    }
    value.i = static_cast<int32_t>(*number);
  }
  // StoredRecord is called when the action runs, not when the line is read.
  return Do([slot = *slot, value](Host& h) { StoredRecord(h).slot[slot] = value; });
}

std::optional<Action> ParseSeed(const Words& words, std::string* error) {
  if (!ExpectCount(words, 2, "seed N", error)) return std::nullopt;
  // ParseInteger stops at 2^63-1, which equals kMaxSeed, so every accepted seed lies in 0 to
  // kMaxSeed and the cast to uint64_t keeps it.
  const auto seed = ParseInteger(words[1]);
  if (!seed || *seed < 0) {
    *error = "seed takes a whole number of 0 or more, not " + Quote(words[1]);
    return std::nullopt;
  }
  return Do([seed = static_cast<uint64_t>(*seed)](Host& h) { h.random().Seed(seed); });
}

// random V1 V2 ...: values the random source answers next, each in [0, 1).
std::optional<Action> ParseRandom(const Words& words, std::string* error) {
  if (words.size() < 2) {
    *error = "expected: random V1 V2 ...";
    return std::nullopt;
  }
  std::vector<float> values;
  for (size_t i = 1; i < words.size(); ++i) {
    float value = 0;
    const std::string& text = words[i];
    const auto [end, failure] = record_text::FromChars(text.data(), text.data() + text.size(), value);
    // The negated test also refuses nan, for which both comparisons are false.
    if (failure != std::errc() || end != text.data() + text.size() || !(value >= 0.0f && value < 1.0f)) {
      *error = "random values lie in [0, 1), not " + Quote(text);
      return std::nullopt;
    }
    values.push_back(value);
  }
  // All of the line's values are queued in one call, behind any queued by earlier random lines.
  return Do([values](Host& h) { h.random().Script(values); });
}

// select-symbol INDEX | select-symbol none: the symbol selected in the palette.
std::optional<Action> ParseSelectSymbol(const Words& words, std::string* error) {
  if (!ExpectCount(words, 2, "select-symbol INDEX, or select-symbol none", error)) return std::nullopt;
  // -1 stands for none.
  int32_t index = -1;
  if (words[1] != "none") {
    const auto number = ParseInteger(words[1]);
    if (!number || *number < 0 || *number > INT32_MAX) {
      *error = "select-symbol takes a symbol index from 0, or none, not " + Quote(words[1]);
      return std::nullopt;
    }
    index = static_cast<int32_t>(*number);
  }
  // Checked when the action runs, since only then is the number of symbols known; a false from
  // SelectSymbol becomes a line error that names the count.
  return Action([index](Host& h, std::string* why) {
    if (h.document().SelectSymbol(index)) return true;
    *why = "no symbol " + std::to_string(index) + " (the document has " +
           std::to_string(h.document().symbols().size()) + ")";
    return false;
  });
}

// export svg FILE | export json FILE: the document, written whole or not at all.
std::optional<Action> ParseExport(const Words& words, std::string* error) {
  if (words.size() != 3 || (words[1] != "svg" && words[1] != "json")) {
    *error = "expected: export svg FILE, or export json FILE";
    return std::nullopt;
  }
  const bool svg = words[1] == "svg";
  // The write's own error text becomes the line's error.
  return Action([svg, path = words[2]](Host& h, std::string* why) {
    return svg ? WriteSvgFile(h.document(), path, why) : WriteJsonFile(h.document(), path, why);
  });
}

std::optional<Action> ParseFilter(const Words& words, std::string* error) {
  if (!ExpectCount(words, 1, "filter", error)) return std::nullopt;
  return Do([](Host& h) { h.Filter(); });
}

// undo, redo, clear: the host's Edit menu, each a step of the document's
// history. Each says what it did, or that there was nothing to do.
std::optional<Action> ParseEdit(const Words& words, std::string* error) {
  if (!ExpectCount(words, 1, words[0].c_str(), error)) return std::nullopt;
  const std::string verb = words[0];
  // Only undo, redo and clear reach here, so any verb other than undo and redo means clear.
  bool (sim::Document::*edit)() = verb == "undo"   ? &sim::Document::UndoStep
                                  : verb == "redo" ? &sim::Document::RedoStep
                                                   : &sim::Document::ClearArt;
  // Prints "! undo" when the member did its step, or "! nothing to undo" when it answered false;
  // redo and clear print the same way.
  return Do([verb, edit](Host& h) { h.Print((h.document().*edit)() ? "! " + verb : "! nothing to " + verb); });
}

// user set ITEM VALUE | user select ITEM INDEX | user check ITEM 0|1 |
// user click ITEM | user bounds L T R B: queued for the next modal dialogs.
std::optional<Action> ParseUser(const Words& words, std::string* error) {
  const char* usage =
      "user set ITEM VALUE, user select ITEM INDEX, user check ITEM 0|1, user click ITEM, or "
      "user bounds L T R B";
  if (words.size() < 2) {
    *error = std::string("expected: ") + usage;
    return std::nullopt;
  }
  const std::string& what = words[1];
  // Parses word i as a whole number from low to high. On failure the error quotes the word, or
  // says "nothing" when the line is too short.
  const auto integer = [&](size_t i, int64_t low, int64_t high) -> std::optional<int32_t> {
    const auto number = i < words.size() ? ParseInteger(words[i]) : std::nullopt;
    if (!number || *number < low || *number > high) {
      *error = "user " + what + ": " + (i < words.size() ? Quote(words[i]) : std::string("nothing")) +
               " is not a whole number from " + std::to_string(low) + " to " + std::to_string(high);
      return std::nullopt;
    }
    return static_cast<int32_t>(*number);
  };
  UserAction action;
  // The word count each form needs: 4 for set, select and check, 3 for click, 6 for bounds. The
  // value is parsed only when the count is right, and a wrong count falls through to the usage
  // error below.
  size_t expected = 3;
  if (what == "set") {
    action.kind = UserAction::Kind::kSet;
    expected = 4;
    if (words.size() == 4) {
      const std::string& text = words[3];
      double value = 0;
      const auto [end, failure] = record_text::FromChars(text.data(), text.data() + text.size(), value);
      if (failure != std::errc() || end != text.data() + text.size()) {
        *error = "user set: " + Quote(text) + " is not a number";
        return std::nullopt;
      }
      action.value = value;
    }
  } else if (what == "select" || what == "check") {
    action.kind = what == "select" ? UserAction::Kind::kSelect : UserAction::Kind::kCheck;
    expected = 4;
    if (words.size() == 4) {
      // check takes 0 or 1; select takes any index from 0.
      const auto value = integer(3, 0, what == "check" ? 1 : INT32_MAX);
      if (!value) return std::nullopt;
      action.value = *value;
    }
  } else if (what == "click") {
    action.kind = UserAction::Kind::kClick;
  } else if (what == "bounds") {
    action.kind = UserAction::Kind::kBounds;
    expected = 6;
    if (words.size() == 6) {
      // The four sides are words 2 to 5; bounds names no item.
      int32_t sides[4];
      for (int i = 0; i < 4; ++i) {
        const auto side = integer(2 + i, INT32_MIN, INT32_MAX);
        if (!side) return std::nullopt;
        sides[i] = *side;
      }
      action.bounds = {sides[0], sides[1], sides[2], sides[3]};
    }
  } else {
    *error = std::string("expected: ") + usage;
    return std::nullopt;
  }
  if (words.size() != expected) {
    *error = std::string("expected: ") + usage;
    return std::nullopt;
  }
  // Every form but bounds names its item in word 2, so user check 4 1 gives item 4 and value 1.
  if (action.kind != UserAction::Kind::kBounds) {
    const auto item = integer(2, INT32_MIN, INT32_MAX);
    if (!item) return std::nullopt;
    action.item = *item;
  }
  // The action is copied in and reaches the dialog queue only when the line runs, behind anything
  // queued by earlier lines.
  return Do([action](Host& h) { h.dialogs().Queue(action); });
}

// Every line a script can hold: the parser of its first word, its forms and
// what it does. The parser reads the lines and `quillane run --help` prints
// them from this one table.
struct LineKind {
  const char* verb;
  ActionParser parse;
  ScriptLineHelp help;
};

// A verb must appear once, since Verbs keeps only the first entry for a verb. The table's order is
// the order of the help text.
const LineKind kLineKinds[] = {
    {"startup", ParseLifecycle, {"startup", "sends \"SP Interface\" / \"Startup\""}},
    {"shutdown", ParseLifecycle, {"shutdown", "sends \"SP Interface\" / \"Shutdown\""}},
    {"about", ParseLifecycle, {"about", "sends \"SP Interface\" / \"About\" (the About box)"}},
    {"unload", ParseLifecycle,
     {"unload", "sends \"SP Access\" / \"Unload\" and unloads the module file; a later message loads it again"}},
    {"reload", ParseLifecycle, {"reload", "loads the module file again and sends \"SP Access\" / \"Reload\""}},
    {"send", ParseSend, {"send \"CALLER\" \"SELECTOR\"", "sends one message"}},
    {"filter", ParseFilter,
     {"filter",
      "the user chooses \"Quillane...\": \"AI Filter\" / \"AI Get Parameters\" (the dialog), then \"AI Go\" "
      "when it answered 0"}},
    {"go", ParseGo, {"go", "the host repeats the filter: \"AI Filter\" / \"AI Go\" alone, with the kept parameters"}},
    {"undo", ParseEdit,
     {"undo",
      "the host's Edit > Undo: takes back the last step (a use of the filter with its art and layers, or a "
      "clear); each undo goes one step further back"}},
    {"redo", ParseEdit, {"redo", "the host's Edit > Redo: does again the step undone last"}},
    {"clear", ParseEdit,
     {"clear", "the host's Edit > Clear: removes all art from the document (its layers stay), as a step of its own"}},
    {"param", ParseParam,
     {"param NAME VALUE | param NAME@PAGE VALUE | param SLOT VALUE",
      "writes a slot of the stored parameter record (made with its defaults first); NAME is a name that "
      "quillane render --set takes (gap.x, row:symbols, break-link, any case) or a slot name (gapX, fillMode) "
      "with PAGE 0, 1 or 2"}},
    {"seed", ParseSeed, {"seed N", "seeds the host's random source"}},
    {"random", ParseRandom, {"random V1 V2 ...", "values in [0, 1) the random source answers next"}},
    {"select-symbol", ParseSelectSymbol,
     {"select-symbol INDEX | select-symbol none", "the symbol selected in the palette"}},
    {"export", ParseExport, {"export svg FILE | export json FILE", "writes the document, whole or not at all"}},
    {"user", ParseUser,
     {"user set ITEM VALUE | user select ITEM INDEX | user check ITEM 0|1 | user click ITEM | user bounds L T R B",
      "what the user does in the next modal dialog, queued and played in order (ITEM: 1 OK, 2 Cancel, 4 "
      "\"Symbols\", 50 the page popup, 52 the presets popup, ...)"}},
    {"fail", ParseFail,
     {"fail OPERATION [after N] [times M] [status CODE] | fail acquire \"SUITE NAME\" [after N] [times M] "
      "[status CODE]",
      "the operation (or the suite's acquisition) succeeds N times, then fails M times (default: always) with "
      "CODE"}},
    {"during", ParseDuring,
     {"during OPERATION send \"CALLER\" \"SELECTOR\"",
      "the next call of OPERATION first sends that message, nested in the one in progress"}},
};

// Built on first use and then kept; a static local is initialized only once, even with several
// threads. std::less<> makes it a transparent comparator.
const std::map<std::string, ActionParser, std::less<>>& Verbs() {
  static const std::map<std::string, ActionParser, std::less<>> verbs = [] {
    std::map<std::string, ActionParser, std::less<>> table;
    for (const LineKind& kind : kLineKinds) table.emplace(kind.verb, kind.parse);
    return table;
  }();
  return verbs;
}

}  // namespace

std::vector<ScriptLineHelp> ScriptLines() {
  std::vector<ScriptLineHelp> lines;
  for (const LineKind& kind : kLineKinds) lines.push_back(kind.help);
  return lines;
}

std::string ScriptHelp() {
  std::string text;
  for (const LineKind& kind : kLineKinds) {
    // Each form on a line of its own, then the meaning, indented.
    std::string_view forms = kind.help.forms;
    // Each " | " ends one form, so "a | b" prints "  a" and "  b" on lines of their own.
    for (size_t bar; (bar = forms.find(" | ")) != std::string_view::npos; forms.remove_prefix(bar + 3))
      text.append("  ").append(forms.substr(0, bar)).append("\n");
    text.append("  ").append(forms).append("\n");
    // The meaning wrapped below 100 columns.
    std::string line = "     ";
    std::string_view meaning = kind.help.meaning;
    while (!meaning.empty()) {
      const size_t blank = meaning.find(' ');
      const std::string_view word = meaning.substr(0, blank);
      // A word that would take the line past 98 characters starts a new line, unless the line
      // holds no word yet, so an overlong word still goes out alone. A line of 95 characters and a
      // word of 4 letters give 95 + 1 + 4 = 100, so the word wraps.
      if (line.size() + 1 + word.size() > 98 && line.size() > 5) {
        text.append(line).append("\n");
        line = "     ";
      }
      line.append(" ").append(word);
      // The last word has no blank after it, so the whole rest is dropped.
      meaning.remove_prefix(blank == std::string_view::npos ? meaning.size() : blank + 1);
    }
    text.append(line).append("\n");
  }
  return text;
}

std::optional<std::vector<std::string>> SplitWords(std::string_view line, std::string* error) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    // Blanks, tabs and carriage returns separate words, so text with CRLF line ends splits like
    // text with LF ends.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      std::string word;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        if (line[i] == '\\' && i + 1 < line.size()) {
          word += line[i + 1];
          i += 2;
        } else if (line[i] == '"') {
          closed = true;
          ++i;
          break;
        } else {
          word += line[i++];
        }
      }
      if (!closed) {
        *error = "a double quote is not closed";
        return std::nullopt;
      }
      // "" gives an empty word.
      words.push_back(std::move(word));
    } else {
      const size_t start = i;
      // An unquoted word also ends at a double quote, so a"b" gives the two words a and b.
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '"')
        ++i;
      words.emplace_back(line.substr(start, i - start));
    }
  }
  return words;
}

std::optional<Script> Script::Parse(std::string_view text, std::string* error) {
  Script script;
  int number = 0;
  size_t start = 0;
  // The <= lets a last line without a newline be read, and it makes an empty text count as one
  // empty line. A text ending in a newline yields a last empty line, which is skipped.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Lines count from 1 and include blank and comment lines, so errors name the line as it stands
    // in the text.
    ++number;
    std::string why;
    const auto words = SplitWords(line, &why);
    if (!words) {
      *error = "line " + std::to_string(number) + ": " + why;
      return std::nullopt;
    }
    if (words->empty()) continue;
    const auto verb = Verbs().find((*words)[0]);
    if (verb == Verbs().end()) {
      *error = "line " + std::to_string(number) + ": unknown action " + Quote((*words)[0]);
      return std::nullopt;
    }
    auto action = verb->second(*words, &why);
    if (!action) {
      *error = "line " + std::to_string(number) + ": " + why;
      return std::nullopt;
    }
    // Each action keeps its line number for the errors of Run.
    script.actions_.push_back({number, std::move(*action)});
  }
  return script;
}

// Actions run in order. One that fails stops the run, and the actions before it keep their effects
// on the host.
bool Script::Run(Host& host, std::string* error) const {
  for (const auto& [line, action] : actions_) {
    std::string why;
    if (!action(host, &why)) {
      *error = "line " + std::to_string(line) + ": " + why;
      return false;
    }
  }
  return true;
}

}  // namespace sim
