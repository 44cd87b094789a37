// The fault sweep: the real module in the stand-in host, played through a
// table of standard sessions, with every host call made to fail in turn.
//
// For each session, one clean run counts the calls of every operation and
// the acquisitions of every suite. Then:
//   - every operation that answers a status fails at its n-th call, once,
//     and from its n-th call on, for every n;
//   - every suite's acquisition fails on each message, with "S!Fd" and with
//     the host's out-of-memory status -108;
//   - every message a host may nest is sent nested inside the first and the
//     last call of every operation the session makes.
// After every run: the module never crashed (nor did the sanitizers find
// anything, in the sanitizer build); after shut-down nothing is left behind;
// each failure is reported once, by the error dialog or the suite-loading
// alert, or is one the behaviour leaves unreported on purpose (the table in
// WhyUnreported, with the reason for each); no message answers a failure
// without its error dialog unless the dialog cannot be shown; the exports
// parse; and a cancelled dialog leaves the document and the stored record
// byte for byte as they were.
//
// In the sanitizer build, the positions of an operation with many calls are
// sampled (see Positions) to keep the sweep within its time.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "record/param_block.h"
#include "sim/export_json.h"
#include "sim/export_svg.h"
#include "sim/host.h"
#include "sim/stored_record.h"
#include "sim/script.h"
#include "sim/status_text.h"
#include "tests/support/case_name.h"

namespace {

using sim::Host;
using sim::Op;
using sim::UserAction;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSampled = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSampled = true;
#else
constexpr bool kSampled = false;
#endif
#else
constexpr bool kSampled = false;
#endif

constexpr Status kOpFailure = MakeCode("FAIL");

// ---------------------------------------------------------------------------
// The user of the parameter dialog: plays its actions in the outermost
// parameter dialog only. Any other dialog (the error dialog, a dialog of a
// nested message) is closed with its default button.
class OuterDialogUser : public sim::DialogDriver {
 public:
  explicit OuterDialogUser(std::vector<UserAction> actions) : actions_(std::move(actions)) {}
  std::optional<UserAction> Next(const sim::DialogModel& dialog, Host& host) override {
    const auto& open = host.dialogs().openDialogs();
    if (open.empty() || open.front() != &dialog || dialog.name != "Zorv_Quillane") return std::nullopt;
    if (next_ >= actions_.size()) return std::nullopt;
    return actions_[next_++];
  }

 private:
  std::vector<UserAction> actions_;
  size_t next_ = 0;
};

UserAction Select(int32_t item, int32_t index) { return {UserAction::Kind::kSelect, item, double(index)}; }
UserAction Set(int32_t item, double value) { return {UserAction::Kind::kSet, item, value}; }
UserAction Check(int32_t item, bool on) { return {UserAction::Kind::kCheck, item, on ? 1.0 : 0.0}; }
UserAction Click(int32_t item) { return {UserAction::Kind::kClick, item, 0}; }

std::string JsonOf(const sim::Document& document) {
  std::ostringstream out;
  sim::WriteJson(document, out);
  return out.str();
}

// ---------------------------------------------------------------------------
// One run of a session: the host, what it printed, and what the session
// itself found wrong.
struct SessionRun {
  std::ostringstream out;
  Host host{out};
  std::vector<std::string> problems;
  std::unique_ptr<OuterDialogUser> user;

