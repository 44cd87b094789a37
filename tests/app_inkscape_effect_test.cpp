// "quillane inkscape": the program behind Inkscape's effect, called as
// Inkscape calls it (one --id per selected object, the values as
// --NAME=VALUE, the document last), its output read with an XML parser.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "tests/support/command_line.h"
#include "tests/support/strict_xml.h"

namespace {

using test::RunQuillane;

constexpr double kPointsPerMm = 72 / 25.4;

// A document's affine map: (x, y) -> (a x + c y + e, b x + d y + f).
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  std::array<double, 2> Apply(double x, double y) const { return {a * x + c * y + e, b * x + d * y + f}; }
};

Affine ParseMatrix(const std::string& text) {
  Affine m;
  const int read = std::sscanf(text.c_str(), "matrix(%lf %lf %lf %lf %lf %lf)", &m.a, &m.b, &m.c, &m.d, &m.e, &m.f);
  EXPECT_EQ(read, 6) << text;
  return m;
}

// The output of a run, parsed, with what the checks need.
struct Result {
  test::CommandResult run;
  pugi::xml_document xml;
  std::vector<pugi::xml_node> newLayers;  // the layers named "Quillane N", in order
  std::vector<pugi::xml_node> uses;       // their <use>s, in paint order
};

std::unique_ptr<Result> RunEffect(const std::string& arguments) {
  auto result = std::make_unique<Result>();
  result->run = RunQuillane("inkscape " + arguments);
  if (result->run.exitCode != 0) return result;
  EXPECT_EQ(test::XmlProblem(result->run.out), "");
  EXPECT_TRUE(result->xml.load_string(result->run.out.c_str()));
  for (const pugi::xml_node& layer : result->xml.document_element().children("g")) {
    if (std::string(layer.attribute("inkscape:groupmode").value()) != "layer") continue;
    if (std::string(layer.attribute("inkscape:label").value()).rfind("Quillane ", 0) != 0) continue;
    result->newLayers.push_back(layer);
    for (const pugi::xml_node& use : layer.children("use")) result->uses.push_back(use);
  }
  return result;
}

std::string Write(const std::string& folder, const std::string& name, const std::string& text) {
  const std::string path = folder + "/" + name;
  test::WriteFile(path, text);
  return path;
}

// Every id in the document, with how often it appears.
std::map<std::string, int> Ids(const pugi::xml_node& root) {
  std::map<std::string, int> ids;
  for (const pugi::xpath_node& node : root.select_nodes("//*[@id]")) ++ids[node.node().attribute("id").value()];
  return ids;
}

// The document's <symbol>s (not the design's own quillane:symbol records).
int CountSymbols(const pugi::xml_node& root) {
  int count = 0;
  for (const pugi::xpath_node& node : root.select_nodes("//*[local-name()='symbol']")) {
    const std::string name = node.node().name();
    if (name.rfind("quillane:", 0) != 0) ++count;
  }
  return count;
}

// A document in millimetres with a viewBox, three symbols (squares of
// 10 mm, 20 mm and 4 mm with their top-left corner at the origin) and a
// layer of its own holding a <use> of each.
const char* const kMillimetres = R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
   xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="210mm" height="297mm" viewBox="0 0 210 297">
  <defs id="defs1">
    <symbol id="small"><rect width="10" height="10" style="fill:#c00"/></symbol>
    <symbol id="large"><rect width="20" height="20" style="fill:#0c0"/></symbol>
    <symbol id="tiny"><rect width="4" height="4" style="fill:#00c"/></symbol>
  </defs>
  <g inkscape:groupmode="layer" inkscape:label="Mine" id="layer1">
    <use xlink:href="#small" id="use-small" x="20" y="20"/>
    <use xlink:href="#large" id="use-large" x="60" y="20"/>
    <use xlink:href="#tiny" id="use-tiny" x="120" y="20"/>
  </g>
</svg>
)";

// Where a <use> puts the centre of its symbol's box.
std::array<double, 2> CentreOf(const pugi::xml_node& use, const std::map<std::string, double>& sizes) {
  const std::string symbol = std::string(use.attribute("xlink:href").value()).substr(1);
  const double half = sizes.at(symbol) / 2;
  return ParseMatrix(use.attribute("transform").value()).Apply(half, half);
}

