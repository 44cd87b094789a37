// Stored parameter records with any values: counts in the billions,
// negative counts, NaN, infinities and the largest floats. The host caps
// its document and answers its out-of-memory status beyond the cap; the
// plug-in reports that status like any failure. No record crashes either
// side, and none makes a run take unbounded memory.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "sim/export_json.h"
#include "sim/export_svg.h"
#include "tests/support/case_name.h"
#include "tests/support/command_line.h"
#include "tests/support/session.h"

namespace {

// The cap that every case's run gets, and the bound checked on the document afterwards; a record
// asking for billions of items cannot fit under it, so those cases must end with -108.
constexpr size_t kSmallArtLimit = 2000;

// One stored record and the outcome expected from it; params is spliced between startup and go, so
// each of its lines must end with a newline.
struct RecordCase {
  const char* name;
  const char* params;   // "param" lines
  // It must be the last answer before the shutdown message, since the test looks for it directly
  // followed by that message.
  const char* answer;   // the go message's status line
  bool errorDialog;     // the out-of-memory sentence shown
};

// gtest calls this to print a parameter in failure messages and test listings; only the name is
// printed, not the record's text.
void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }

class ExtremeRecord : public ::testing::TestWithParam<RecordCase> {};

TEST_P(ExtremeRecord, GoEndsWithinTheCapAndTheDocumentStaysReadable) {
  test::Session session;
  // The cap is set before the script runs, so the go message runs against it.
  session.host().document().SetArtLimit(kSmallArtLimit);
  session.host().journal().Enable(false);
  // The transcript shows sent messages as "> " lines and the host's answers as "< " lines, which
  // the checks below search.
  const std::string output =
      session.Run(std::string("startup\n") + GetParam().params + "go\nshutdown\n");

  EXPECT_NE(output.find(std::string("> \"AI Filter\" \"AI Go\"\n")), std::string::npos);
  // Requiring the shutdown message right after the answer ties the status to the go message rather
  // than to a later one.
  EXPECT_NE(output.find(std::string(GetParam().answer) + "\n> \"SP Interface\" \"Shutdown\""),
            std::string::npos)
      << output;
  // The exact sentence with status -108 appears only when go fails on the cap; cases answering 0
  // must not show it.
  const bool shown =
      output.find("\"The filter cannot complete because there isn't enough memory (RAM) available.\" \"-108\"") !=
      std::string::npos;
  EXPECT_EQ(shown, GetParam().errorDialog) << output;
  // The bound holds even when go stops partway, so a failing run leaves at most kSmallArtLimit
  // items behind.
  EXPECT_LE(session.host().document().art().size(), kSmallArtLimit);
  EXPECT_TRUE(session.host().Leftovers().empty());

  // Whatever the run left, both exports must still parse: nlohmann throws on malformed JSON, and
  // pugixml reports failure on malformed SVG, printed here up to 400 characters.
  std::ostringstream json, svg;
  sim::WriteJson(session.host().document(), json);
  sim::WriteSvg(session.host().document(), svg);
  EXPECT_NO_THROW({
    const auto parsedJson = nlohmann::json::parse(json.str());
    (void)parsedJson;
  });
  pugi::xml_document parsed;
  EXPECT_TRUE(parsed.load_string(svg.str().c_str())) << svg.str().substr(0, 400);
}

