/*
 * Checks what a request to the dialog server carries before the session sees it: the Host header
 * against two loopback names, the token by a comparison over every byte, and the JSON body read
 * into a Command. ParseCommand parses without exceptions and requires exactly one of "action" or
 * "menu". It then hands the object to ReadAction or ReadMenu, which fill the Command or return
 * false with a message in *error. Both readers use WholeNumber to turn any JSON number kind into a
 * range-checked int64.
 */
#include "app/dialog/request_checks.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <random>

#include <nlohmann/json.hpp>

#include "record/ascii_text.h"
#include "sim/random.h"

namespace app::dialog {
namespace {

using nlohmann::json;

// A whole number that fits an item id or an entry index.
bool WholeNumber(const json& value, int64_t low, int64_t high, int64_t* out) {
  // nlohmann keeps large non-negative integers as unsigned, so they are range-checked before
  // conversion to int64.
  if (value.is_number_unsigned()) {
    // Unsigned: 2^64-1 must not wrap round to -1 ("no symbol").
    const uint64_t number = value.get<uint64_t>();
    if (high < 0 || number > static_cast<uint64_t>(high)) return false;
    *out = static_cast<int64_t>(number);
  } else if (value.is_number_integer()) {
    *out = value.get<int64_t>();
  } else if (value.is_number_float()) {
    const double number = value.get<double>();
    // Floats count only when finite and whole: 3.0 gives 3, while 3.5 and NaN fail.
    if (!std::isfinite(number) || number != std::floor(number)) return false;
    // The range is checked on the double before the cast, since converting an out-of-range double
    // to int64 is undefined.
    if (number < static_cast<double>(low) || number > static_cast<double>(high)) return false;
    *out = static_cast<int64_t>(number);
  } else {
    return false;
  }
  // This check also covers the signed-integer branch, which reads its value without a test.
  return *out >= low && *out <= high;
}

// Lets each reader set the message and fail in one return statement.
bool Fail(std::string* error, std::string message) {
  *error = std::move(message);
  return false;
}

bool ReadAction(const json& body, Command* command, std::string* error) {
  // ParseCommand has already checked that "action" is present.
  const json& name = body["action"];
  if (!name.is_string()) return Fail(error, "\"action\" must be a text: set, select, check or click");
  const std::string kind = name.get<std::string>();
  using Kind = sim::UserAction::Kind;
  sim::UserAction& action = command->action;
  if (kind == "set") action.kind = Kind::kSet;
  else if (kind == "select") action.kind = Kind::kSelect;
  else if (kind == "check") action.kind = Kind::kCheck;
  else if (kind == "click") action.kind = Kind::kClick;
  else return Fail(error, "unknown action \"" + kind + "\": use set, select, check or click");

  int64_t item = 0;
  // Ids must fit int32, the type of action.item.
  if (!body.contains("item") || !WholeNumber(body["item"], INT32_MIN, INT32_MAX, &item))
    return Fail(error, "\"item\" must be the item's id, a whole number");
  action.item = static_cast<int32_t>(item);

  switch (action.kind) {
    case Kind::kSet: {
      const json& value = body.contains("value") ? body["value"] : json();
      // get<double> also converts integer JSON, so 25 and 25.0 both work.
      if (!value.is_number() || !std::isfinite(value.get<double>()))
        return Fail(error, "set: \"value\" must be a number");
      action.value = value.get<double>();
      break;
    }
    case Kind::kSelect: {
      int64_t index = 0;
      if (!body.contains("index") || !WholeNumber(body["index"], 0, INT32_MAX, &index))
        return Fail(error, "select: \"index\" must be an entry's index, a whole number from 0");
      // The entry index travels in the action's double value field, as the check state does below,
      // as 1 or 0.
      action.value = static_cast<double>(index);
      break;
    }
    case Kind::kCheck: {
      const json& on = body.contains("on") ? body["on"] : json();
      if (!on.is_boolean()) return Fail(error, "check: \"on\" must be true or false");
      action.value = on.get<bool>() ? 1 : 0;
      break;
    }
    // A click needs nothing beyond the item.
    default:
      break;
  }
  return true;
}

bool ReadMenu(const json& body, Command* command, std::string* error) {
  const json& name = body["menu"];
  if (!name.is_string()) return Fail(error, "\"menu\" must be a text");
  const std::string menu = name.get<std::string>();
  using Kind = Command::Kind;
  if (menu == "filter") command->kind = Kind::kFilter;
  else if (menu == "apply-again") command->kind = Kind::kApplyAgain;
  else if (menu == "undo") command->kind = Kind::kUndo;
  else if (menu == "redo") command->kind = Kind::kRedo;
  else if (menu == "clear") command->kind = Kind::kClear;
  else if (menu == "about") command->kind = Kind::kAbout;
  else if (menu == "quit") command->kind = Kind::kQuit;
  else if (menu == "seed") {
    command->kind = Kind::kSeed;
    // A number, or its digits as a text: a page's numbers are exact only
    // up to 2^53, seeds go up to 2^63-1.
    const json seedValue = body.contains("seed") ? body["seed"] : json();
    // -1 marks that no valid seed has been read; each accepting path sets it to 0 or more.
    int64_t seed = -1;
    if (seedValue.is_string()) {
      const std::string digits = seedValue.get<std::string>();
      uint64_t parsed = 0;
      const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
      // Only plain decimal digits are taken: signs, spaces and an empty text fail, digits that
      // overflow uint64 fail in from_chars, and the whole text must be consumed with a value of at
      // most kMaxSeed.
      if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos &&
          failure == std::errc() && end == digits.data() + digits.size() && parsed <= sim::kMaxSeed)
        seed = static_cast<int64_t>(parsed);
    } else if (!WholeNumber(seedValue, 0, static_cast<int64_t>(sim::kMaxSeed), &seed)) {
      seed = -1;
    }
    if (seed < 0)
      return Fail(error, "seed: \"seed\" must be a whole number from 0 to " + std::to_string(sim::kMaxSeed));
    command->seed = static_cast<uint64_t>(seed);
  } else if (menu == "select-symbol") {
    command->kind = Kind::kSelectSymbol;
    int64_t symbol = 0;
    // -1 is accepted here to clear the palette selection.
    if (!body.contains("symbol") || !WholeNumber(body["symbol"], -1, INT32_MAX, &symbol))
      return Fail(error, "select-symbol: \"symbol\" must be a symbol's index, or -1 for none");
    command->symbol = static_cast<int32_t>(symbol);
  } else {
    return Fail(error, "unknown menu command \"" + menu +
                           "\": use filter, apply-again, undo, redo, clear, about, seed, select-symbol or quit");
  }
  return true;
}

}  // namespace