  SessionRun() {
    std::string error;
    if (!host.LoadModule(QUILLANE_MODULE_PATH, &error)) problems.push_back("cannot load the module: " + error);
  }
  void Play(std::vector<UserAction> actions) {
    user = std::make_unique<OuterDialogUser>(std::move(actions));
    host.dialogs().SetDriver(user.get());
  }
  void Param(int32_t slot, int32_t value) { sim::StoredRecord(host).slot[slot].i = value; }
};

struct SessionCase {
  const char* name;
  void (*play)(SessionRun&);
};
void PrintTo(const SessionCase& c, std::ostream* out) { *out << c.name; }

const SessionCase kSessions[] = {
    {"startup and shutdown",
     [](SessionRun& r) {
       r.host.Startup();
       r.host.Shutdown();
     }},
    {"dialog with a preset and a typed value then OK and go",
     [](SessionRun& r) {
       r.host.Startup();
       // " Two rows/reflected", then 12 symbols per row typed in.
       r.Play({Select(52, 16), Set(4, 12), Click(1)});
       r.host.Filter();
       r.host.Shutdown();
     }},
    {"dialog cancelled",
     [](SessionRun& r) {
       r.host.Startup();
       sim::StoredRecord(r.host);
       r.host.Go();  // the user's earlier art, which Cancel must leave alone
       const std::string before = JsonOf(r.host.document());
       std::vector<char> record(sizeof(ParamBlock));
       std::memcpy(record.data(), &sim::StoredRecord(r.host), sizeof(ParamBlock));
       r.Play({Set(4, 7), Select(51, 3), Select(52, 5), Check(34, true), Click(2)});
       if (r.host.Filter() == kCancelled) {
         if (JsonOf(r.host.document()) != before) r.problems.push_back("Cancel changed the document");
         // Every slot as it was, but the preview flag, which Cancel clears
         // (it is already 0 unless a message nested earlier left a preview).
         ParamBlock expected;
         std::memcpy(&expected, record.data(), sizeof(ParamBlock));
         expected.slot[kSlotPreviewPresent].i = 0;
         if (std::memcmp(&expected, &sim::StoredRecord(r.host), sizeof(ParamBlock)) != 0)
           r.problems.push_back("Cancel changed the stored record");
       }
       r.host.Shutdown();
     }},
    {"lone go over three layer passes with break link",
     [](SessionRun& r) {
       r.host.Startup();
       r.Param(kSlotLayers, 2);
       r.Param(kSlotBreakLink, 1);
       r.host.Go();
       r.host.Shutdown();
     }},
    {"about box",
     [](SessionRun& r) {
       r.host.Startup();
       r.host.About();
       r.host.Shutdown();
     }},
    {"unload and reload then go",
     [](SessionRun& r) {
       r.host.Startup();
       r.host.Unload();
       r.host.Reload();
       r.Param(kSlotLayers, 1);
       r.host.Go();
       r.host.Shutdown();
     }},
    {"messages before startup",
     [](SessionRun& r) {
       r.Param(kSlotLayers, 1);
       r.host.Go();
       r.host.Send(kAIMenuCaller, kAIMenuUpdateSelector);
       r.host.Startup();
       r.host.Shutdown();
     }},
    {"message nested inside another",
     [](SessionRun& r) {
       r.host.Startup();
       r.Param(kSlotLayers, 1);
       r.host.SendDuring(Op::InsertLayer, kAIMenuCaller, kAIMenuGoSelector);
       r.host.Go();
       r.host.Shutdown();
     }},
    {"menu command refused",
     [](SessionRun& r) {
       r.host.Startup();
       r.host.Send(kAIMenuCaller, kAIMenuGoSelector);
       r.host.Shutdown();
     }},
};

// ---------------------------------------------------------------------------
// The messages of a run, read back from what the host printed.
struct MessageRecord {
  std::string caller, selector, status;
  int errorDialogs = 0;           // error dialogs opened while this message was the innermost
  int alerts = 0;                 // suite-loading alerts
  std::vector<std::string> codes; // code texts the error dialogs showed
  std::vector<std::string> alertTexts;
};

// The quoted texts of a line, unescaped.
std::vector<std::string> QuotedTexts(const std::string& line) {
  std::vector<std::string> texts;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '"') continue;
    std::string text;
    for (++i; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      text += line[i];
    }
    texts.push_back(text);
  }
  return texts;
}

std::vector<MessageRecord> Messages(const std::string& output, std::vector<std::string>* problems) {
  std::vector<MessageRecord> done, open;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("> ", 0) == 0) {
      const auto texts = QuotedTexts(line);
      MessageRecord record;
      if (texts.size() == 2) record.caller = texts[0], record.selector = texts[1];
      open.push_back(record);
    } else if (line.rfind("< ", 0) == 0) {
      if (open.empty()) {
        problems->push_back("an answer without a message: " + line);
        continue;
      }
      open.back().status = line.substr(2);
      done.push_back(open.back());
      open.pop_back();
    } else if (open.empty()) {
      continue;
    } else if (line == "! dialog \"Error Dialog\" opened") {
      ++open.back().errorDialogs;
    } else if (line.rfind("! dialog \"Error Dialog\": ", 0) == 0) {
      const auto texts = QuotedTexts(line);
      if (!texts.empty()) open.back().codes.push_back(texts.back());
    } else if (line.rfind("! alert: ", 0) == 0) {
      ++open.back().alerts;
      open.back().alertTexts.push_back(line.substr(9));
    }
  }
  if (!open.empty()) problems->push_back("a message without its answer");
  return done;
}