const std::map<std::string, double> kMillimetreSizes = {{"small", 10}, {"large", 20}, {"tiny", 4}};

TEST(InkscapeEffect, PlacesTheFirstRowWhereTheHostWouldInTheDocumentsUnits) {
  // The defaults: ten symbols in a row from 100 pt right of the page's
  // left edge and 100 pt above its bottom edge, 20 pt apart.
  const std::string folder = test::TestFolder();
  const auto result = RunEffect(Write(folder, "doc.svg", kMillimetres));
  ASSERT_EQ(result->run.exitCode, 0) << result->run.err;
  EXPECT_EQ(result->run.err, "");
  ASSERT_EQ(result->newLayers.size(), 1u);
  ASSERT_EQ(result->uses.size(), 10u);
  for (size_t i = 0; i < result->uses.size(); ++i) {
    const auto centre = CentreOf(result->uses[i], kMillimetreSizes);
    EXPECT_NEAR(centre[0], (100 + 20.0 * static_cast<double>(i)) / kPointsPerMm, 1e-4) << i;
    EXPECT_NEAR(centre[1], 297 - 100 / kPointsPerMm, 1e-4) << i;
    // Unscaled: one unit of the symbol is one unit of the document.
    const Affine m = ParseMatrix(result->uses[i].attribute("transform").value());
    EXPECT_NEAR(m.a, 1, 1e-6);
    EXPECT_NEAR(m.d, 1, 1e-6);
  }
  // Ordered (the default): the symbols in document order, over and over.
  const char* const order[] = {"#small", "#large", "#tiny"};
  for (size_t i = 0; i < result->uses.size(); ++i)
    EXPECT_STREQ(result->uses[i].attribute("xlink:href").value(), order[i % 3]) << i;
}

TEST(InkscapeEffect, LeavesEveryByteOfTheDocumentAndAddsLayersOnTop) {
  const std::string folder = test::TestFolder();
  const std::string input = kMillimetres;
  const auto result = RunEffect(Write(folder, "doc.svg", input) + " --layers=2");
  ASSERT_EQ(result->run.exitCode, 0) << result->run.err;
  ASSERT_EQ(result->newLayers.size(), 3u);
  // The new layers are the root's last children, in paint order, after the document's own.
  std::vector<std::string> labels;
  for (const pugi::xml_node& child : result->xml.document_element().children("g"))
    labels.push_back(child.attribute("inkscape:label").value());
  EXPECT_THAT(labels, ::testing::ElementsAre("Mine", "Quillane 1", "Quillane 2", "Quillane 3"));
  // Take the layers out again and the declaration the design needs: the
  // document is the one given, byte for byte.
  std::string output = result->run.out;
  const size_t first = output.find("<g id=\"quillane-1-layer-1\"");
  const size_t end = output.rfind("</svg>");
  ASSERT_NE(first, std::string::npos);
  output.erase(first, end - first);
  const std::string declaration = " xmlns:quillane=\"urn:x-quillane:design\"";
  const size_t declared = output.find(declaration);
  ASSERT_NE(declared, std::string::npos);
  output.erase(declared, declaration.size());
  EXPECT_EQ(output, input);
  EXPECT_EQ(CountSymbols(result->xml.document_element()), 3) << "no symbol is copied";
}

TEST(InkscapeEffect, DeclaresTheNamespacesItUses) {
  // Inkscape's copy of a document may leave out namespaces it does not use.
  const std::string folder = test::TestFolder();
  const auto result = RunEffect(Write(folder, "doc.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><defs><symbol id="dot"><circle r="2"/></symbol></defs></svg>)"));
  ASSERT_EQ(result->run.exitCode, 0) << result->run.err;
  const pugi::xml_node root = result->xml.document_element();
  EXPECT_STREQ(root.attribute("xmlns:xlink").value(), "http://www.w3.org/1999/xlink");
  EXPECT_STREQ(root.attribute("xmlns:inkscape").value(), "http://www.inkscape.org/namespaces/inkscape");
  EXPECT_EQ(result->uses.size(), 10u);
}