bool HostHeaderAllowed(const std::string& header, int port) {
  // The header is lowered first, so "LOCALHOST:8080" matches port 8080; the port must match as
  // exact decimal text.
  const std::string host = AsciiLowered(header);
  const std::string suffix = ":" + std::to_string(port);
  return host == "127.0.0.1" + suffix || host == "localhost" + suffix;
}

bool TokenMatches(const std::string& given, const std::string& token) {
  // Different lengths, or an empty run token, fail at once; only the byte comparison runs over
  // every position.
  if (given.size() != token.size() || token.empty()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < token.size(); ++i)
    difference |= static_cast<unsigned char>(given[i] ^ token[i]);
  return difference == 0;
}

std::string MakeToken() {
  std::random_device source;
  static const char kDigits[] = "0123456789abcdef";
  std::string token;
  // Each draw gives its low four bits as one hex digit, so 32 draws make 128 bits.
  for (int i = 0; i < 32; ++i) token += kDigits[source() & 15u];
  return token;
}

std::optional<Command> ParseCommand(const std::string& text, std::string* error) {
  // With exceptions off, bad JSON yields a discarded value instead of a throw.
  const json body = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (body.is_discarded()) {
    *error = "the request body is not valid JSON";
    return std::nullopt;
  }
  if (!body.is_object()) {
    *error = "the request body must be a JSON object";
    return std::nullopt;
  }
  Command command;
  const bool isAction = body.contains("action"), isMenu = body.contains("menu");
  // Both keys present, or neither, is ambiguous and rejected.
  if (isAction == isMenu) {
    *error = "the request must name either an \"action\" or a \"menu\" command";
    return std::nullopt;
  }
  if (!(isAction ? ReadAction(body, &command, error) : ReadMenu(body, &command, error))) return std::nullopt;
  // ReadMenu sets the kind itself; an action's kind is set here.
  if (isAction) command.kind = Command::Kind::kAction;
  return command;
}

}  // namespace app::dialog
