// Session scripts: reading lines, refusing bad ones before anything runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "record/param_table.h"
#include "record/value_names.h"
#include "sim/stored_record.h"
#include "sim/script.h"
#include "tests/support/session.h"
#include "tests/support/case_name.h"

namespace {

// Three rules of SplitWords are checked here. A quoted pair is one word, blanks and all. Text from
// "#" on is dropped, even after two blanks. A quote that is never closed makes the call come back
// empty.
TEST(ScriptWords, QuotesHoldBlanksAndCommentsEndTheLine) {
  std::string error;
  const auto words = sim::SplitWords("send \"AI Filter\" \"AI Go\"  # repeat", &error);
  ASSERT_TRUE(words);
  EXPECT_EQ(*words, (std::vector<std::string>{"send", "AI Filter", "AI Go"}));
  // The raw string hands SplitWords the backslashes as written. \" inside quotes gives a quote,
  // and two backslashes give one, so "a\\b" becomes the word a\b.
  const auto escaped = sim::SplitWords(R"(send "say \"hi\"" "a\\b")", &error);
  ASSERT_TRUE(escaped);
  EXPECT_EQ((*escaped)[1], "say \"hi\"");
  EXPECT_EQ((*escaped)[2], "a\\b");
  EXPECT_FALSE(sim::SplitWords("send \"AI Filter", &error));
}

// One row of the refusal table: a bad script line and a piece of text its error must contain.
struct BadLine {
  const char* line;
  const char* complaint;  // part of the error message
};
// gtest prints a parameter through this, so a failing row shows its script line.
void PrintTo(const BadLine& c, std::ostream* out) { *out << c.line; }

class BadScriptLineTest : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadScriptLineTest, NamesTheLineAndWhatIsWrong) {
  std::string error;
  // The bad line comes third, after a good line and a comment line, so the error must count
  // comment lines too.
  const std::string script = std::string("startup\n# comment\n") + GetParam().line + "\nshutdown\n";
  EXPECT_FALSE(sim::Script::Parse(script, &error));
  EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << error;
  EXPECT_NE(error.find(GetParam().complaint), std::string::npos) << error;
}

// The rows show each family of refusal: unknown verbs, extra or missing words, unclosed quotes,
// unknown operations, bad counts and statuses, unknown parameters or pages, wrong number kinds,
// numeric slots past 72, and bad arguments to seed, random, select-symbol and export.
INSTANTIATE_TEST_SUITE_P(
    Table, BadScriptLineTest,
    ::testing::Values(BadLine{"launch", "unknown action \"launch\""},
                      BadLine{"startup now", "expected: startup"},
                      BadLine{"send \"AI Menu\"", "send \"CALLER\" \"SELECTOR\""},
                      BadLine{"send \"AI Menu", "not closed"},
                      BadLine{"fail Frobnicate", "no operation \"Frobnicate\""},
                      BadLine{"fail FloatRnd", "no operation \"FloatRnd\" that answers with a status"},
                      BadLine{"fail InsertLayer after -1", "after needs a count"},
                      BadLine{"fail InsertLayer status toolong", "status needs"},
                      BadLine{"fail InsertLayer times", "needs a value"},
                      BadLine{"fail InsertLayer sometimes 2", "unknown word \"sometimes\""},
                      BadLine{"during Nothing send \"A\" \"B\"", "no operation \"Nothing\""},
                      BadLine{"param bogus 1", "no parameter \"bogus\""},
                      BadLine{"param gapX@3 1", "has no page 3"},
                      BadLine{"param layers@1 2", "one value for all pages"},
                      BadLine{"param symbols 1.5", "takes a whole number"},
                      BadLine{"param gapX wide", "takes a number"},
                      BadLine{"param breakLink 2", "1 or 0"},
                      BadLine{"param 73 0", "outside 0 to 72"},
                      BadLine{"seed -1", "seed takes"},
                      BadLine{"random 0.5 1.0", "[0, 1)"},
                      BadLine{"select-symbol first", "select-symbol takes"},
                      BadLine{"export png /tmp/x", "export svg FILE"}),
    test::PrintedName());

TEST(Script, BadLineRunsNothing) {
  std::string error;
  EXPECT_FALSE(sim::Script::Parse("startup\nparam bogus 1\n", &error));
  // The command reads the whole script first: see the command's tests.
}

