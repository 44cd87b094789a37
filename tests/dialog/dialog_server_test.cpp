// The dialog server's handling of requests: what it refuses, with which
// status and message, and that the session goes on after a refusal.
#include <httplib.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <thread>

#include "app/dialog/page_state.h"
#include "app/dialog/request_checks.h"
#include "app/dialog/web_server.h"
#include "app/dialog/web_session.h"
#include "app/outputs/design_file.h"
#include "app/outputs/design_record.h"
#include "app/outputs/output_formats.h"

namespace app::dialog {
namespace {

using nlohmann::json;

// One row of the ParseCommand table: the JSON request body and the exact message ParseCommand must
// report, or an empty message when the body must be accepted.
struct CommandCase {
  const char* name;
  const char* body;
  const char* error;  // empty: accepted
};

// Holds no state of its own; each test instance reads its row through GetParam().
class ParseCommandTest : public testing::TestWithParam<CommandCase> {};

TEST_P(ParseCommandTest, AcceptsCommandsAndExplainsRefusals) {
  std::string error;
  // ParseCommand signals refusal with an empty optional and writes the reason through the pointer;
  // on acceptance the test reads error only to explain a failed expectation.
  const auto command = ParseCommand(GetParam().body, &error);
  if (std::string(GetParam().error).empty()) {
    EXPECT_TRUE(command.has_value()) << error;
  } else {
    EXPECT_FALSE(command.has_value());
    // Messages are compared exactly, so any change to ParseCommand's wording must be made here
    // too.
    EXPECT_EQ(error, GetParam().error);
  }
}

// Each row's name becomes its gtest case name through the lambda at the end, so names must stay
// unique identifiers. Beside the plain commands, the rows probe integer edges: UINT64_MAX for
// "symbol" and "item", UINT32_MAX for "index", and INT64_MAX and one past it for "seed", given as
// a JSON number and as digits.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ParseCommandTest,
    testing::Values(
        CommandCase{"Set", R"({"action":"set","item":4,"value":25.5})", ""},
        CommandCase{"Select", R"({"action":"select","item":52,"index":3})", ""},
        CommandCase{"Check", R"({"action":"check","item":30,"on":false})", ""},
        CommandCase{"Click", R"({"action":"click","item":1})", ""},
        CommandCase{"Seed", R"({"menu":"seed","seed":7})", ""},
        CommandCase{"Redo", R"({"menu":"redo"})", ""},
        CommandCase{"Clear", R"({"menu":"clear"})", ""},
        CommandCase{"NoSymbol", R"({"menu":"select-symbol","symbol":-1})", ""},
        CommandCase{"NotJson", R"({"action":)", "the request body is not valid JSON"},
        CommandCase{"NotObject", R"([1,2])", "the request body must be a JSON object"},
        CommandCase{"Neither", R"({"item":4})", "the request must name either an \"action\" or a \"menu\" command"},
        CommandCase{"Both", R"({"action":"click","menu":"undo","item":1})",
                    "the request must name either an \"action\" or a \"menu\" command"},
        CommandCase{"UnknownAction", R"({"action":"drag","item":4})",
                    "unknown action \"drag\": use set, select, check or click"},
        CommandCase{"ItemNotNumber", R"({"action":"click","item":"OK"})",
                    "\"item\" must be the item's id, a whole number"},
        CommandCase{"ItemFraction", R"({"action":"click","item":1.5})",
                    "\"item\" must be the item's id, a whole number"},
        CommandCase{"SetText", R"({"action":"set","item":4,"value":"25"})", "set: \"value\" must be a number"},
        CommandCase{"SetMissing", R"({"action":"set","item":4})", "set: \"value\" must be a number"},
        CommandCase{"SelectNegative", R"({"action":"select","item":52,"index":-1})",
                    "select: \"index\" must be an entry's index, a whole number from 0"},
        CommandCase{"CheckNumber", R"({"action":"check","item":30,"on":1})", "check: \"on\" must be true or false"},
        CommandCase{"UnknownMenu", R"({"menu":"format-disk"})",
                    "unknown menu command \"format-disk\": use filter, apply-again, undo, redo, clear, about, seed, "
                    "select-symbol or quit"},
        CommandCase{"SymbolPastTheLargest", R"({"menu":"select-symbol","symbol":18446744073709551615})",
                    "select-symbol: \"symbol\" must be a symbol's index, or -1 for none"},
        CommandCase{"ItemPastTheLargest", R"({"action":"click","item":18446744073709551615})",
                    "\"item\" must be the item's id, a whole number"},
        CommandCase{"IndexPastTheLargest", R"({"action":"select","item":52,"index":4294967295})",
                    "select: \"index\" must be an entry's index, a whole number from 0"},
        CommandCase{"SeedNegative", R"({"menu":"seed","seed":-3})",
                    "seed: \"seed\" must be a whole number from 0 to 9223372036854775807"},
        CommandCase{"SeedLargestAsDigits", R"({"menu":"seed","seed":"9223372036854775807"})", ""},
        CommandCase{"SeedPastTheLargest", R"({"menu":"seed","seed":9223372036854775808})",
                    "seed: \"seed\" must be a whole number from 0 to 9223372036854775807"},
        CommandCase{"SeedDigitsPastTheLargest", R"({"menu":"seed","seed":"9223372036854775808"})",
                    "seed: \"seed\" must be a whole number from 0 to 9223372036854775807"},
        CommandCase{"SeedTextNotDigits", R"({"menu":"seed","seed":"-1"})",
                    "seed: \"seed\" must be a whole number from 0 to 9223372036854775807"}),
    [](const testing::TestParamInfo<CommandCase>& tested) { return tested.param.name; });

// The page sends a seed as its digits: past 2^53 a number would be rounded.
TEST(ParseCommandSeedTest, DigitsComeThroughExactly) {
  // Reused across both bodies: its value is read only when a parse fails.
  std::string error;
  // The same seed, INT64_MAX, as digits and as a JSON number; both must arrive with every digit
  // intact.
  for (const char* body : {R"({"menu":"seed","seed":"9223372036854775807"})",
                           R"({"menu":"seed","seed":9223372036854775807})"}) {
    const auto command = ParseCommand(body, &error);
    ASSERT_TRUE(command.has_value()) << error;
    EXPECT_EQ(command->seed, 9223372036854775807u) << body;
  }
}

// Only loopback names with exactly the bound port pass, and the name compares without regard to
// case. A missing port, another port, another name, a name that merely begins with "localhost" and
// an empty header are all refused.
TEST(HostHeaderTest, OnlyLoopbackNamesWithThePort) {
  EXPECT_TRUE(HostHeaderAllowed("127.0.0.1:8080", 8080));
  EXPECT_TRUE(HostHeaderAllowed("LocalHost:8080", 8080));
  EXPECT_FALSE(HostHeaderAllowed("127.0.0.1:8081", 8080));
  EXPECT_FALSE(HostHeaderAllowed("127.0.0.1", 8080));
  EXPECT_FALSE(HostHeaderAllowed("example.com:8080", 8080));
  EXPECT_FALSE(HostHeaderAllowed("localhost.example.com:8080", 8080));
  EXPECT_FALSE(HostHeaderAllowed("", 8080));
}

// MakeToken gives 32 characters and a different token on each call. TokenMatches needs the whole
// token: a 31-character prefix fails.
TEST(TokenTest, MatchesOnlyTheWholeToken) {
  const std::string token = MakeToken();
  EXPECT_EQ(token.size(), 32u);
  EXPECT_NE(token, MakeToken());
  EXPECT_TRUE(TokenMatches(token, token));
  EXPECT_FALSE(TokenMatches(token.substr(0, 31), token));
  EXPECT_FALSE(TokenMatches("", token));
  // Empty against empty is refused too, so an empty token never matches.
  EXPECT_FALSE(TokenMatches("", ""));
}

// DialogJson sends texts that are valid UTF-8 unchanged. Any other text is taken byte by byte as
// Latin-1, each high byte turned into two UTF-8 bytes. Overlong forms, surrogates and code points
// past U+10FFFF count as invalid, so they are converted too.
TEST(DialogJsonTest, TextsThatAreNotUtf8AreSentAsLatin1) {
  struct Case {
    const char* caption;
    const char* sent;
  };
  const Case cases[] = {
      {"Quillane \xE9t\xE9", "Quillane \xC3\xA9t\xC3\xA9"},  // the module's single-byte texts
      {"caf\xC3\xA9", "caf\xC3\xA9"},                           // UTF-8 stays as it is
      {"\xE0\x80\xAF", "\xC3\xA0\xC2\x80\xC2\xAF"},          // an overlong form
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},          // a surrogate
      {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},  // beyond U+10FFFF
  };
  for (const Case& c : cases) {
    // A fresh model for each case, so the caption is the only field that differs.
    sim::DialogModel dialog;
    dialog.caption = c.caption;
    const json sent = DialogJson(dialog, 1);
    EXPECT_EQ(sent["caption"], c.sent) << c.caption;
    // nlohmann's dump throws on invalid UTF-8 under its default error handler, so this checks that
    // what is sent can be serialized.
    EXPECT_NO_THROW(sent.dump()) << c.caption;
  }
}