// The code text the error dialog shows for a status.
std::string CodeText(Status status) {
  if (status >= -65536 && status <= 65535) return std::to_string(status);
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((static_cast<uint32_t>(status) >> shift) & 0xFF);
    if (c == '\0') break;
    text += c;
  }
  return text;
}

// ---------------------------------------------------------------------------
// A fault: an operation failing at one call or from one call on, or one
// suite's acquisition failing once.
struct Fault {
  std::optional<Op> op;
  std::string suite;  // for an acquisition
  int64_t call = 0;   // 1 for the first call
  bool fromThereOn = false;
  Status status = kOpFailure;

  std::string Describe() const {
    std::string text = op ? std::string(sim::OpName(*op)) : "acquire \"" + suite + "\"";
    text += " call " + std::to_string(call) + (fromThereOn ? " on" : " once");
    return text + " status " + sim::FormatStatus(status);
  }
};

// Where the first failure happened.
struct Context {
  std::vector<std::string> dialogs;  // open dialogs, outermost first
  std::string message;               // "CALLER/SELECTOR" of the innermost message
  std::string suite;                 // the suite being acquired, for AcquireSuite
};

bool Has(const std::vector<std::string>& list, const std::string& item) {
  for (const auto& entry : list)
    if (entry == item) return true;
  return false;
}

// Failures that the behaviour leaves unreported on purpose, with the reason;
// nothing for a failure that must be reported.
std::optional<std::string> WhyUnreported(const Fault& fault, const Context& where) {
  const std::string suite = fault.op && *fault.op != Op::AcquireSuite ? "" : where.suite;
  if (!fault.op || *fault.op == Op::AcquireSuite) {
    if (fault.status == kSuiteNotFound && where.message != "SP Interface/Shutdown")
      return "\"S!Fd\" from an acquisition: the host knows the suite is missing; no error dialog";
    if (fault.status == kSuiteNotFound) return "\"S!Fd\" at shut-down: returned to the host, never reported";
    if (suite == kADMBasicSuite || (fault.op && fault.fromThereOn))
      return "no ADM Basic Suite: neither the alert nor the error dialog can be shown";
    return std::nullopt;
  }
  const bool inPreview = Has(where.dialogs, "Zorv_Quillane");
  const bool inReport = Has(where.dialogs, "Error Dialog");
  switch (*fault.op) {
    case Op::ReleaseSuite: return "a refused release: the message is done and its status goes nowhere";
    case Op::FreeBlock: return "a refused free at shut-down: its status is not looked at";
    case Op::GetDocument:
    case Op::RedrawDocument:
    case Op::CountSymbolPatterns:
    case Op::GetNthSymbolPattern:
    case Op::GetSoftTransform:
    case Op::SetSoftTransform:
    case Op::BreakLinkToSymbol:
    case Op::DisposeArt:
      return "a status the generator ignores by design";
    case Op::NewInstanceCenteredInArt:
      return "an instance the host cannot make leaves its slot empty; only out-of-memory stops the run";
    case Op::GetCurrentSymbol: return "no symbol selected: nothing to make, not an error";
    case Op::NumberToString:
    case Op::StringToNumber:
      return "a failure inside the error report: the dialog shows the catch-all sentence or no code";
    case Op::GetIndexString:
      if (where.message == "SP Interface/Startup")
        return "an unread menu text at start-up registers no filter, which is not an error";
      return "the error dialog's sentence cannot be read: nothing is shown";
    case Op::Modal:
      if (where.message == "AI Filter/AI Get Parameters" && !inReport)
        return "a parameter dialog that cannot be shown counts as Cancel";
      if (where.message == "SP Interface/About" && !inReport) return "the About message answers 0 whatever Modal does";
      return "the error dialog itself cannot be shown";
    default: break;
  }
  if (inPreview) return "a preview's failure has nowhere to go: the dialog stays open and OK generates again";
  return std::nullopt;
}

// The suites that come after the "ADM Basic Suite" in the plug-in's table:
// their failed acquisition always finds the alert available.
bool AcquiredAfterADMBasic(const std::string& suite) {
  for (const char* name : {kADMDialogSuite, kADMItemSuite, kADMIconSuite, kADMNotifierSuite, kADMListSuite,
                           kADMEntrySuite})
    if (suite == name) return true;
  return false;
}