// gapX@2 lands in slot 24 and dialogBounds@3 in slot 71: each name's first slot plus its page, as
// the next test computes. A bare number such as 13 names the slot itself.
TEST(Script, ParamLinesWriteTheStoredBlockMadeWithDefaults) {
  test::Session session;
  session.Run("param gapX@2 12.5\nparam 13 4\nparam fillMode 7\nparam dialogBounds@3 99\n");
  const ParamBlock& block = sim::StoredRecord(session.host());
  EXPECT_EQ(block.slot[24].f, 12.5f);
  EXPECT_EQ(block.slot[13].i, 4);
  EXPECT_EQ(block.slot[5].i, 7);
  EXPECT_EQ(block.slot[71].i, 99);
  // The rest holds the defaults the block was made with.
  EXPECT_EQ(block.slot[1].i, 10);
  EXPECT_EQ(block.slot[22].f, 20.0f);
}

// A session's param line and render --set take the same names: each name
// writes the slot that its row of the parameter table names.
TEST(Script, ParamLinesTakeTheNamesOfRenderSet) {
  // The value written is 0.5 for floats and 1 for whole numbers, since 1 also passes the 1-or-0
  // rule of flags such as breakLink.
  for (const NamedValue& named : AllNamedValues()) {
    test::Session session;
    const bool isFloat = named.value->kind == ParamKind::Float;
    session.Run("param " + named.FullName() + (isFloat ? " 0.5\n" : " 1\n"));
    const ParamBlock& block = sim::StoredRecord(session.host());
    // A value kept per page sits at its first slot plus the page. A value shared by all pages
    // always sits at its first slot.
    const int32_t slot = named.value->firstSlot + (named.value->perPage ? named.page : 0);
    if (isFloat)
      EXPECT_EQ(block.slot[slot].f, 0.5f) << named.FullName();
    else
      EXPECT_EQ(block.slot[slot].i, 1) << named.FullName();
  }
}

// A page prefix on a value that has one value for all pages is refused by name. gap.z names no
// page, so the whole name is unknown.
TEST(Script, ParamLineRefusesAPagePrefixOnAValueOfEveryPage) {
  std::string error;
  EXPECT_FALSE(sim::Script::Parse("param row:layers 2\n", &error));
  EXPECT_NE(error.find("'layers' has one value for every page"), std::string::npos) << error;
  EXPECT_FALSE(sim::Script::Parse("param gap.z 2\n", &error));
  EXPECT_NE(error.find("no parameter \"gap.z\""), std::string::npos) << error;
}

// Case does not matter in a name. Row:Symbols lands in kSlotSymbols + 2, so "row" is page 2.
TEST(Script, ParamLinesTakeRenderSetNamesInAnyCase) {
  test::Session session;
  session.Run("param GAP.X 7.5\nparam Row:Symbols 4\nparam Break-Link 1\n");
  const ParamBlock& block = sim::StoredRecord(session.host());
  EXPECT_EQ(block.slot[kSlotGapX].f, 7.5f);
  EXPECT_EQ(block.slot[kSlotSymbols + 2].i, 4);
  EXPECT_EQ(block.slot[kSlotBreakLink].i, 1);
}

// undo, redo and clear are the host's Edit menu: each use of the filter is
// a step, older art stays, and each line says what it did or that there was
// nothing to do.
TEST(Script, UndoRedoAndClearWalkThroughTheUsesOfTheFilter) {
  // The first go with 4 symbols leaves 4 instances on the one layer.
  test::Session session;
  session.Run("startup\nparam symbols 4\ngo\n");
  const sim::Document& document = session.host().document();
  ASSERT_EQ(document.liveCount(sim::ArtKind::kInstance), 4u);
  // The second go adds 12 instances and a second layer, 16 in all.
  session.Run("param symbols 6\nparam layers 1\ngo\n");
  ASSERT_EQ(document.liveCount(sim::ArtKind::kInstance), 4u + 6u + 6u);
  ASSERT_EQ(document.layers().size(), 2u);
  struct Line {
    const char* text;
    const char* said;
    size_t instances, layers;
  };
  // Trace: undo takes 16 to 4, then 4 to 0. Redo brings back 4, then 16 and the second layer.
  // Clear removes every instance but keeps both layers. An undo after clear brings all 16 back, so
  // clear is itself a step.
  const Line lines[] = {
      {"undo\n", "! undo\n", 4, 1},           {"undo\n", "! undo\n", 0, 1},
      {"undo\n", "! nothing to undo\n", 0, 1}, {"redo\n", "! redo\n", 4, 1},
      {"redo\n", "! redo\n", 16, 2},           {"redo\n", "! nothing to redo\n", 16, 2},
      {"clear\n", "! clear\n", 0, 2},          {"clear\n", "! nothing to clear\n", 0, 2},
      {"undo\n", "! undo\n", 16, 2},
  };
  for (const Line& line : lines) {
    SCOPED_TRACE(line.text);
    EXPECT_EQ(session.Run(line.text), line.said);
    EXPECT_EQ(document.liveCount(sim::ArtKind::kInstance), line.instances);
    EXPECT_EQ(document.layers().size(), line.layers);
  }
  // A new use after an undo: nothing left to redo.
  session.Run("undo\ngo\n");
  EXPECT_EQ(session.Run("redo\n"), "! nothing to redo\n");
  session.Run("shutdown\n");
}