TEST(InkscapeEffect, FindsTheRootInTheTextPastWhatSurroundsIt) {
  // A byte order mark, a document type whose comment holds '>' and "]",
  // a '>' in an attribute, and a comment after the root naming its end tag:
  // the layers still go right before the root's own end tag.
  const std::string input =
      "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!DOCTYPE svg [ <!ENTITY w \"120\"> <!-- > ] --> ]>\n<!-- a > -->\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" data-note=\"a > b\" width=\"&w;\" height=\"90\">"
      "<symbol id=\"dot\"><circle r=\"2\"/></symbol></svg>\n<!-- ends with </svg> -->\n<?done?>\n";
  const std::string folder = test::TestFolder();
  const auto result = RunEffect(Write(folder, "doc.svg", input));
  ASSERT_EQ(result->run.exitCode, 0) << result->run.err;
  ASSERT_EQ(result->newLayers.size(), 1u);
  EXPECT_EQ(result->uses.size(), 10u);
  const std::string tail = "</g>\n</svg>\n<!-- ends with </svg> -->\n<?done?>\n";
  const std::string& output = result->run.out;
  EXPECT_EQ(output.substr(output.size() - tail.size()), tail);
}

TEST(InkscapeEffect, UsesThePrefixesTheDocumentAlreadyBinds) {
  const std::string folder = test::TestFolder();
  const auto result = RunEffect(Write(folder, "doc.svg", R"(<s:svg xmlns:s="http://www.w3.org/2000/svg" xmlns:l="http://www.w3.org/1999/xlink" xmlns:xlink="urn:not-xlink" width="100" height="100"><s:defs><s:symbol id="dot"><s:circle r="2"/></s:symbol></s:defs></s:svg>)"));
  ASSERT_EQ(result->run.exitCode, 0) << result->run.err;
  EXPECT_EQ(test::XmlProblem(result->run.out), "");
  const pugi::xml_node layer = result->xml.document_element().find_child([](const pugi::xml_node& node) {
    return std::string(node.name()) == "g";
  });
  ASSERT_TRUE(layer);
  EXPECT_STREQ(layer.attribute("xmlns").value(), "http://www.w3.org/2000/svg");
  EXPECT_STREQ(layer.child("use").attribute("l:href").value(), "#dot");
}

// Inkscape's own symbol libraries, each run with its defaults: a layer of
// <use>s of the library's symbols, and nothing copied.
class SymbolLibrary : public ::testing::TestWithParam<std::string> {};

TEST_P(SymbolLibrary, GetsInstancesOfItsOwnSymbols) {
  const std::string path = "/usr/share/inkscape/symbols/" + GetParam();
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not installed (scripts/setup test installs it)";
  const auto result = RunEffect(path + " --symbols=30 --random-symbols=true --seed=4");
  ASSERT_EQ(result->run.exitCode, 0) << result->run.err;
  EXPECT_EQ(result->run.err, "");
  pugi::xml_document input;
  ASSERT_TRUE(input.load_file(path.c_str()));
  std::set<std::string> symbols;
  for (const pugi::xpath_node& node : input.select_nodes("//symbol"))
    symbols.insert(node.node().attribute("id").value());
  EXPECT_EQ(CountSymbols(result->xml.document_element()), static_cast<int>(symbols.size()));
  ASSERT_EQ(result->uses.size(), 30u);
  std::set<std::string> used;
  for (const pugi::xml_node& use : result->uses) {
    const std::string href = use.attribute("xlink:href").value();
    ASSERT_EQ(href[0], '#');
    EXPECT_EQ(symbols.count(href.substr(1)), 1u) << href;
    used.insert(href);
  }
  EXPECT_GT(used.size(), 3u) << "random symbols come from all of the library";
  // The new ids are new (a library may repeat an id of its own).
  const auto before = Ids(input.document_element());
  for (const auto& [id, count] : Ids(result->xml.document_element()))
    EXPECT_EQ(count, before.count(id) ? before.at(id) : 1) << id;
}

INSTANTIATE_TEST_SUITE_P(Inkscape, SymbolLibrary,
                         ::testing::Values("AigaSymbols.svg", "BalloonSymbols.svg", "FlowSymbols.svg",
                                           "LogicSymbols.svg", "MapSymbolsNPS.svg"),
                         [](const auto& row) { return row.param.substr(0, row.param.size() - 4); });

TEST(InkscapeEffect, TakesTheSymbolOfTheFirstSelectedUseEvenInATransformedLayer) {
  // The layer's transform moves what it holds, not the new layers.
  std::string document = kMillimetres;
  document.replace(document.find("id=\"layer1\""), 11, "id=\"layer1\" transform=\"translate(50 20) scale(2)\"");
  const std::string folder = test::TestFolder();
  const std::string path = Write(folder, "doc.svg", document);
  // Unordered: every slot gets the symbol selected in the palette.
  const auto result = RunEffect("--id=layer1 --id=use-large --id=use-tiny --ordered=false " + path);
  ASSERT_EQ(result->run.exitCode, 0) << result->run.err;
  ASSERT_EQ(result->uses.size(), 10u);
  for (const pugi::xml_node& use : result->uses) EXPECT_STREQ(use.attribute("xlink:href").value(), "#large");
  const auto centre = CentreOf(result->uses[0], kMillimetreSizes);
  EXPECT_NEAR(centre[0], 100 / kPointsPerMm, 1e-4);
  EXPECT_NEAR(centre[1], 297 - 100 / kPointsPerMm, 1e-4);
  // Nothing selected: the first symbol.
  const auto none = RunEffect("--ordered=false " + path);
  ASSERT_EQ(none->run.exitCode, 0) << none->run.err;
  for (const pugi::xml_node& use : none->uses) EXPECT_STREQ(use.attribute("xlink:href").value(), "#small");
}

TEST(InkscapeEffect, GivesEveryNewIdANameTheDocumentDoesNotUse) {
  // The document already holds ids the effect would pick first, and a
  // symbol whose content has ids of its own; broken links copy it.
  const std::string folder = test::TestFolder();
  const auto result = RunEffect("--break-link=true --layers=1 " + Write(folder, "doc.svg", R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="200" height="200">
<defs><linearGradient id="shade"><stop offset="0" stop-color="red"/></linearGradient>
<symbol id="quillane-1-copy-1"><rect id="quillane-1-layer-1" width="8" height="8" fill="url(#shade)"/><circle id="inner" r="3" style="fill:url(#inner-paint)"/><radialGradient id="inner-paint"><stop offset="1"/></radialGradient></symbol></defs>
<g id="quillane-1-layer-2"/></svg>)svg"));
  ASSERT_EQ(result->run.exitCode, 0) << result->run.err;
  ASSERT_EQ(result->newLayers.size(), 2u);
  EXPECT_TRUE(result->uses.empty()) << "broken links leave no instance";
  const auto ids = Ids(result->xml.document_element());
  for (const auto& [id, count] : ids) EXPECT_EQ(count, 1) << id;
  // Twenty copies, each a group with the symbol's content and its names
  // (and what refers to them) made its own.
  int copies = 0;
  for (const pugi::xml_node& layer : result->newLayers)
    for (const pugi::xml_node& group : layer.children("g")) {
      ++copies;
      const std::string id = group.attribute("id").value();
      const pugi::xpath_node circle = group.select_node(".//*[local-name()='circle']");
      ASSERT_TRUE(circle) << id;
      const std::string paint = circle.node().attribute("style").value();
      const std::string gradient = paint.substr(paint.find("#") + 1, paint.find(')') - paint.find('#') - 1);
      EXPECT_EQ(ids.count(gradient), 1u) << paint;
      EXPECT_TRUE(group.select_node((".//*[@id='" + gradient + "']").c_str())) << "the copy's own gradient";
    }
  EXPECT_EQ(copies, 20);
}

TEST(InkscapeEffect, SameValuesAndSeedGiveTheSameBytes) {
  const std::string folder = test::TestFolder();
  const std::string path = Write(folder, "doc.svg", kMillimetres);
  const std::string values = "--symbols=40 --jitter_x=30 --jitter-angle=45 --layers=2 ";
  const auto first = RunQuillane("inkscape " + values + "--seed=7 " + path);
  const auto again = RunQuillane("inkscape " + values + "--seed=7 " + path);
  const auto other = RunQuillane("inkscape " + values + "--seed=8 " + path);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.out, again.out);
  EXPECT_NE(first.out, other.out) << "the jitter follows the seed";
}

TEST(InkscapeEffect, RecordsTheDesignSoThatRenderMakesTheSameArrangement) {
  const std::string folder = test::TestFolder();
  const auto result = RunEffect("--id=use-tiny --symbols=12 --row_symbols=2 --gap_y=-30 --jitter_x=20 "
                                "--setup_angle=30 --layer_start_x=15 --layers=1 --ordered=false --seed=3 " +
                                Write(folder, "doc.svg", kMillimetres));
  ASSERT_EQ(result->run.exitCode, 0) << result->run.err;
  ASSERT_EQ(result->uses.size(), 48u);
  const std::string saved = Write(folder, "saved.svg", result->run.out);
  const auto render = RunQuillane("render --from " + saved + " -o " + folder + "/again.svg --json " + folder +
                                  "/again.json");
  ASSERT_EQ(render.exitCode, 0) << render.err;
  const auto json = nlohmann::json::parse(test::ReadFile(folder + "/again.json"));
  EXPECT_EQ(json["seed"], 3);
  EXPECT_EQ(json["parameters"]["symbols"], "12");
  EXPECT_EQ(json["parameters"]["layer:start.x"], "15");
  // Instance by instance: the same symbol, its centre at the same place of
  // the page (render's points, y up; the document's millimetres, y down).
  std::vector<std::pair<std::string, std::array<double, 2>>> rendered;
  for (const auto& layer : json["layers"])
    for (const auto& art : layer["art"])
      rendered.push_back({json["symbols"][art["symbol"].get<size_t>()]["name"].get<std::string>(),
                          {art["center"][0].get<double>(), art["center"][1].get<double>()}});
  ASSERT_EQ(rendered.size(), result->uses.size());
  for (size_t i = 0; i < rendered.size(); ++i) {
    const pugi::xml_node& use = result->uses[i];
    EXPECT_EQ("#" + rendered[i].first, use.attribute("xlink:href").value()) << i;
    const auto centre = CentreOf(use, kMillimetreSizes);
    EXPECT_NEAR(centre[0], rendered[i].second[0] / kPointsPerMm, 1e-3) << i;
    EXPECT_NEAR(centre[1], 297 - rendered[i].second[1] / kPointsPerMm, 1e-3) << i;
  }
  EXPECT_EQ(rendered[0].first, "tiny") << "the selected symbol is recorded with the design";
}

struct FailureCase {
  const char* name;
  std::string document;
  std::string arguments;
  int exitCode;
  std::string message;  // standard error: one line
};
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

const FailureCase kFailures[] = {
    {"NoSymbol",
     R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="5" height="5"/></svg>)", "", 1,
     "Quillane arranges the document's symbols: make one with Object > Symbols... (select objects and press its + "
     "button, or drag a symbol of its libraries into the drawing), then run it again.\n"},
    {"NotSvg", R"(<html><body/></html>)", "", 1, "Quillane cannot read the document: it is not an SVG document.\n"},
    {"NotANumber", kMillimetres, "--gap_x=wide", 1, "The value gap_x takes a number, not \"wide\".\n"},
    {"OutOfRange", kMillimetres, "--symbols=500", 1,
     "Quillane's dialog refused a value: symbols=500 is not allowed: symbols takes a whole number from 1 to 200 on "
     "the Headline settings page.\n"},
    {"NoSuchFillMode", kMillimetres, "--fill=99", 1,
     "Quillane's dialog refused a value: there is no fill mode 99 (ids 0 to 10).\n"},
    // The plug-in's error dialog: its sentence and the code.
    {"PluginFailure", kMillimetres, "--fail='NewInstanceCenteredInArt status -108'", 2,
     "Quillane stopped: The filter cannot complete because there isn't enough memory (RAM) available (code -108).\n"},
    {"LayerRefused", kMillimetres, "--layers=2 --fail=InsertLayer", 2,
     "Quillane stopped: The filter cannot complete because of an unknown error (code \"FAIL\").\n"},
};

class EffectFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(EffectFailure, SaysWhatToDoInOneLineAndWritesNothing) {
  const FailureCase& c = GetParam();
  const std::string folder = test::TestFolder();
  const auto result = RunQuillane("inkscape " + c.arguments + " " + Write(folder, "doc.svg", c.document));
  EXPECT_EQ(result.exitCode, c.exitCode);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, c.message);
}