// Whether a message that answered a failure may lack its error dialog: the
// dialog cannot be shown when the fault took away one of the suites it
// needs, or the operations it is made with.
bool ErrorDialogImpossible(const Fault& fault, const Context& where) {
  if (fault.op && (*fault.op == Op::Modal || *fault.op == Op::GetIndexString)) return true;
  if (fault.op && *fault.op != Op::AcquireSuite) return false;
  if (fault.op && fault.fromThereOn) return true;  // every later acquisition fails
  const std::string& suite = where.suite;
  return suite == kADMBasicSuite || suite == kADMDialogSuite || suite == kADMItemSuite;
}

// ---------------------------------------------------------------------------
// The tally of a sweep, printed at its end.
struct Tally {
  int runs = 0;
  int reported = 0;
  std::map<std::string, int> unreported;  // by reason

  std::string Summary() const {
    std::string text = std::to_string(runs) + " runs, " + std::to_string(reported) + " reported";
    for (const auto& [reason, count] : unreported) text += "\n  unreported (" + std::to_string(count) + "): " + reason;
    return text;
  }
};

class FaultSweep : public ::testing::TestWithParam<SessionCase> {
 protected:
  // The clean run's counts: calls per operation, acquisitions per suite in
  // the order made.
  struct Counts {
    std::array<int64_t, sim::kOpCount> calls{};
    std::vector<std::string> acquisitions;  // suite of the n-th AcquireSuite call
  };

  Counts CleanRun() {
    SessionRun run;
    run.host.journal().Enable(true);
    GetParam().play(run);
    Counts counts;
    for (int i = 0; i < sim::kOpCount; ++i) counts.calls[i] = run.host.CallCount(static_cast<Op>(i));
    for (const std::string& line : run.host.journal().lines())
      if (line.rfind("AcquireSuite ", 0) == 0) counts.acquisitions.push_back(QuotedTexts(line).at(0));
    EXPECT_TRUE(run.problems.empty()) << run.problems.front();
    EXPECT_TRUE(run.host.Leftovers().empty()) << "the clean run leaves " << run.host.Leftovers().front();
    return counts;
  }

  // The positions 1..count of an operation's calls to fail at; sampled in
  // the sanitizer build: the first eight, the last four and four spread
  // evenly between them.
  static std::vector<int64_t> Positions(int64_t count) {
    std::vector<int64_t> positions;
    if (!kSampled || count <= 16) {
      for (int64_t n = 1; n <= count; ++n) positions.push_back(n);
      return positions;
    }
    std::set<int64_t> chosen;
    for (int64_t n = 1; n <= 8; ++n) chosen.insert(n);
    for (int64_t n = count - 3; n <= count; ++n) chosen.insert(n);
    for (int k = 1; k <= 4; ++k) chosen.insert(8 + (count - 12) * k / 5);
    return {chosen.begin(), chosen.end()};
  }