// Counts that cannot fit under the cap expect -108 with the dialog. Negative counts, NaN,
// infinities and extreme floats with small counts expect 0 and no dialog. An out-of-range fill
// mode with 2147483647 symbols still hits the cap.
INSTANTIATE_TEST_SUITE_P(
    Records, ExtremeRecord,
    ::testing::Values(
        RecordCase{"billions of slots", "param symbols 2000000000\n", "< -108", true},
        RecordCase{"billions of rows", "param symbols@2 2000000000\n", "< -108", true},
        RecordCase{"largest counts everywhere",
                   "param symbols 2147483647\nparam symbols@1 2147483647\nparam symbols@2 2147483647\n"
                   "param layers 2147483647\n",
                   "< -108", true},
        RecordCase{"billions of passes without rows", "param layers 2000000000\nparam symbols@2 0\n", "< -108",
                   true},
        RecordCase{"billions of broken instances", "param symbols 2000000000\nparam breakLink 1\n", "< -108",
                   true},
        RecordCase{"negative counts", "param symbols -2147483648\nparam symbols@2 -5\nparam layers -2147483648\n",
                   "< 0", false},
        RecordCase{"smallest pulse and count steps",
                   "param pulse -2147483648\nparam pulse@1 -2147483648\nparam symbols@1 -2147483648\n"
                   "param layers 3\n",
                   "< 0", false},
        RecordCase{"NaN everywhere",
                   "param startX nan\nparam gapX nan\nparam setupScale nan\nparam setupAngle nan\n"
                   "param jitterX nan\nparam jitterScaleX nan\nparam jitterAngle nan\n"
                   "param symbolToSymbolScale nan\nparam symbolToSymbolAngle nan\nparam jitterX nan\n"
                   "param randomSymbolCount 1\nparam randomSymbols 1\n",
                   "< 0", false},
        RecordCase{"infinities",
                   "param startX inf\nparam startY -inf\nparam gapX inf\nparam setupScale inf\n"
                   "param setupAngle -inf\nparam jitterAngle inf\nparam jitterScaleY inf\n",
                   "< 0", false},
        RecordCase{"largest floats with growth per pass and row",
                   "param startX 3.4028235e38\nparam startX@1 3.4028235e38\nparam startX@2 -3.4028235e38\n"
                   "param gapX@1 3.4028235e38\nparam gapY@2 3.4028235e38\nparam setupScale 3.4028235e38\n"
                   "param setupScale@1 3.4028235e38\nparam setupScale@2 3.4028235e38\n"
                   "param symbolToSymbolScale 3.4028235e38\nparam jitterX 3.4028235e38\n"
                   "param jitterY@1 -3.4028235e38\nparam layers 3\nparam symbols@2 3\n",
                   "< 0", false},
        RecordCase{"tiny floats", "param setupScale 1e-45\nparam gapX -1e-45\nparam symbolToSymbolScale 1e-45\n",
                   "< 0", false},
        RecordCase{"fill mode out of range with random count",
                   "param fillMode -2147483648\nparam randomSymbolCount 1\nparam symbols 2147483647\n", "< -108",
                   true}),
    test::PrintedName());

// The host's cap is an option of the command: a run beyond it ends with
// the plug-in's error dialog for the out-of-memory status, and nothing is
// left behind.
TEST(ArtLimitOption, RunBeyondTheCapReportsTheHostsOutOfMemoryStatus) {
  const std::string path = test::TestFolder() + "/session.txt";
  test::WriteFile(path, "startup\nparam symbols 2000000000\ngo\nshutdown\n");
  // The same cap is set here through the command's --max-art option instead of on a session
  // object.
  const test::CommandResult result = test::RunQuillane("run --max-art 5000 " + test::ShellQuoted(path));
  // The command still exits 0, because the filter's failure is reported through the dialog and the
  // status, not through the exit code.
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("! dialog \"Error Dialog\": \"The filter cannot complete because there isn't enough "
                            "memory (RAM) available.\" \"-108\"\n"),
            std::string::npos)
      << result.out;
  // After go answers -108, shutdown is still sent and answers 0.
  EXPECT_NE(result.out.find("< -108\n> \"SP Interface\" \"Shutdown\"\n< 0\n"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("leftover"), std::string::npos) << result.out;
}

TEST(ArtLimitOption, TheSameRecordWithinTheCapSucceeds) {
  const std::string path = test::TestFolder() + "/session.txt";
  test::WriteFile(path, "startup\nparam symbols 3000\ngo\nshutdown\n");
  const test::CommandResult result = test::RunQuillane("run --max-art 3000 " + test::ShellQuoted(path));
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("> \"AI Filter\" \"AI Go\"\n< 0\n"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("Error Dialog"), std::string::npos) << result.out;
}

}  // namespace