TEST(InkscapeEffect, ARunThatCannotFinishEndsWithAMessage) {
  // A document that never arrives (a pipe no one writes to): the run
  // cannot finish, and the time limit ends it rather than leave Inkscape
  // waiting.
  const std::string fifo = test::TestFolder() + "/never.svg";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto result = RunQuillane("inkscape --time-limit=1 " + fifo);
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "Quillane did not finish in time: lower the number of symbols, rows or layers and run it again.\n");
}

INSTANTIATE_TEST_SUITE_P(Inkscape, EffectFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace

namespace {

// The effect's files, as the build writes them into build/inkscape/.
struct ExtensionFiles {
  std::string folder;
  pugi::xml_document inx;
};

std::unique_ptr<ExtensionFiles> WriteExtension(const std::string& folder = test::TestFolder()) {
  auto files = std::make_unique<ExtensionFiles>();
  files->folder = folder + "/extension";
  const auto written = RunQuillane("inkscape --write-extension=" + files->folder);
  EXPECT_EQ(written.exitCode, 0) << written.err;
  EXPECT_TRUE(files->inx.load_file((files->folder + "/quillane.inx").c_str()));
  return files;
}

// Every <param> with a value of its own (not the notebook), wherever it is.
std::vector<pugi::xml_node> ValueParams(const pugi::xml_document& inx) {
  std::vector<pugi::xml_node> params;
  for (const pugi::xpath_node& node : inx.select_nodes("//param[@type!='notebook']")) params.push_back(node.node());
  return params;
}

TEST(InkscapeExtension, IsAnInxThatInkscapesSchemaAccepts) {
  const char* schema = "/usr/share/inkscape/extensions/inkscape.extension.rng";
  if (!std::filesystem::exists(schema)) GTEST_SKIP() << schema << " is not installed";
  const auto files = WriteExtension();
  const std::string validate = "xmllint --noout --relaxng " + std::string(schema) + " " + files->folder +
                               "/quillane.inx 2>&1";
  FILE* pipe = popen(validate.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string said;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) said += buffer;
  const int status = pclose(pipe);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) GTEST_SKIP() << "xmllint is not installed";
  EXPECT_EQ(status, 0) << said;
  // What Inkscape needs to list and run it.
  const pugi::xml_node root = files->inx.child("inkscape-extension");
  EXPECT_STREQ(root.child_value("name"), "Quillane...");
  EXPECT_STREQ(root.child("effect").child("effects-menu").child("submenu").attribute("name").value(), "Generate");
  EXPECT_STRNE(root.child("effect").attribute("needs-live-preview").value(), "false");
  const std::string program = files->folder + "/" + root.child("script").child_value("command");
  EXPECT_EQ(access(program.c_str(), X_OK), 0) << program << " is not executable: Inkscape would not load the effect";
}

TEST(InkscapeExtension, HasTheThreePagesAndEveryValueOnce) {
  const auto files = WriteExtension();
  std::vector<std::string> pages;
  for (const pugi::xpath_node& page : files->inx.select_nodes("//param[@type='notebook']/page"))
    pages.push_back(page.node().attribute("gui-text").value());
  EXPECT_THAT(pages, ::testing::ElementsAre("Headline settings", "Layer factor settings", "Basic row settings"));
  std::set<std::string> names;
  for (const pugi::xml_node& param : ValueParams(files->inx))
    EXPECT_TRUE(names.insert(param.attribute("name").value()).second) << param.attribute("name").value();
  for (const char* name : {"symbols", "gap_x", "layer_gap_x", "row_symbols", "row_setup_angle", "jitter-scale_y",
                           "random-symbols", "layer_ordered", "layers", "break-link", "fill", "preset", "seed"})
    EXPECT_EQ(names.count(name), 1u) << name;
  EXPECT_EQ(names.count("preview"), 0u) << "Inkscape's live preview stands for the dialog's";
  // The per-page values are on their own pages.
  EXPECT_TRUE(files->inx.select_node("//page[@name='row']/param[@name='row_symbols']"));
  EXPECT_TRUE(files->inx.select_node("//page[@name='layer']/param[@name='layer_symbols']"));
  // The preset's first row leaves the values to the pages; the seed starts at 1.
  EXPECT_STREQ(files->inx.select_node("//param[@name='preset']/option").node().child_value(), "(the values below)");
  EXPECT_STREQ(files->inx.select_node("//param[@name='seed']").node().child_value(), "1");
}

TEST(InkscapeExtension, DefaultsPassedBackChangeNothing) {
  // Inkscape passes every value of the window; at their defaults (and the
  // notebook's page) the document is the one the program makes with none.
  const auto files = WriteExtension();
  std::string values;
  for (const pugi::xml_node& param : ValueParams(files->inx)) {
    std::string value = param.child_value();
    if (std::string(param.attribute("type").value()) == "optiongroup")
      value = param.child("option").attribute("value").value();
    values += " --" + std::string(param.attribute("name").value()) + "=" + test::ShellQuoted(value);
  }
  ASSERT_GT(values.size(), 500u);
  const std::string document = Write(test::TestFolder(), "doc.svg", kMillimetres);
  const auto plain = RunQuillane("inkscape " + document);
  const auto all = RunQuillane("inkscape --page=row" + values + " " + document);
  ASSERT_EQ(all.exitCode, 0) << all.err;
  EXPECT_EQ(all.out, plain.out);
}

TEST(InkscapeExtension, EveryRangeIsOneTheDialogTakes) {
  // Inkscape keeps a value within the param's min and max: the dialog must
  // take both ends, on the page the param is on.
  const auto files = WriteExtension();
  const std::string document = Write(test::TestFolder(), "doc.svg", kMillimetres);
  int checked = 0;
  for (const pugi::xml_node& param : ValueParams(files->inx)) {
    if (!param.attribute("min")) continue;
    const std::string name = param.attribute("name").value();
    if (name == "seed") continue;
    for (const char* end : {"min", "max"}) {
      const auto run = RunQuillane("inkscape --" + name + "=" + param.attribute(end).value() + " " + document +
                                   " > /dev/null");
      EXPECT_EQ(run.exitCode, 0) << name << "=" << param.attribute(end).value() << ": " << run.err;
      ++checked;
    }
  }
  EXPECT_GT(checked, 80);
}

TEST(InkscapeExtension, BuildHasTheFilesAndInstallCopiesThem) {
  // make builds build/inkscape/ beside build/bin/.
  const std::filesystem::path built =
      std::filesystem::path(QUILLANE_COMMAND_PATH).parent_path().parent_path() / "inkscape";
  EXPECT_TRUE(std::filesystem::is_regular_file(built / "quillane.inx"));
  EXPECT_EQ(access((built / "quillane-inkscape").c_str(), X_OK), 0);
  const std::string folder = test::TestFolder();
  const auto files = WriteExtension(folder);
  EXPECT_EQ(test::ReadFile((built / "quillane.inx").string()), test::ReadFile(files->folder + "/quillane.inx"));

  // --install: the profile Inkscape is told to use, else the user's configuration folder.
  const std::string document = Write(folder, "doc.svg", kMillimetres);
  const std::string expected = RunQuillane("inkscape --seed=5 --jitter_x=9 " + document).out;
  struct Place {
    std::string environment, folder;
  };
  const Place places[] = {{"INKSCAPE_PROFILE_DIR=" + folder + "/profile", folder + "/profile/extensions"},
                          {"INKSCAPE_PROFILE_DIR= XDG_CONFIG_HOME=" + folder + "/config",
                           folder + "/config/inkscape/extensions"},
                          {"INKSCAPE_PROFILE_DIR= XDG_CONFIG_HOME= HOME=" + folder + "/home",
                           folder + "/home/.config/inkscape/extensions"}};
  for (const Place& place : places) {
    const std::string command = "env " + place.environment + " " + QUILLANE_COMMAND_PATH + " inkscape --install";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string said;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) said += buffer;
    EXPECT_EQ(pclose(pipe), 0) << place.environment;
    EXPECT_NE(said.find(place.folder), std::string::npos) << said;
    EXPECT_EQ(test::ReadFile(place.folder + "/quillane.inx"), test::ReadFile(files->folder + "/quillane.inx"));
    // The installed program runs this very command, as Inkscape runs it.
    const std::string program = place.folder + "/quillane-inkscape";
    FILE* effect = popen((program + " --seed=5 --jitter_x=9 " + document + " 2>&1").c_str(), "r");
    ASSERT_NE(effect, nullptr);
    std::string out;
    while (size_t n = fread(buffer, 1, sizeof buffer, effect)) out.append(buffer, n);
    EXPECT_EQ(pclose(effect), 0);
    EXPECT_EQ(out, expected) << program;
  }
}

}  // namespace