// The help and the parser come from one table: every line the help shows
// is one the parser knows, and its first form parses when it needs no
// arguments.
TEST(ScriptHelp, EveryLineItShowsIsOneThatScriptsTake) {
  // Each entry gives a line's forms, separated by " | ", and what the line means.
  const std::vector<sim::ScriptLineHelp> lines = sim::ScriptLines();
  ASSERT_FALSE(lines.empty());
  const std::string help = sim::ScriptHelp();
  std::vector<std::string> verbs;
  for (const sim::ScriptLineHelp& line : lines) {
    const std::string forms = line.forms;
    const std::string verb = forms.substr(0, forms.find(' '));
    verbs.push_back(verb);
    // The help shows each line's first form on its own line, indented by two blanks.
    EXPECT_NE(help.find("  " + forms.substr(0, forms.find(" | ")) + "\n"), std::string::npos) << forms;
    // Only the first 20 characters of the meaning are looked for in the help.
    EXPECT_NE(help.find(std::string(line.meaning).substr(0, 20)), std::string::npos) << line.meaning;
    std::string error;
    // A bare verb may still fail for lines that need arguments, but never as an unknown action.
    if (!sim::Script::Parse(verb + "\n", &error)) {
      EXPECT_EQ(error.find("unknown action"), std::string::npos) << verb << ": " << error;
    }
  }
  // The table must hold each of these nineteen verbs.
  for (const char* verb : {"startup", "shutdown", "about", "unload", "reload", "send", "filter", "go", "undo",
                           "redo", "clear", "param", "seed", "random", "select-symbol", "export", "user", "fail", "during"})
    EXPECT_NE(std::find(verbs.begin(), verbs.end(), verb), verbs.end()) << verb;
  std::string error;
  // Extra words after a verb that takes no arguments are refused.
  EXPECT_FALSE(sim::Script::Parse("undo now\n", &error));
  EXPECT_NE(error.find("expected: undo"), std::string::npos) << error;
}

TEST(Script, ActionThatCannotBeDoneStopsTheScriptWithItsLine) {
  std::ostringstream out;
  sim::Host host(out);
  std::string error;
  // The script parses, because only running it can tell how many symbols the document has.
  const auto script = sim::Script::Parse("seed 3\nselect-symbol 40\nseed 4\n", &error);
  ASSERT_TRUE(script) << error;
  EXPECT_FALSE(script->Run(host, &error));
  EXPECT_EQ(error, "line 2: no symbol 40 (the document has 6)");
  EXPECT_EQ(host.random().seed(), 3u);  // line 3 did not run
}

// Values given by a random line are returned by Next first. Trace: 0.5, 0 and 0.25 come out in
// order, and the next value equals the first value of a fresh Random(9). The queued values never
// use up the seeded sequence.
TEST(Script, RandomValuesComeFirstThenTheSeededSequence) {
  std::ostringstream out;
  sim::Host host(out);
  std::string error;
  const auto script = sim::Script::Parse("seed 9\nrandom 0.5 0 0.25\n", &error);
  ASSERT_TRUE(script && script->Run(host, &error)) << error;
  EXPECT_EQ(host.random().Next(), 0.5f);
  EXPECT_EQ(host.random().Next(), 0.0f);
  EXPECT_EQ(host.random().Next(), 0.25f);
  sim::Random reference(9);
  EXPECT_EQ(host.random().Next(), reference.Next());
}

}  // namespace