// A session with its server on a free port, the host running on its own
// thread, as the command runs them.
class DialogServerTest : public testing::Test {
 protected:
  // Order matters: the module loads, then the session is made from options, the server from the
  // session, and Bind picks the port. Only then do the listening and host threads start, and the
  // client is made last, against the port Bind returned.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(host_.LoadModule(QUILLANE_MODULE_PATH, &error)) << error;
    SessionOptions options;
    options.seed = 1;
    // Read here, which is why CanvasServerTest lowers canvasThreshold_ before it calls this SetUp.
    options.canvasThreshold = canvasThreshold_;
    // A minute of silence is allowed before the claiming page counts as gone, far longer than any
    // test waits between requests.
    options.disconnectTimeout = std::chrono::milliseconds(60000);
    session_ = std::make_unique<WebSession>(host_, options);
    server_ = std::make_unique<WebServer>(*session_, token_);
    // Port 0 lets the system choose a free port. Bind returns the chosen port, and the test treats
    // anything not above 0 as failure, with the message in error.
    port_ = server_->Bind(0, &error);
    ASSERT_GT(port_, 0) << error;
    serving_ = std::thread([this] { server_->Listen(); });
    hosting_ = std::thread([this] { session_->Run(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
  }

  // Quit lets Run return, so the host thread can be joined before the server stops. The null and
  // joinable checks cover a SetUp that stopped partway, and a test such as QuitEndsTheSession that
  // has already joined hosting_; joining twice would throw.
  void TearDown() override {
    if (session_) session_->Quit();
    if (hosting_.joinable()) hosting_.join();
    if (server_) server_->Stop();
    if (serving_.joinable()) serving_.join();
  }

  // Every API request carries the session token and a client id. Most tests claim as "page";
  // OnePageDrivesTheSession uses "other" as a second page.
  httplib::Headers Headers(const std::string& client = "page") const {
    return {{"X-Quillane-Token", token_}, {"X-Quillane-Client", client}};
  }
  httplib::Result Command(const std::string& body, const std::string& client = "page") {
    return client_->Post("/api/command", Headers(client), body, "application/json");
  }
  // Reads the full state and parses it as JSON; a failed request or a body that is not JSON fails
  // the test from here.
  json State() {
    auto result = client_->Get("/api/state?since=0", Headers());
    return json::parse(result->body);
  }
  // Waits until the host thread has carried out what was sent.
  json Settled() {
    // At most 200 polls 20 ms apart, about four seconds, returning the first state that is no
    // longer busy.
    for (int i = 0; i < 200; ++i) {
      json state = State();
      if (!state["busy"].get<bool>()) return state;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Still busy after the wait: the last state is returned anyway so that the caller's assertions
    // show what went wrong.
    return State();
  }

  // The body of a refusal is a JSON object whose "error" field holds the message.
  static std::string ErrorOf(const httplib::Result& result) { return json::parse(result->body)["error"]; }

  // 2000 by default; CanvasServerTest sets 20 so that a 150-art document is drawn as a canvas
  // picture.
  size_t canvasThreshold_ = 2000;
  // An ostream with no buffer discards everything written to it, so the host's output goes
  // nowhere.
  std::ostream null_{nullptr};
  // Declared after null_, so the stream the host is given is built before the host.
  sim::Host host_{null_};
  std::string token_ = MakeToken();
  std::unique_ptr<WebSession> session_;
  std::unique_ptr<WebServer> server_;
  int port_ = 0;
  // Both threads must be joined before the fixture is destroyed or the program terminates;
  // TearDown does this.
  std::thread serving_, hosting_;
  std::unique_ptr<httplib::Client> client_;
};

// No token gives 403, the token with one extra character gives 403, and only the exact token gives
// 200. A Host header naming another host is refused even with the right token, and /api/claim
// without the token header is refused as well.
TEST_F(DialogServerTest, RefusesRequestsWithoutTokenOrWithAnotherHost) {
  EXPECT_EQ(client_->Get("/")->status, 403);
  EXPECT_EQ(client_->Get(("/?token=" + token_ + "x").c_str())->status, 403);
  EXPECT_EQ(client_->Get(("/?token=" + token_).c_str())->status, 200);
  httplib::Headers rebinding = {{"Host", "attacker.example:" + std::to_string(port_)}};
  EXPECT_EQ(client_->Get(("/?token=" + token_).c_str(), rebinding)->status, 403);
  // The API too, before any page has claimed it.
  EXPECT_EQ(client_->Post("/api/claim", {{"X-Quillane-Client", "page"}}, "", "text/plain")->status, 403);
}

// After "page" claims the session, a claim from "other" gets 409 with a message containing "in
// use". Commands and state requests from "other" get 409, while the owner is still served.
TEST_F(DialogServerTest, OnePageDrivesTheSession) {
  ASSERT_EQ(client_->Post("/api/claim", Headers("page"), "", "text/plain")->status, 200);
  const auto second = client_->Post("/api/claim", Headers("other"), "", "text/plain");
  EXPECT_EQ(second->status, 409);
  EXPECT_NE(ErrorOf(second).find("in use"), std::string::npos);
  EXPECT_EQ(Command(R"({"menu":"filter"})", "other")->status, 409);
  EXPECT_EQ(client_->Get("/api/state", Headers("other"))->status, 409);
  EXPECT_EQ(client_->Get("/api/state", Headers("page"))->status, 200);
}

// Before any dialog, an action gets 409. The filter menu opens a dialog of 38 items, and a menu
// command while it is open gets 409. Each malformed or mismatched command then gets 400 with its
// exact message, an oversized body gets 413, and the dialog still takes the next commands.
TEST_F(DialogServerTest, BadCommandsGet400AndTheSessionGoesOn) {
  ASSERT_EQ(client_->Post("/api/claim", Headers(), "", "text/plain")->status, 200);
  // An action without a dialog, a menu command inside one.
  auto result = Command(R"({"action":"click","item":1})");
  EXPECT_EQ(result->status, 409);
  EXPECT_EQ(ErrorOf(result), "no dialog is open");
  // 200 means the command was accepted; the host thread carries it out later, hence Settled.
  ASSERT_EQ(Command(R"({"menu":"filter"})")->status, 200);
  json state = Settled();
  ASSERT_EQ(state["dialogs"].size(), 1u);
  EXPECT_EQ(state["dialogs"][0]["items"].size(), 38u);
  EXPECT_EQ(Command(R"({"menu":"about"})")->status, 409);

  struct Bad {
    const char* body;
    const char* error;
  } const bad[] = {
      {R"({"action":"set","item":4,)", "the request body is not valid JSON"},
      {R"({"action":"set","item":99,"value":3})", "the dialog \"Quillane (11) Plug-in\" has no item 99"},
      {R"({"action":"check","item":4,"on":true})", "item 4 is a spin edit, not a check box"},
      {R"({"action":"set","item":30,"value":1})", "item 30 is a check box, not a spin edit"},
      {R"({"action":"select","item":52,"index":18})", "popup 52 has no entry 18 (it has 18)"},
      {R"({"action":"click","item":4})", "item 4 is a spin edit, not a push button"},
      {R"({"action":"set","item":1,"value":2})", "item 1 is a button, not a spin edit"},
      {R"({"action":"set","item":4,"value":true})", "set: \"value\" must be a number"},
  };
  for (const Bad& each : bad) {
    result = Command(each.body);
    EXPECT_EQ(result->status, 400) << each.body;
    EXPECT_EQ(ErrorOf(result), each.error) << each.body;
  }
  // The padding alone is kMaxCommandBytes long, so with the JSON around it the body is over the
  // limit.
  const std::string huge = R"({"action":"click","item":1,"pad":")" + std::string(kMaxCommandBytes, 'x') + "\"}";
  EXPECT_EQ(Command(huge)->status, 413);

  // The dialog is still open and takes the next action.
  ASSERT_EQ(Command(R"({"action":"set","item":4,"value":25})")->status, 200);
  state = Settled();
  // The document already shows 25 instances while the dialog is still open; clicking item 1 then
  // closes the dialog and keeps them.
  EXPECT_EQ(state["document"]["instances"], 25);
  ASSERT_EQ(Command(R"({"action":"click","item":1})")->status, 200);
  state = Settled();
  EXPECT_TRUE(state["dialogs"].empty());
  EXPECT_EQ(state["document"]["instances"], 25);
}

TEST_F(DialogServerTest, UploadsAreCappedAndCheckedAsSymbols) {
  ASSERT_EQ(client_->Post("/api/claim", Headers(), "", "text/plain")->status, 200);
  // One byte over the upload limit is refused with 413, whatever the content.
  const std::string big(kMaxUploadBytes + 1, ' ');
  EXPECT_EQ(client_->Post("/api/symbols?name=big.svg", Headers(), big, "image/svg+xml")->status, 413);
  // This session reads no SVG files: it was given no reader.
  const auto result = client_->Post("/api/symbols?name=a.svg", Headers(), "<svg/>", "image/svg+xml");
  EXPECT_EQ(result->status, 501);
}

// The page is ES modules: the page names page.js, and every module one of
// them imports is served (compiled into the command) as JavaScript, with
// the token, so that the browser runs it.
TEST_F(DialogServerTest, ServesEveryModuleThePageImports) {
  // The page must load its entry module with the token. The loop then walks the imports depth
  // first: pending is a stack, and served keeps a shared or cyclic import from being fetched
  // twice. Every module must come back as JavaScript.
  const auto page = client_->Get(("/?token=" + token_).c_str());
  ASSERT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("<script type=\"module\" src=\"page.js?token=" + token_ + "\">"), std::string::npos);
  std::vector<std::string> pending = {"page.js"}, served;
  while (!pending.empty()) {
    const std::string name = pending.back();
    pending.pop_back();
    if (std::find(served.begin(), served.end(), name) != served.end()) continue;
    served.push_back(name);
    const auto module = client_->Get(("/" + name + "?token=" + token_).c_str());
    ASSERT_EQ(module->status, 200) << name;
    EXPECT_EQ(module->get_header_value("Content-Type"), "text/javascript; charset=utf-8") << name;
    // import ... from './NAME.js?token=T';
    const std::string from = "from './";
    // The search resumes one past each match, so every "from './" is visited once. The specifier
    // runs to the next single quote.
    for (size_t at = module->body.find(from); at != std::string::npos; at = module->body.find(from, at + 1)) {
      const size_t begin = at + from.size(), end = module->body.find('\'', begin);
      const std::string specifier = module->body.substr(begin, end - begin);
      const size_t query = specifier.find('?');
      // The query must be exactly the token, or the browser's request for that module would be
      // refused.
      EXPECT_EQ(specifier.substr(query), "?token=" + token_) << name << " imports " << specifier;
      pending.push_back(specifier.substr(0, query));
    }
  }
  // Walking the imports from page.js must reach at least five distinct modules.
  EXPECT_GE(served.size(), 5u);
}

// The exports are the formats of the output table: each one's bytes and
// content type; another name is refused with the names there are.
TEST_F(DialogServerTest, ExportsEveryFormatOfTheTable) {
  // The filter with its dialog's default values, then OK, gives 10 instances. The state lists
  // exactly the formats of OutputFormats, each with its writable flag. A format that is not
  // writable gets 501. A writable one gets 200 with its content type, a download name of
  // "quillane" plus its extension, and the body its own writer makes.
  ASSERT_EQ(client_->Post("/api/claim", Headers(), "", "text/plain")->status, 200);
  // The filter with its dialog's values, OK: a document with art.
  ASSERT_EQ(Command(R"({"menu":"filter"})")->status, 200);
  ASSERT_EQ(Settled()["dialogs"].size(), 1u);
  ASSERT_EQ(Command(R"({"action":"click","item":1})")->status, 200);
  const json state = Settled();
  ASSERT_EQ(state["document"]["instances"], 10);
  const json formats = state["formats"];
  ASSERT_EQ(formats.size(), OutputFormats().size());
  for (const OutputFormat& format : OutputFormats()) {
    SCOPED_TRACE(format.name);
    const auto listed = std::find_if(formats.begin(), formats.end(),
                                     [&](const json& entry) { return entry["name"] == format.name; });
    ASSERT_NE(listed, formats.end());
    EXPECT_EQ((*listed)["writable"], format.writable);
    const auto result = client_->Get(("/api/export/" + std::string(format.name)).c_str(), Headers());
    if (!format.writable) {
      EXPECT_EQ(result->status, 501);
      continue;
    }
    ASSERT_EQ(result->status, 200) << result->body;
    EXPECT_EQ(result->get_header_value("Content-Type"), format.contentType);
    EXPECT_EQ(result->get_header_value("Content-Disposition"),
              std::string("attachment; filename=\"quillane") + format.extension + "\"");
    std::ostringstream expected;
    // The expected bytes come from the host's document written directly through the format's own
    // writer, and the server's export must equal them byte for byte.
    const sim::Design design = DesignOf(host_, 1, -1, nullptr);
    std::string note, error;
    const sim::FileWriter writer = format.makeWriter({host_.document(), &design}, &note, &error);
    // The && tests the writer first, so an empty writer fails here without being called.
    ASSERT_TRUE(writer && writer(expected, &error)) << error;
    EXPECT_EQ(result->body, expected.str());
  }
  const auto unknown = client_->Get("/api/export/tiff", Headers());
  EXPECT_EQ(unknown->status, 404);
  // An unknown format gets 404, with a message listing the four format names.
  EXPECT_EQ(ErrorOf(unknown), "no export \"tiff\": use svg, png, pdf, json");
}

// The state with the document's picture behind it is sent from the
// session's shared texts, not copied: every byte its head announces comes.
TEST_F(DialogServerTest, StateWithThePictureArrivesWhole) {
  // The header X-Quillane-State-Length splits the body in two. The first that many bytes are the
  // state JSON, whose version must equal a fresh state's. The SVG picture starts exactly there
  // with "<?xml" and runs to the end of the body.
  ASSERT_EQ(client_->Post("/api/claim", Headers(), "", "text/plain")->status, 200);
  const auto result = client_->Get("/api/state?since=0&picture=0", Headers());
  ASSERT_TRUE(result) << httplib::to_string(result.error());
  ASSERT_EQ(result->status, 200);
  EXPECT_EQ(result->get_header_value("X-Quillane-Picture"), "image/svg+xml");
  const size_t stateLength = std::stoul(result->get_header_value("X-Quillane-State-Length"));
  ASSERT_LT(stateLength, result->body.size());
  EXPECT_EQ(json::parse(result->body.substr(0, stateLength))["version"], State()["version"]);
  EXPECT_EQ(result->body.find("<?xml", stateLength), stateLength) << result->body.substr(0, 400);
  EXPECT_NE(result->body.find("<svg", stateLength), std::string::npos);
  // 7 is the length of "</svg>\n", so the last byte of the picture arrives.
  EXPECT_EQ(result->body.substr(result->body.size() - 7), "</svg>\n");
}

// Save design gives a file that makes the same document again in a session
// that has moved on: opened, the export is the very same bytes, the seed
// is the design's, and the arrangement is one step Undo takes back.
TEST_F(DialogServerTest, AnOpenedDesignMakesTheSameDocument) {
  // Seed 77 and 13 instances are saved as a design file recording that seed and the document's
  // symbols. Then seed 5 and 3 more instances on top give 16 (13 + 3). Opening the saved file must
  // bring back 13 instances, seed 77 and a byte-identical SVG export.
  ASSERT_EQ(client_->Post("/api/claim", Headers(), "", "text/plain")->status, 200);
  ASSERT_EQ(Command(R"({"menu":"seed","seed":77})")->status, 200);
  ASSERT_EQ(Command(R"({"menu":"filter"})")->status, 200);
  ASSERT_EQ(Settled()["dialogs"].size(), 1u);
  ASSERT_EQ(Command(R"({"action":"set","item":4,"value":13})")->status, 200);
  ASSERT_EQ(Command(R"({"action":"click","item":1})")->status, 200);
  ASSERT_EQ(Settled()["document"]["instances"], 13);
  const auto svg = client_->Get("/api/export/svg", Headers());
  const auto saved = client_->Get("/api/design", Headers());
  ASSERT_EQ(saved->status, 200);
  EXPECT_EQ(saved->get_header_value("Content-Disposition"), "attachment; filename=\"quillane-design.json\"");
  const json file = json::parse(saved->body);
  EXPECT_EQ(file["seed"], 77);
  EXPECT_EQ(file["symbols"].size(), host_.document().symbols().size());
  EXPECT_EQ(file["symbols"][0]["artwork"], host_.document().symbols()[0].artwork);

  // Another seed, other values, more art on top.
  ASSERT_EQ(Command(R"({"menu":"seed","seed":5})")->status, 200);
  ASSERT_EQ(Command(R"({"menu":"filter"})")->status, 200);
  ASSERT_EQ(Settled()["dialogs"].size(), 1u);
  ASSERT_EQ(Command(R"({"action":"set","item":4,"value":3})")->status, 200);
  ASSERT_EQ(Command(R"({"action":"click","item":1})")->status, 200);
  ASSERT_EQ(Settled()["document"]["instances"], 16);

  const auto opened = client_->Post("/api/design?name=mine.json", Headers(), saved->body, "application/json");
  ASSERT_EQ(opened->status, 200) << opened->body;
  // The document is the design's alone.
  json state = Settled();
  // The state gives the seed as digits, while the design file holds it as a number.
  EXPECT_EQ(state["seed"], "77");
  EXPECT_EQ(state["document"]["instances"], 13);
  EXPECT_EQ(state["message"], "opened the design mine.json (seed 77)");
  EXPECT_EQ(client_->Get("/api/export/svg", Headers())->body, svg->body);
  // Apply again makes it from the values the dialog now keeps.
  ASSERT_EQ(Command(R"({"menu":"undo"})")->status, 200);
  // Undo takes the opened arrangement back in one step, to 0 instances; apply-again then makes 13,
  // from the design's values rather than the 3 last typed.
  EXPECT_EQ(Settled()["document"]["instances"], 0);
  ASSERT_EQ(Command(R"({"menu":"apply-again"})")->status, 200);
  EXPECT_EQ(Settled()["document"]["instances"], 13);
}

// What Open design refuses, and why; the document stays as it was.
TEST_F(DialogServerTest, OpenDesignRefusesFilesThatGiveNoDesign) {
  // A 10-instance document is saved, then copies of it are each broken in one way. Each is refused
  // with 400, and the document must still have 10 instances after every refusal. An oversized
  // upload gets 413, and any upload while the dialog is open gets 409.
  ASSERT_EQ(client_->Post("/api/claim", Headers(), "", "text/plain")->status, 200);
  ASSERT_EQ(Command(R"({"menu":"filter"})")->status, 200);
  ASSERT_EQ(Settled()["dialogs"].size(), 1u);
  ASSERT_EQ(Command(R"({"action":"click","item":1})")->status, 200);
  ASSERT_EQ(Settled()["document"]["instances"], 10);
  const std::string design = client_->Get("/api/design", Headers())->body;
  json noArtwork = json::parse(design);
  noArtwork["symbols"][1].erase("artwork");
  json badBounds = json::parse(design);
  badBounds["symbols"][0]["bounds"] = {1, 2, 3};
  json badValue = json::parse(design);
  badValue["parameters"]["gap.x"] = "wide";
  json unknownValue = json::parse(design);
  unknownValue["parameters"]["colour"] = "red";
  json otherSymbols = json::parse(design);
  // With every artwork removed and the first symbol renamed, the refusal names the file's symbols,
  // starting with leaf.
  for (json& symbol : otherSymbols["symbols"]) symbol.erase("artwork");
  otherSymbols["symbols"][0]["name"] = "leaf";
  json badSelected = json::parse(design);
  badSelected["selected"] = 99;

  struct Bad {
    const char* name;
    std::string body;
    const char* error;  // the start of the message
  } const bad[] = {
      {"empty.json", " \n", "empty.json: the file is empty"},
      {"broken.json", design.substr(0, design.size() / 2), "broken.json: not a JSON document"},
      {"list.json", "[1,2]", "list.json: a JSON array, not a design"},
      {"other.json", R"({"name":"not a design"})", "other.json: it records no design"},
      {"seed.json", R"({"seed":-1,"parameters":{}})", "seed.json: the design's seed is not a whole number"},
      {"art.json", noArtwork.dump(), "art.json: the symbol \""},
      {"bounds.json", badBounds.dump(), "bounds.json: the symbol \""},
      {"value.json", badValue.dump(), "value.json: gap.x takes a number, not 'wide'"},
      {"unknown.json", unknownValue.dump(), "unknown.json: "},
      {"names.json", otherSymbols.dump(), "names.json: it was made with the symbols leaf, "},
      {"selected.json", badSelected.dump(), "selected.json: \"selected\" is not the place of one of its symbols"},
      {"picture.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "picture.svg: it records no design"},
  };
  for (const Bad& each : bad) {
    SCOPED_TRACE(each.name);
    const auto result =
        client_->Post(("/api/design?name=" + std::string(each.name)).c_str(), Headers(), each.body, "text/plain");
    ASSERT_EQ(result->status, 400) << result->body;
    // rfind from position 0 matches only at the start, so this checks that the message begins with
    // the expected text.
    EXPECT_EQ(ErrorOf(result).rfind(each.error, 0), 0u) << ErrorOf(result);
    // Settled also waits out anything a refused open might still be doing before the count is
    // read.
    EXPECT_EQ(Settled()["document"]["instances"], 10);
  }
  const std::string big(kMaxUploadBytes + 1, ' ');
  EXPECT_EQ(client_->Post("/api/design?name=big.json", Headers(), big, "application/json")->status, 413);
  // Not while the dialog is open.
  ASSERT_EQ(Command(R"({"menu":"filter"})")->status, 200);
  ASSERT_EQ(Settled()["dialogs"].size(), 1u);
  const auto open = client_->Post("/api/design?name=d.json", Headers(), design, "application/json");
  EXPECT_EQ(open->status, 409);
  EXPECT_EQ(ErrorOf(open), "the dialog \"Quillane (11) Plug-in\" is open: close it first");
}

// An SVG export names its symbols: the session opens it when the document
// has those symbols.
TEST_F(DialogServerTest, AnSvgExportOpensWithTheDocumentsOwnSymbols) {
  // An SVG export made with seed 9 is opened after a clear and a new seed 10. It must bring back
  // seed 9 and an identical export, since the document still holds the symbols the SVG names.
  ASSERT_EQ(client_->Post("/api/claim", Headers(), "", "text/plain")->status, 200);
  ASSERT_EQ(Command(R"({"menu":"seed","seed":9})")->status, 200);
  ASSERT_EQ(Command(R"({"menu":"filter"})")->status, 200);
  ASSERT_EQ(Settled()["dialogs"].size(), 1u);
  ASSERT_EQ(Command(R"({"action":"click","item":1})")->status, 200);
  // The state is not needed here; this only waits for the OK to be carried out.
  Settled();
  const std::string svg = client_->Get("/api/export/svg", Headers())->body;
  ASSERT_EQ(Command(R"({"menu":"clear"})")->status, 200);
  ASSERT_EQ(Command(R"({"menu":"seed","seed":10})")->status, 200);
  const auto opened = client_->Post("/api/design?name=a.svg", Headers(), svg, "image/svg+xml");
  ASSERT_EQ(opened->status, 200) << opened->body;
  EXPECT_EQ(Settled()["seed"], "9");
  EXPECT_EQ(client_->Get("/api/export/svg", Headers())->body, svg);
}

// A server that draws documents of more than 20 art on the canvas.
class CanvasServerTest : public DialogServerTest {
 protected:
  // Must come before the base SetUp, which copies the threshold into the session options.
  void SetUp() override {
    canvasThreshold_ = 20;
    DialogServerTest::SetUp();
  }
};

// The page may ask for the art of its view of a canvas picture, made from
// the published picture. A picture of this size also comes whole with the
// state (only one of more than kArtByViewAbove art comes by view alone).
TEST_F(CanvasServerTest, TheArtOfACanvasPictureComesByView) {
  // Before any art the picture is SVG, so a view request gets 404. With 150 art, above the
  // threshold of 20, the picture becomes a canvas picture. The state still carries the whole list,
  // 150 × 28 bytes, as /api/picture does.
  ASSERT_EQ(client_->Post("/api/claim", Headers(), "", "text/plain")->status, 200);
  const char* const view = "/api/view?left=-1000&top=1000&scale=0.3&width=600&height=600";
  EXPECT_EQ(client_->Get(view, Headers())->status, 404) << "no art yet: the picture is SVG";
  ASSERT_EQ(Command(R"({"menu":"filter"})")->status, 200);
  Settled();
  ASSERT_EQ(Command(R"({"action":"set","item":4,"value":150})")->status, 200);
  ASSERT_EQ(Command(R"({"action":"click","item":1})")->status, 200);
  const json state = Settled();
  ASSERT_EQ(state["picture"]["kind"], "canvas");
  ASSERT_EQ(state["document"]["instances"], 150);

  EXPECT_EQ(state["picture"]["byView"], false);
  const auto polled = client_->Get("/api/state?since=0&picture=0", Headers());
  ASSERT_TRUE(polled->has_header("X-Quillane-State-Length"));
  const size_t stateLength = std::stoul(polled->get_header_value("X-Quillane-State-Length"));
  // The bytes after the state are the picture, so their count is the body size minus the state
  // length.
  EXPECT_EQ(polled->body.size() - stateLength, 150u * 28) << "the whole list follows the state";

  const auto frame = state["picture"]["frame"];
  const double left = frame[0], bottom = frame[1], right = frame[2], top = frame[3];
  // Fits the whole frame into 600 × 600 pixels: a frame 3000 wide and 2000 tall gives 600 / 3000 =
  // 0.2.
  const double scale = 600 / std::max(right - left, top - bottom);
  const std::string whole = "/api/view?left=" + std::to_string(left) + "&top=" + std::to_string(top) +
                            "&scale=" + std::to_string(scale) + "&width=600&height=600";
  const auto art = client_->Get(whole, Headers());
  ASSERT_EQ(art->status, 200) << art->body;
  // dump() gives the version's JSON text, the form in which the header carries it.
  EXPECT_EQ(art->get_header_value("X-Quillane-Picture-Version"), state["picture"]["version"].dump());
  uint32_t head[4];
  ASSERT_GE(art->body.size(), sizeof head);
  // memcpy reads the four counts without assuming the body is aligned; they come out in host byte
  // order.
  std::memcpy(head, art->body.data(), sizeof head);
  EXPECT_EQ(head[0] + head[3], 150u) << "each art is whole or a dot of its own at this size";
  // The full list stays for whoever asks for the whole picture.
  EXPECT_EQ(client_->Get("/api/picture", Headers())->body.size(), 150u * 28);

  // Far off to the side, nothing is in view.
  const auto away = client_->Get("/api/view?left=1e7&top=1e7&scale=1&width=100&height=100", Headers());
  ASSERT_EQ(away->status, 200);
  // 16 bytes is sizeof head: four zero counts and no art after them.
  EXPECT_EQ(away->body, std::string(16, '\0'));

  struct Bad {
    const char* query;
    const char* error;
  } const bad[] = {
      {"left=0&top=0&scale=1&width=100", "height must be a number, not ''"},
      {"left=x&top=0&scale=1&width=100&height=100", "left must be a number, not 'x'"},
      {"left=0&top=0&scale=0&width=100&height=100", "the view's scale must be a number above 0"},
      {"left=0&top=0&scale=1&width=100.5&height=100", "width and height must be whole numbers of pixels, 1 to 8192"},
      {"left=0&top=0&scale=1&width=100&height=9000", "width and height must be whole numbers of pixels, 1 to 8192"},
      {"left=inf&top=0&scale=1&width=100&height=100", "the view's corner must be finite numbers"},
  };
  // Each malformed view query gets 400 with its exact message: a missing height, text where a
  // number goes, a scale of 0, a fractional width, a height over 8192, an infinite corner.
  for (const Bad& b : bad) {
    const auto refused = client_->Get(("/api/view?" + std::string(b.query)).c_str(), Headers());
    EXPECT_EQ(refused->status, 400) << b.query;
    EXPECT_EQ(ErrorOf(refused), b.error) << b.query;
  }
}

// Quit makes Run return, so the join here cannot hang. The host has no leftovers, and the server
// still answers afterwards with "finished" true. TearDown's joinable check skips a second join.
TEST_F(DialogServerTest, QuitEndsTheSession) {
  ASSERT_EQ(client_->Post("/api/claim", Headers(), "", "text/plain")->status, 200);
  ASSERT_EQ(Command(R"({"menu":"quit"})")->status, 200);
  hosting_.join();
  EXPECT_TRUE(session_->finished());
  EXPECT_TRUE(host_.Leftovers().empty());
  EXPECT_TRUE(json::parse(client_->Get("/api/state?since=0", Headers())->body)["finished"].get<bool>());
}

}  // namespace
}  // namespace app::dialog