  // Plays the session once with the fault and checks everything.
  void RunWithFault(const Fault& fault, const Counts& counts) {
    SCOPED_TRACE(fault.Describe());
    SessionRun run;
    Context where;
    bool fired = false;
    run.host.faults().Observe([&](Status) {
      if (fired) return;
      fired = true;
      for (const sim::DialogModel* dialog : run.host.dialogs().openDialogs()) where.dialogs.push_back(dialog->name);
      // The innermost message still open.
      std::vector<std::string> stack;
      std::istringstream lines(run.out.str());
      std::string line;
      while (std::getline(lines, line)) {
        if (line.rfind("> ", 0) == 0) {
          const auto texts = QuotedTexts(line);
          stack.push_back(texts.size() == 2 ? texts[0] + "/" + texts[1] : line);
        } else if (line.rfind("< ", 0) == 0 && !stack.empty()) {
          stack.pop_back();
        }
      }
      if (!stack.empty()) where.message = stack.back();
      const int64_t n = run.host.CallCount(Op::AcquireSuite);
      if (!fault.op) {
        where.suite = fault.suite;
      } else if (*fault.op == Op::AcquireSuite && n >= 1 &&
                 n <= static_cast<int64_t>(counts.acquisitions.size())) {
        where.suite = counts.acquisitions[n - 1];
      }
    });
    sim::FaultRule rule;
    rule.after = static_cast<int>(fault.call - 1);
    rule.times = fault.fromThereOn ? -1 : 1;
    rule.status = fault.status;
    if (fault.op) run.host.faults().FailOperation(*fault.op, rule);
    else run.host.faults().FailAcquisition(fault.suite, rule);

    GetParam().play(run);
    ASSERT_TRUE(fired) << "the fault never fired";
    const std::string output = run.out.str();
    Check(run, [&] { return fault.op && *fault.op == Op::ReleaseSuite; },
          [&] { return fault.op && *fault.op == Op::FreeBlock; });
    const auto messages = Messages(output, &run.problems);
    for (const std::string& problem : run.problems) ADD_FAILURE() << problem << "\n" << output;

    // Every message: at most one report; a failure answered with its error
    // dialog unless the dialog cannot be shown; success never with one.
    const std::string code = CodeText(fault.status);
    const std::string alert = "Suite Loading Error: " + std::to_string(fault.status) + ",";
    int reporting = 0;
    for (const MessageRecord& m : messages) {
      EXPECT_LE(m.errorDialogs, 1) << m.caller << "/" << m.selector << " reported twice\n" << output;
      EXPECT_LE(m.alerts, 1) << m.caller << "/" << m.selector << " alerted twice\n" << output;
      const bool failed = m.status != "0" && m.status != "\"STOP\"" && m.status != "\"S!Fd\"";
      if (!failed) {
        EXPECT_EQ(m.errorDialogs, 0) << m.caller << "/" << m.selector << " answered " << m.status
                                     << " with an error dialog\n" << output;
      } else if (m.errorDialogs == 0) {
        EXPECT_TRUE(ErrorDialogImpossible(fault, where))
            << m.caller << "/" << m.selector << " answered " << m.status << " without the error dialog\n"
            << output;
      }
      bool reports = Has(m.codes, code);
      for (const std::string& text : m.alertTexts) reports = reports || text.rfind(alert, 0) == 0;
      reporting += reports;
    }
    if (!fault.fromThereOn) {
      EXPECT_LE(reporting, 1) << "one failure reported by " << reporting << " messages\n" << output;
    }
    // A suite after the ADM Basic Suite that cannot be acquired is named in
    // the suite-loading alert, whatever the status.
    if (!fault.fromThereOn && AcquiredAfterADMBasic(where.suite)) {
      const std::string named = "! alert: Suite Loading Error: " + std::to_string(fault.status) +
                                ", suite: " + where.suite + ", version: ";
      EXPECT_NE(output.find(named), std::string::npos) << "no alert for " << where.suite << "\n" << output;
    }

    ++tally_.runs;
    if (reporting > 0) {
      ++tally_.reported;
    } else if (const auto reason = WhyUnreported(fault, where)) {
      ++tally_.unreported[*reason];
    } else {
      ADD_FAILURE() << "the failure was never reported (in " << where.message << ")\n" << output;
    }
  }

  // The checks of every run, faulted or nested: leftovers after shut-down,
  // exports that parse.
  template <typename KeepsSuites, typename KeepsBlock>
  void Check(SessionRun& run, KeepsSuites keepsSuites, KeepsBlock keepsBlock) {
    std::vector<std::string> left = run.host.Leftovers();
    if (!left.empty()) {
      // A shut-down that failed leaves its block to the next one.
      run.host.faults().Clear();
      run.host.Shutdown();
      left = run.host.Leftovers();
    }
    for (const std::string& what : left) {
      const bool suite = what.rfind("suite ", 0) == 0;
      if (suite ? keepsSuites() : keepsBlock()) continue;
      run.problems.push_back("left behind: " + what);
    }
    std::ostringstream svg;
    sim::WriteSvg(run.host.document(), svg);
    pugi::xml_document parsed;
    if (!parsed.load_string(svg.str().c_str())) run.problems.push_back("the SVG export does not parse");
    try {
      const auto parsedJson = nlohmann::json::parse(JsonOf(run.host.document()));
      (void)parsedJson;
    } catch (const std::exception& e) {
      run.problems.push_back(std::string("the JSON export does not parse: ") + e.what());
    }
  }

  void Report(const char* axis) {
    const std::string summary = std::string(GetParam().name) + ", " + axis + ": " + tally_.Summary();
    RecordProperty("summary", summary);
    std::printf("[ sweep    ] %s\n", summary.c_str());
  }

  Tally tally_;
};

TEST_P(FaultSweep, EveryOperationFailsAtEveryCall) {
  const Counts counts = CleanRun();
  for (int i = 0; i < sim::kOpCount; ++i) {
    const Op op = static_cast<Op>(i);
    if (!sim::OpCanFail(op)) continue;
    for (const int64_t n : Positions(counts.calls[i]))
      for (const bool fromThereOn : {false, true}) {
        RunWithFault(Fault{op, "", n, fromThereOn, kOpFailure}, counts);
        if (HasFatalFailure() || ::testing::Test::HasFailure()) return Report("operations (stopped)");
      }
  }
  Report("operations");
}

TEST_P(FaultSweep, EverySuiteMissingOnEveryMessage) {
  const Counts counts = CleanRun();
  std::map<std::string, int64_t> perSuite;
  for (const std::string& suite : counts.acquisitions) ++perSuite[suite];
  for (const auto& [suite, count] : perSuite)
    for (int64_t n = 1; n <= count; ++n)
      for (const Status status : {kSuiteNotFound, kMemoryFull}) {
        RunWithFault(Fault{std::nullopt, suite, n, false, status}, counts);
        if (::testing::Test::HasFailure()) return Report("acquisitions (stopped)");
      }
  Report("acquisitions");
}

// Every message that a host may nest, sent inside the first and the last
// call of every operation of the session.
TEST_P(FaultSweep, EveryMessageNestedInEveryOperation) {
  const Counts counts = CleanRun();
  const std::pair<const char*, const char*> kNested[] = {
      {kAIFilterCaller, kAIFilterGoSelector},
      {kAIFilterCaller, kAIFilterGetParametersSelector},
      {kAIMenuCaller, kAIMenuGoSelector},
      {"Nobody", "Nothing"},
  };
  for (int i = 0; i < sim::kOpCount; ++i) {
    const Op op = static_cast<Op>(i);
    const int64_t count = counts.calls[i];
    if (count == 0) continue;
    std::set<int64_t> positions{1, count};
    for (const int64_t n : positions)
      for (const auto& [caller, selector] : kNested) {
        SCOPED_TRACE(std::string(caller) + "/" + selector + " during " + std::string(sim::OpName(op)) +
                     " call " + std::to_string(n));
        SessionRun run;
        run.host.SendDuring(op, caller, selector, n);
        GetParam().play(run);
        Check(run, [] { return false; }, [] { return false; });
        std::vector<std::string> problems = run.problems;
        for (const MessageRecord& m : Messages(run.out.str(), &problems)) {
          const bool failed = m.status != "0" && m.status != "\"STOP\"" && m.status != "\"S!Fd\"";
          if (m.errorDialogs > 1 || (failed != (m.errorDialogs == 1)))
            problems.push_back(m.caller + "/" + m.selector + " answered " + m.status + " with " +
                               std::to_string(m.errorDialogs) + " error dialogs");
        }
        for (const std::string& problem : problems) ADD_FAILURE() << problem << "\n" << run.out.str();
        ++tally_.runs;
        if (::testing::Test::HasFailure()) return Report("nesting (stopped)");
      }
  }
  Report("nesting");
}

INSTANTIATE_TEST_SUITE_P(Sessions, FaultSweep, ::testing::ValuesIn(kSessions), test::PrintedName());

// The host never sends life-cycle messages nested inside another message:
// a script that asks for it is refused before it runs, and a program that
// asks the host directly is refused when the call comes.
TEST(NestedLifeCycleMessages, AreRefusedWithAClearError) {
  for (const char* caller : {kSPInterfaceCaller, kSPAccessCaller}) {
    std::ostringstream out;
    Host host(out);
    std::string error;
    ASSERT_TRUE(host.LoadModule(QUILLANE_MODULE_PATH, &error)) << error;
    host.Startup();
    host.SendDuring(Op::UndoChanges, caller, "Shutdown");
    sim::StoredRecord(host);
    EXPECT_EQ(host.Go(), kNoError);
    EXPECT_NE(out.str().find(std::string("! not sent: \"") + caller +
                             "\" \"Shutdown\" never arrives nested inside another message"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(host.Shutdown(), kNoError);
    EXPECT_TRUE(host.Leftovers().empty());

    std::string why;
    EXPECT_FALSE(sim::Script::Parse(std::string("during Modal send \"") + caller + "\" \"Startup\"\n", &why));
    EXPECT_NE(why.find(std::string("line 1: the host never sends \"") + caller + "\" messages nested"),
              std::string::npos)
        << why;
  }
}

}  // namespace
