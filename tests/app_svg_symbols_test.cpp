// The reader of the user's SVG symbol files: sizes in points, names marked
// so that every copy written gets its own, hostile files refused with a
// reason, and every picture written from what it reads well-formed XML.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/symbols/svg_symbols.h"
#include "app/symbols/symbol_ink.h"
#include "sim/document.h"
#include "sim/export_svg.h"
#include "sim/symbol_artwork.h"
#include "tests/support/strict_xml.h"
#include "tests/support/svg_names.h"

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Builds a complete SVG text with the SVG and xlink namespaces declared on the root, then the
// given root attributes and content. An empty rootAttributes still leaves a space before the
// closing ">", which is valid XML.
std::string Svg(const std::string& rootAttributes, const std::string& content) {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )" + rootAttributes +
         ">" + content + "</svg>";
}

// Reads one file as a single symbol. A parse failure fails the current test with the parser's
// reason, but an empty SymbolFile is still returned so the caller's later checks run instead of
// crashing.
app::SymbolFile Read(const std::string& name, const std::string& text) {
  std::string error;
  const auto symbol = app::ParseSymbol(name, text, &error);
  EXPECT_TRUE(symbol) << error;
  return symbol.value_or(app::SymbolFile{});
}

// The artwork with the marks as "P-", in an SVG root that declares what the
// pictures declare, read back.
pugi::xml_node ArtworkTree(pugi::xml_document& xml, const app::SymbolFile& symbol) {
  // The strict check runs before pugixml loads the text, so malformed output is reported even
  // where pugixml would accept it. The returned node lives inside xml, so the caller's document
  // must outlive every node taken from it.
  const std::string text = Svg("", sim::ArtworkText(symbol.artwork, "P-"));
  EXPECT_THAT(test::XmlProblem(text), IsEmpty()) << text;
  EXPECT_TRUE(xml.load_string(text.c_str())) << text;
  return xml.child("svg");
}

// A picture of the symbols: an instance and a break-link copy of each.
std::string PictureOf(const std::vector<app::SymbolFile>& symbols) {
  // Each symbol index s gets two instances at x = 100·s, for example x 200 for the third symbol.
  // The one at y 100 has its link broken into a group and is then disposed. The written picture
  // therefore holds every definition plus a second, unlinked copy of each.
  sim::Document document;
  app::LoadSymbols(document, symbols);
  // s is used as the symbol's index in the document, so this relies on LoadSymbols adding the
  // symbols in the vector's order.
  for (uint32_t s = 0; s < symbols.size(); ++s) {
    uint32_t instance = 0, copy = 0, group = 0;
    EXPECT_EQ(document.NewInstance(s, {100.0f * static_cast<float>(s), 0}, &instance), kNoError);
    EXPECT_EQ(document.NewInstance(s, {100.0f * static_cast<float>(s), 100}, &copy), kNoError);
    // BreakLink reports the new group through its out parameter. Only the instance named by copy
    // is disposed afterwards; the group stays in the picture.
    EXPECT_EQ(document.BreakLink(copy, &group), kNoError);
    EXPECT_EQ(document.Dispose(copy), kNoError);
  }
  std::ostringstream out;
  sim::WriteSvg(document, out);
  return out.str();
}

// ------------------------------------------------------------------ sizes

struct UnitCase {
  // Used as the test's display name, so it must be unique among the cases and a valid identifier.
  const char* name;
  std::string rootAttributes;
  // The y axis points up and the top edge of a sized file sits at 0, so the bottom is negative.
  // For example, a 72 by 36 point drawing has the bounds {0, -36, 72, 0}.
  std::vector<float> bounds;              // left, bottom, right, top, in points
  // Only a (sx), d (sy), e (tx) and f (ty) are checked. b and c must be 0, so the wrapper may
  // scale and move the artwork but never rotate or skew it.
  std::optional<std::vector<double>> scale;  // sx sy tx ty of the wrapper; none: the artwork is as drawn
};
void PrintTo(const UnitCase& c, std::ostream* out) { *out << c.name; }

const UnitCase kUnits[] = {
    {"Inches", R"(width="1in" height="0.5in")", {0, -36, 72, 0}, {{0.75, 0.75, 0, 0}}},
    {"Points", R"(width="72pt" height="36pt")", {0, -36, 72, 0}, {{0.75, 0.75, 0, 0}}},
    {"NumberIsPixels", R"(width="96" height="48")", {0, -36, 72, 0}, {{0.75, 0.75, 0, 0}}},
    {"Pixels", R"(width=" 96px " height="48px")", {0, -36, 72, 0}, {{0.75, 0.75, 0, 0}}},
    {"Picas", R"(width="6pc" height="3pc")", {0, -36, 72, 0}, {{0.75, 0.75, 0, 0}}},
    {"Millimetres", R"(width="25.4mm" height="12.7mm")", {0, -36, 72, 0}, {{0.75, 0.75, 0, 0}}},
    {"Centimetres", R"(width="2.54cm" height="1.27cm")", {0, -36, 72, 0}, {{0.75, 0.75, 0, 0}}},
    {"ViewBoxAloneIsInPoints", R"(viewBox="-5 10 40 30")", {-5, -40, 35, -10}, std::nullopt},
    {"ViewBoxScaledToTheWidthAndHeight", R"(viewBox="0 0 10 5" width="1in" height="0.5in")", {0, -36, 72, 0},
     {{7.2, 7.2, 0, 0}}},
    {"ViewBoxAwayFromTheOrigin", R"(viewBox="10 20 10 5" width="20pt" height="10pt")", {0, -10, 20, 0},
     {{2, 2, -20, -40}}},
    {"HeightFromTheViewBoxProportions", R"(viewBox="0 0 10 5" width="1in")", {0, -36, 72, 0}, {{7.2, 7.2, 0, 0}}},
    {"WidthFromTheViewBoxProportions", R"(viewBox="0 0 10 5" height="10mm" width="100%")",
     {0, static_cast<float>(-720 / 25.4), static_cast<float>(1440 / 25.4), 0},
     {{144 / 25.4, 144 / 25.4, 0, 0}}},
    // Numbers as SVG writes them: a point first or last, exponents.
    {"NumbersWithAPointFirstOrLast", R"(width=".5in" height="36.pt")", {0, -36, 36, 0}, {{0.75, 0.75, 0, 0}}},
    {"NumbersWithExponents", R"(viewBox="0,0,1e1,5E0" width="7.2e1pt")", {0, -36, 72, 0}, {{7.2, 7.2, 0, 0}}},
    // Proportions kept, the viewBox centred in the width and height.
    {"AspectMeetCentres", R"(viewBox="0 0 10 10" width="40pt" height="20pt")", {0, -20, 40, 0}, {{2, 2, 10, 0}}},
    {"AspectNoneStretches", R"(viewBox="0 0 10 10" width="40pt" height="20pt" preserveAspectRatio="none")",
     {0, -20, 40, 0}, {{4, 2, 0, 0}}},
    {"AspectMaxSlice", R"(viewBox="0 0 10 10" width="40pt" height="20pt" preserveAspectRatio="xMaxYMax slice")",
     {0, -20, 40, 0}, {{4, 4, 0, -20}}},
};

class SymbolUnits : public ::testing::TestWithParam<UnitCase> {};

TEST_P(SymbolUnits, SizeIsInPointsAndTheArtworkScaledToIt) {
  const UnitCase& c = GetParam();
  const app::SymbolFile symbol = Read("shape", Svg(c.rootAttributes, R"(<rect width="4" height="4"/>)"));
  // FLOAT_EQ allows a few units in the last place, so an edge computed in double and stored as
  // float still matches the table.
  const std::vector<float> bounds = {symbol.bounds.left, symbol.bounds.bottom, symbol.bounds.right,
                                     symbol.bounds.top};
  ASSERT_EQ(bounds.size(), c.bounds.size());
  for (size_t i = 0; i < bounds.size(); ++i) EXPECT_FLOAT_EQ(bounds[i], c.bounds[i]) << "edge " << i;

  pugi::xml_document xml;
  const pugi::xml_node first = ArtworkTree(xml, symbol).first_child();
  // A file sized only by its viewBox in points needs no wrapper, so the rect must come first.
  if (!c.scale) {
    EXPECT_STREQ(first.name(), "rect") << symbol.artwork;
    return;
  }
  ASSERT_STREQ(first.name(), "g") << symbol.artwork;
  EXPECT_STREQ(first.first_child().name(), "rect");
  double a, b, cc, d, e, f;
  char close = 0;
  // Skips the seven characters of "matrix(". The six numbers must be separated by whitespace,
  // because stream extraction stops at a comma and fails the assertion below.
  std::istringstream matrix(std::string(first.attribute("transform").value()).substr(7));  // after "matrix("
  ASSERT_TRUE(matrix >> a >> b >> cc >> d >> e >> f >> close) << first.attribute("transform").value();
  // Reading the closing parenthesis into close shows that exactly six numbers stood before it.
  EXPECT_EQ(close, ')');
  EXPECT_EQ(b, 0);
  EXPECT_EQ(cc, 0);
  const std::vector<double>& want = *c.scale;
  EXPECT_NEAR(a, want[0], 1e-12);
  EXPECT_NEAR(d, want[1], 1e-12);
  EXPECT_NEAR(e, want[2], 1e-12);
  EXPECT_NEAR(f, want[3], 1e-12);
}

// The generator turns each case's name field into the test's name suffix.
INSTANTIATE_TEST_SUITE_P(Table, SymbolUnits, ::testing::ValuesIn(kUnits),
                         [](const ::testing::TestParamInfo<UnitCase>& tested) { return tested.param.name; });

// ------------------------------------------------------------------ names

TEST(SymbolNames, DefinitionsReferencesAndClassesAreMarked) {
  // One file covers every place a name can appear: id and xml:id, xlink:href and href, url(#...)
  // in attributes, in style and with quotes and spaces, and class lists with extra whitespace. It
  // also covers external links and text and data attributes that only look like references.
  const app::SymbolFile symbol = Read(
      "marked", Svg(R"~(viewBox="0 0 10 10" class="root-class" fill="url(#g)")~",
                    R"~(<defs><linearGradient id="g" xlink:href="#base"/><clipPath xml:id="c"/></defs>)~"
                    R"~(<rect id="r" class=" a  b " style="fill:url(#g);stroke:#fff" mask="url( '#m' )" width="1"/>)~"
                    R"~(<use href="#r"/><use xlink:href="other.svg#r"/><a href="https://example.org/#top"/>)~"
                    R"~(<text data-note="#r">#r .a url(#g)</text>)~"));
  pugi::xml_document xml;
  const pugi::xml_node root = ArtworkTree(xml, symbol);
  // What the root's content inherits is marked too.
  const pugi::xml_node carried = root.child("g");
  EXPECT_STREQ(carried.attribute("class").value(), "P-root-class");
  EXPECT_STREQ(carried.attribute("fill").value(), "url(#P-g)");
  // An XPath path starting with "//" searches from the document root, not below the context node.
  // This is enough here because the loaded document holds only this one artwork.
  EXPECT_STREQ(carried.select_node("//linearGradient").node().attribute("id").value(), "P-g");
  EXPECT_STREQ(carried.select_node("//linearGradient").node().attribute("xlink:href").value(), "#P-base");
  EXPECT_STREQ(carried.select_node("//clipPath").node().attribute("xml:id").value(), "P-c");
  const pugi::xml_node rect = carried.select_node("//rect").node();
  EXPECT_STREQ(rect.attribute("id").value(), "P-r");
  // The class list " a  b " is split on whitespace and each name gets the mark, so the result
  // comes out single-spaced with no leading or trailing space.
  EXPECT_STREQ(rect.attribute("class").value(), "P-a P-b");
  EXPECT_STREQ(rect.attribute("style").value(), "fill:url(#P-g);stroke:#fff");
  // Inside url(), the spaces and quotes around the reference are kept as written, and only the
  // name after "#" gets the mark.
  EXPECT_STREQ(rect.attribute("mask").value(), "url( '#P-m' )");
  std::vector<std::string> links;
  // The links are gathered in document order. A node with href reports that attribute, and
  // otherwise its xlink:href is read.
  for (const auto& found : carried.select_nodes("//use | //a"))
    links.push_back(found.node().attribute("href") ? found.node().attribute("href").value()
                                                   : found.node().attribute("xlink:href").value());
  // Links to other files and pages are not names of this one.
  EXPECT_EQ(links, (std::vector<std::string>{"#P-r", "other.svg#r", "https://example.org/#top"}));
  // Text and other data are not names.
  EXPECT_STREQ(carried.select_node("//text").node().attribute("data-note").value(), "#r");
  EXPECT_STREQ(carried.select_node("//text").node().text().get(), "#r .a url(#g)");
}

// The name is the test's display name, the sheet is the style text placed in the file, and marked
// is the exact text expected back from the written style element.
struct CssCase {
  const char* name;
  std::string sheet;
  std::string marked;
};
void PrintTo(const CssCase& c, std::ostream* out) { *out << c.name; }

// S: the scope every selector of a sheet gets, the class of the group
// around the symbol's content.
#define S ".P-quillane-symbol "
// Each selector of a comma list gets the scope in front, while commas inside attribute strings and
// :is() do not start a new selector. Leading whitespace stays before the scope. The sheet is left
// unchanged inside comments, strings and @keyframes steps. It is also unchanged inside @font-face
// and @import, which have no selectors. url( is matched without regard to case, but not when it is
// the end of a longer name such as myurl(.
const CssCase kSheets[] = {
    {"ClassAndUrl", ".cls-1{fill:url(#g)}", S ".P-cls-1{fill:url(#P-g)}"},
    {"Selectors", "#a .b > rect:not(.c), .d.e{stroke:#fff;fill:#a0b}",
     S "#P-a .P-b > rect:not(.P-c), " S ".P-d.P-e{stroke:#fff;fill:#a0b}"},
    {"TypeSelectorsStayInTheSymbol", "\n  rect,svg circle ,\n*[x=\"1,2\"]:is(a, b){fill:red}",
     "\n  " S "rect," S "svg circle ,\n" S "*[x=\"1,2\"]:is(a, b){fill:red}"},
    {"MediaBlock", "@media (min-width: 10.5px) { .a { fill: url('#g') } }",
     "@media (min-width: 10.5px) { " S ".P-a { fill: url('#P-g') } }"},
    {"CommentsAndStrings", "/* .x #y */ [href=\"#a.b\"] .c{content:\".d url(#e)\"}",
     "/* .x #y */ " S "[href=\"#a.b\"] .P-c{content:\".d url(#e)\"}"},
    {"FontFaceSource", "@font-face{font-family:f;src:url(\"#font\")}", "@font-face{font-family:f;src:url(\"#P-font\")}"},
    {"Keyframes", "@keyframes spin{from{opacity:0}50.5%{opacity:1}} .a{}",
     "@keyframes spin{from{opacity:0}50.5%{opacity:1}} " S ".P-a{}"},
    {"ImportThenRule", "@import url(more.css); .a{fill:URL( #g )}", "@import url(more.css); " S ".P-a{fill:URL( #P-g )}"},
    {"NotAUrl", ".a{background:myurl(#g)}", S ".P-a{background:myurl(#g)}"},
};
#undef S

class StyleSheetNames : public ::testing::TestWithParam<CssCase> {};

TEST_P(StyleSheetNames, SelectorsAreScopedAndClassIdAndUrlNamesMarked) {
  // The first form keeps the sheet raw in CDATA. The second writes each ">" as &gt;, so the sheet
  // must be decoded before its selectors are found. Both must give the same marked text.
  const CssCase& c = GetParam();
  // A sheet in text and one in a CDATA section read the same.
  for (const std::string& content : {"<style>" + std::string("<![CDATA[") + c.sheet + "]]></style>",
                                     "<style>" + std::regex_replace(c.sheet, std::regex(">"), "&gt;") + "</style>"}) {
    const app::SymbolFile symbol = Read("styled", Svg(R"(viewBox="0 0 1 1")", content));
    pugi::xml_document xml;
    // The scope is the class of the group around the content.
    const pugi::xml_node scope = ArtworkTree(xml, symbol).child("g");
    EXPECT_STREQ(scope.attribute("class").value(), "P-quillane-symbol");
    // The expected text holds a raw ">", so this compares the decoded text that pugixml reads
    // back, not the escaped form in the written artwork.
    EXPECT_EQ(std::string(scope.child("style").text().get()), c.marked) << content;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, StyleSheetNames, ::testing::ValuesIn(kSheets),
                         [](const ::testing::TestParamInfo<CssCase>& tested) { return tested.param.name; });

// A file exported from a drawing program: the same id and class names in every one.
std::string PaintedFile(const std::string& colour) {
  // The id g, the id r and the class cls-1 are the same for every colour, so two such files clash
  // unless each copy's names are marked apart.
  return Svg(R"(viewBox="0 0 20 20")",
             "<defs><style>.cls-1{fill:url(#g)}</style><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"" +
                 colour + "\"/><stop offset=\"1\" stop-color=\"" + colour +
                 "\"/></linearGradient></defs><rect id=\"r\" class=\"cls-1\" width=\"10\" height=\"20\"/>"
                 "<use xlink:href=\"#r\" x=\"10\"/>");
}

TEST(SymbolNames, FilesWithTheSameNamesKeepTheirOwnPaintInEveryCopy) {
  // The red and blue files are loaded into one picture, which holds two definitions and two
  // unlinked copies, all with the same names before marking.
  const std::string svg = PictureOf({Read("red", PaintedFile("#f00")), Read("blue", PaintedFile("#00f"))});
  ASSERT_THAT(test::XmlProblem(svg), IsEmpty()) << svg;
  EXPECT_THAT(test::NameProblems(svg), IsEmpty()) << svg;

  // Each symbol and copy: the gradient its rectangle's class paints with,
  // by way of its own style sheet.
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string(svg.c_str()));
  std::vector<std::string> colours;
  // Each rect's colour is traced through four steps: the rect's name scope, the first style in
  // that scope, the fill rule of the rect's class, and finally the gradient that rule names and
  // its first stop.
  for (const auto& found : xml.select_nodes("//rect")) {
    const pugi::xml_node rect = found.node();
    const pugi::xml_node scope = test::NameScopeOf(rect);
    const std::string sheet = scope.select_node(".//style").node().text().get();
    // The rect's marked class is put into the pattern as it stands. The pattern captures the
    // gradient name after url(#, made of word characters and hyphens.
    const std::regex rule("\\." + std::string(rect.attribute("class").value()) + R"(\{fill:url\(#([\w-]+)\)\})");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(sheet, match, rule)) << sheet;
    const std::string gradient = match[1];
    const pugi::xml_node stop =
        xml.select_node(("//linearGradient[@id='" + gradient + "']/stop").c_str()).node();
    colours.push_back(stop.attribute("stop-color").value());
  }
  // The definitions, then the copies in paint order.
  EXPECT_EQ(colours, (std::vector<std::string>{"#f00", "#00f", "#f00", "#00f"}));
}

// ---------------------------------------------------------- hostile files

std::string Laughs(int levels, int fanOut) {
  // Each entity l1 to l<levels> holds fanOut references to the level below it, starting from l0 =
  // "ha". Laughs(10, 10) would expand to 10^10 copies of "ha", which is 2·10^10 bytes, from a file
  // of a few hundred bytes.
  std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n<!ENTITY l0 \"ha\">\n";
  for (int level = 1; level <= levels; ++level) {
    text += "<!ENTITY l" + std::to_string(level) + " \"";
    for (int i = 0; i < fanOut; ++i) text += "&l" + std::to_string(level - 1) + ";";
    text += "\">\n";
  }
  return text + "]>\n" + Svg(R"(viewBox="0 0 1 1")", "<text>&l" + std::to_string(levels) + ";</text>");
}

// One large entity used many times: in one text, or in many attributes.
std::string Quadratic(bool inAttributes) {
  // A 200000-byte entity used 50000 times expands to 10^10 bytes. The uses sit either in one text
  // node or in 50000 attributes, so a limit on expansion per node or per attribute is not enough.
  std::string text = "<!DOCTYPE svg [<!ENTITY big \"" + std::string(200000, 'x') + "\">]>\n";
  std::string uses;
  for (int i = 0; i < 50000; ++i) uses += inAttributes ? "<g data-a=\"&big;\"/>" : "&big;";
  return text + Svg(R"(viewBox="0 0 1 1")", inAttributes ? uses : "<text>" + uses + "</text>");
}

// The name is the test's display name.
struct HostileCase {
  const char* name;
  std::string svg;
  // A non-empty reason must appear as a substring of the parser's error message.
  std::string reason;  // empty: read, and written as well-formed XML
};
void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

const std::string kBox = R"(viewBox="0 0 10 10")";

// The Latin-1 case is read because its encoding is declared. The same \xE9 byte without a
// declaration, or a lone \xC3 lead byte, must be refused as not UTF-8. Control characters are not
// allowed in XML 1.0, whether written directly or as &#1;. With an external DTD named, an
// undefined entity's error names the entity itself.
const HostileCase kHostile[] = {
    {"CommentAfterTheRoot", Svg(kBox, "<rect/>") + "<!-- a note </svg> -->\n<?editor done?>", ""},
    {"MarkupInCommentsTextAndCdata",
     Svg(kBox, "<!-- <g> & --><text>a &lt; b &amp;&amp; ]]&gt;</text><text><![CDATA[<b> & </svg>]]></text>"), ""},
    {"ProcessingInstructionInside", Svg(kBox, "<?editor keep=\"1\"?><rect/>"), ""},
    {"CarriageReturnsAndTabsInValues", Svg(kBox, "<text data-a=\"a&#13;&#10;&#9;b\">x&#13;y</text>"), ""},
    {"NamespacesOfTheContent",
     Svg(kBox + R"( xmlns:ed="urn:ed")",
         R"(<g xmlns:other="urn:other" ed:label="a"><other:thing other:a="1"/><metadata xmlns="urn:meta"><x/></metadata></g>)"),
     ""},
    {"NoNamespaceAtAll", R"(<svg viewBox="0 0 10 10"><rect width="1" height="1"/></svg>)", ""},
    {"Latin1Declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + Svg(kBox, "<text>caf\xE9</text>"), ""},
    {"InvalidUtf8", Svg(kBox, "<text>caf\xE9 \xFF</text>"), "not UTF-8"},
    {"InvalidUtf8InAnAttribute", Svg(kBox, "<rect id=\"\xC3\"/>"), "not UTF-8"},
    {"ControlCharacterReference", Svg(kBox, "<text>&#1;</text>"), "not well-formed XML"},
    {"ControlCharacter", Svg(kBox, "<text>\x01</text>"), "not well-formed XML"},
    {"UndeclaredPrefix", Svg(kBox, "<ed:thing/>"), "not well-formed XML"},
    {"UndefinedEntity", Svg(kBox, "<text>&nbsp;</text>"), "not well-formed XML"},
    {"UndefinedEntityWithAnOutsideDtd",
     "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">" +
         Svg(kBox, "<text>&nbsp;</text>"),
     "entity &nbsp;"},
    {"ExternalEntity", "<!DOCTYPE svg [<!ENTITY secret SYSTEM \"file:///etc/hostname\">]>" + Svg(kBox, "<text>&secret;</text>"),
     "external entity"},
    {"ExternalParameterEntity", "<!DOCTYPE svg [<!ENTITY % outside SYSTEM \"file:///etc/hostname\"> %outside;]>" + Svg(kBox, ""),
     "external entity"},
    {"BillionLaughs", Laughs(10, 10), "entities expand beyond the limit"},
    {"EntityThatRefersToItself",
     "<!DOCTYPE svg [<!ENTITY a \"ha&b;\"><!ENTITY b \"&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">"
     "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;\">]>"
     "<svg xmlns=\"http://www.w3.org/2000/svg\" data-x=\"&e;&e;&e;&e;\" viewBox=\"0 0 1 1\"><text>&e;</text></svg>",
     "refers to itself"},
    {"QuadraticBlowup", Quadratic(false), "entities expand beyond the limit"},
    {"QuadraticBlowupInAttributes", Quadratic(true), "entities expand beyond the limit"},
    {"ViewBoxBeyondSinglePrecision", Svg(R"(viewBox="0 0 1e39 10")", ""), "does not fit in single precision"},
    {"ViewBoxEdgeBeyondSinglePrecision", Svg(R"(viewBox="3e38 0 1e38 10")", ""), "does not fit in single precision"},
    {"ViewBoxCentreBeyondSinglePrecision", Svg(R"(viewBox="3e38 0 1e37 10")", ""), "does not fit in single precision"},
    {"ViewBoxBeyondDoublePrecision", Svg(R"(viewBox="0 0 1e400 10")", ""), "viewBox"},
    {"WidthBeyondSinglePrecision", Svg(R"(width="1e38in" height="1in")", ""), "does not fit in single precision"},
    {"ScaleBeyondSinglePrecision", Svg(R"(viewBox="0 0 1e-40 1e-40" width="1e3in" height="1e3in")", ""),
     "does not fit in single precision"},
    {"ZeroWidthWithAViewBox", Svg(R"(viewBox="0 0 1 1" width="0")", ""), "not above 0"},
};

class HostileSymbolFile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileSymbolFile, IsRefusedWithAReasonOrWrittenAsWellFormedXml) {
  const HostileCase& c = GetParam();
  std::string error;
  // The local error is reused by both branches, so the message checked is the one from this call.
  const auto symbol = app::ParseSymbol("hostile", c.svg, &error);
  if (!c.reason.empty()) {
    // The streamed artwork is evaluated only when the expectation fails, which is exactly when
    // symbol holds a value, so the dereference never touches an empty optional.
    EXPECT_FALSE(symbol) << symbol->artwork;
    EXPECT_THAT(error, HasSubstr(c.reason));
    return;
  }
  ASSERT_TRUE(symbol) << error;
  // The external entity cases name a file whose path contains "hostname". None of that text may
  // reach the artwork.
  EXPECT_EQ(symbol->artwork.find("hostname"), std::string::npos);
  // Putting the same symbol in twice makes every name appear in four copies, which checks that
  // each copy gets its own marking.
  const std::string svg = PictureOf({*symbol, *symbol});
  EXPECT_THAT(test::XmlProblem(svg), IsEmpty()) << svg;
  EXPECT_THAT(test::NameProblems(svg), IsEmpty()) << svg;
  // A number that overflowed would be written as "inf", so the absence of that substring shows
  // every number written is finite.
  EXPECT_EQ(svg.find("inf"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Table, HostileSymbolFile, ::testing::ValuesIn(kHostile),
                         [](const ::testing::TestParamInfo<HostileCase>& tested) { return tested.param.name; });

// ------------------------------------------------------------ active content

struct ActiveCase {
  // The name is the test's display name.
  const char* name;
  std::string svg;
  // Entries appear in the order found. An element is listed by its local name as written, with the
  // prefix dropped and the case kept. Repeats are listed once, as the case with two scripts shows.
  std::vector<std::string> removed;  // what the warning lists
  // This substring must still be in the artwork, which shows that only the active part was taken
  // out.
  std::string kept;                  // a part of the artwork that stays
};
void PrintTo(const ActiveCase& c, std::ostream* out) { *out << c.name; }

// Scripts are caught in any namespace and in any case. Event attributes are matched without regard
// to case. A javascript: URL is caught despite leading spaces, a tab and mixed case, and only the
// attribute holding it goes, which leaves "<a>" bare. An animation's "to" value counts too, while
// its attributeName is kept.
const ActiveCase kActive[] = {
    {"Script", Svg(kBox, "<rect id=\"a\"/><script>alert(1)</script>"), {"<script>"}, "<rect"},
    {"XhtmlScript", Svg(kBox, "<h:script xmlns:h=\"http://www.w3.org/1999/xhtml\">alert(1)</h:script><rect/>"),
     {"<script>"}, "<rect"},
    {"UpperCaseScript", Svg(kBox, "<SCRIPT xmlns=\"urn:x\">alert(1)</SCRIPT><rect/>"), {"<SCRIPT>"}, "<rect"},
    {"ForeignObject",
     Svg(kBox, "<foreignObject><div xmlns=\"http://www.w3.org/1999/xhtml\"><img src=\"x\" onerror=\"alert(1)\"/></div>"
               "</foreignObject><circle r=\"1\"/>"),
     {"<foreignObject>"}, "<circle"},
    {"EventAttributes", Svg(kBox, "<rect onclick=\"alert(1)\" ONMOUSEOVER=\"alert(2)\" width=\"1\"/>"),
     {"onclick", "ONMOUSEOVER"}, "width=\"1\""},
    {"EventAttributeOfTheRoot", Svg(kBox + R"x( onload="alert(1)" fill="red")x", "<rect/>"), {"onload"}, "fill=\"red\""},
    {"JavascriptHref", Svg(kBox, "<a href=\" Java&#9;Script:alert(1)\"><rect/></a><a xlink:href=\"#x\"><rect/></a>"),
     {"javascript: URL in href"}, "<a>"},
    {"JavascriptInAnAnimation",
     Svg(kBox, "<a><set attributeName=\"href\" to=\"javascript:alert(1)\"/><rect/></a>"),
     {"javascript: URL in to"}, "attributeName=\"href\""},
    {"ScriptInsideAGroupAndTwice",
     Svg(kBox, "<g><script>a()</script><g><script>b()</script></g></g>"), {"<script>"}, "<g><g></g></g>"},
    {"NothingActive", Svg(kBox, "<rect width=\"1\" opacity=\"0.5\"/><a href=\"https://example.com/\"><rect/></a>"), {},
     "opacity"},
};

class ActiveSymbolContent : public ::testing::TestWithParam<ActiveCase> {};

TEST_P(ActiveSymbolContent, IsRemovedAndNamedInTheWarning) {
  const ActiveCase& c = GetParam();
  // The artwork is read with the removal already applied, and the list of removed parts comes back
  // in the removed field.
  const app::SymbolFile symbol = Read("active", c.svg);
  EXPECT_EQ(symbol.removed, c.removed);
  EXPECT_THAT(symbol.artwork, HasSubstr(c.kept));
  // The artwork is lowercased so that the checks below catch any remaining active part whatever
  // its case. " on" matches any attribute whose name begins with "on".
  std::string lower = symbol.artwork;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (const char* active : {"script", "alert", "foreignobject", " on"})
    EXPECT_EQ(lower.find(active), std::string::npos) << active << " in " << symbol.artwork;
  // With nothing removed, the warning is the empty string. Otherwise it names the first removed
  // entry after a fixed lead-in.
  const std::string warning = app::RemovedWarning(symbol);
  if (c.removed.empty()) {
    EXPECT_EQ(warning, "");
  } else {
    EXPECT_THAT(warning, HasSubstr("removed what could run in a browser: " + c.removed.front()));
  }
  // The cleaned artwork must still make a well-formed picture.
  EXPECT_THAT(test::XmlProblem(PictureOf({symbol})), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, ActiveSymbolContent, ::testing::ValuesIn(kActive),
                         [](const ::testing::TestParamInfo<ActiveCase>& tested) { return tested.param.name; });

// This file declares namespaces, a style and an element as internal entities. All of them must be
// expanded in the artwork, including the element entity, which becomes a real circle.
TEST(SymbolEntities, InternalEntitiesAreExpanded) {
  // The way stock icons are exported: namespaces and styles as entities.
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\" [\n"
      "  <!ENTITY ns_svg \"http://www.w3.org/2000/svg\">\n"
      "  <!ENTITY ns_xlink \"http://www.w3.org/1999/xlink\">\n"
      "  <!ENTITY st0 \"fill:#2a7;\">\n"
      "  <!ENTITY mark \"<circle r='1'/>\">\n"
      "]>\n"
      "<svg xmlns=\"&ns_svg;\" xmlns:xlink=\"&ns_xlink;\" viewBox=\"0 0 10 10\">"
      "<rect style=\"&st0;\" width=\"10\" height=\"10\"/><text>A &amp; &st0;</text>&mark;</svg>\n";
  const app::SymbolFile symbol = Read("icon", text);
  pugi::xml_document xml;
  // The file's root has only a viewBox and namespaces, so there is no wrapper group and rect, text
  // and circle are direct children of the svg.
  const pugi::xml_node root = ArtworkTree(xml, symbol);
  EXPECT_STREQ(root.child("rect").attribute("style").value(), "fill:#2a7;");
  // &amp; is decoded to a plain "&" in the text that is read back, and &st0; in text is expanded
  // like any other reference.
  EXPECT_STREQ(root.child("text").text().get(), "A & fill:#2a7;");
  EXPECT_TRUE(root.child("circle")) << symbol.artwork;
  EXPECT_EQ(symbol.artwork.find("&st0;"), std::string::npos) << symbol.artwork;
}

}  // namespace

// ---------------------------------------------------------- symbol libraries

namespace library {

// Three symbols as a drawing program keeps them: two in <defs>, one at the
// root, each with a shape of the same id; one named by its <title>, one
// painted by a gradient of the file's <defs>, one drawing a shape kept
// elsewhere in the file. The root's fill reaches them all.
const std::string kFile = Svg(
    R"(width="300" height="100" viewBox="0 0 300 100" fill="#888")",
    R"(<defs><linearGradient id="sky"><stop offset="0" stop-color="#0af"/><stop offset="1" stop-color="#fff"/>)"
    R"(</linearGradient><rect id="stripe" width="60" height="10"/>)"
    R"(<symbol id="box"><title> Square
    box </title><desc>forty by forty</desc><rect id="shape" x="10" y="10" width="40" height="40"/></symbol>)"
    R"svg(<symbol id="sun" viewBox="0 0 20 20"><circle id="shape" cx="10" cy="10" r="10" fill="url(#sky)"/></symbol>)svg"
    R"(</defs><symbol id="bar"><use id="shape" xlink:href="#stripe" x="5" y="5"/></symbol>)"
    R"(<use xlink:href="#box"/><use xlink:href="#sun" x="100"/>)");

// An empty id asks for every symbol of the file. Like ::Read, this fails the test on an error but
// still returns an empty vector.
std::vector<app::SymbolFile> Read(const std::string& text, const std::string& id = "") {
  std::string error;
  auto symbols = app::ParseSymbols("sheet", text, id, &error);
  EXPECT_TRUE(symbols) << error;
  return symbols.value_or(std::vector<app::SymbolFile>{});
}

// Gives the four edges in the same left, bottom, right, top order the expected tables use.
std::vector<float> Bounds(const app::SymbolFile& symbol) {
  return {symbol.bounds.left, symbol.bounds.bottom, symbol.bounds.right, symbol.bounds.top};
}

}  // namespace library

// The file's three symbols share the id "shape". Box sits in defs, has no viewBox and carries a
// title broken across lines. Sun sits in defs with a 20 by 20 viewBox and a fill from the file's
// gradient. Bar sits at the root and uses a rect kept elsewhere. The root's fill of #888 reaches
// all three.
TEST(SymbolLibrary, EachSymbolIsASymbolInDocumentOrderNamedByItsTitleOrId) {
  if (!app::kCanReadSvg) GTEST_SKIP() << "this build reads no SVG files";
  const auto symbols = library::Read(library::kFile);
  ASSERT_EQ(symbols.size(), 3u);
  // The title's surrounding whitespace and inner line break collapse to a single space.
  EXPECT_EQ(symbols[0].name, "Square box");
  EXPECT_EQ(symbols[1].name, "sun");
  EXPECT_EQ(symbols[2].name, "bar");
  // The title and description became the name: they are not drawn.
  EXPECT_EQ(symbols[0].artwork.find("forty"), std::string::npos) << symbols[0].artwork;

  // A viewBox is the symbol's box, in the file's units (px: 0.75 pt).
  EXPECT_EQ(library::Bounds(symbols[1]), (std::vector<float>{0, -15, 15, 0}));
  // Without one, its box is its ink; sized so, the others are as drawn.
  if (!app::symbol_ink::kCanMeasure) GTEST_SKIP() << "this build measures no ink";
  // Box's ink is the 40 px square at 10,10, which is 30 pt, and its box starts at 0. Bar's ink is
  // the 60 by 10 px stripe, which is 45 by 7.5 pt. The 0.01 tolerance allows for measured ink.
  const std::vector<float> box = library::Bounds(symbols[0]), bar = library::Bounds(symbols[2]);
  const std::vector<float> wantBox = {0, -30, 30, 0}, wantBar = {0, -7.5, 45, 0};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(box[i], wantBox[i], 0.01) << "box edge " << i;
    EXPECT_NEAR(bar[i], wantBar[i], 0.01) << "bar edge " << i;
  }
}

// Every symbol keeps to its own names in every copy, and what it refers to
// outside itself comes along so that it still draws: the sun's gradient,
// the bar's stripe.
TEST(SymbolLibrary, SymbolsKeepApartAndTakeWhatTheyReferToAlong) {
  // The symbols go into one picture as three definitions and three copies. Their shared id "shape"
  // must not clash there.
  if (!app::kCanReadSvg) GTEST_SKIP() << "this build reads no SVG files";
  const auto symbols = library::Read(library::kFile);
  ASSERT_EQ(symbols.size(), 3u);
  const std::string svg = PictureOf(symbols);
  ASSERT_THAT(test::XmlProblem(svg), IsEmpty()) << svg;
  EXPECT_THAT(test::NameProblems(svg), IsEmpty()) << svg;

  pugi::xml_document sun;
  const pugi::xml_node sunRoot = ArtworkTree(sun, symbols[1]);
  const pugi::xml_node circle = sunRoot.select_node("//circle").node();
  ASSERT_TRUE(circle) << symbols[1].artwork;
  // The gradient sky lives outside the sun symbol in the file's defs. It is carried into the sun's
  // artwork and marked along with the url that names it.
  EXPECT_STREQ(circle.attribute("fill").value(), "url(#P-sky)");
  EXPECT_TRUE(sunRoot.select_node("//linearGradient[@id='P-sky']/stop[@stop-color='#0af']")) << symbols[1].artwork;
  // The root's fill is inherited by every symbol.
  EXPECT_TRUE(sunRoot.select_node("//g[@fill='#888']")) << symbols[1].artwork;

  pugi::xml_document bar;
  const pugi::xml_node barRoot = ArtworkTree(bar, symbols[2]);
  // The stripe rect, found only by bar's use, is carried along under its marked id.
  const pugi::xml_node use = barRoot.select_node("//use").node();
  ASSERT_TRUE(use) << symbols[2].artwork;
  EXPECT_STREQ(use.attribute("xlink:href").value(), "#P-stripe");
  EXPECT_TRUE(barRoot.select_node("//rect[@id='P-stripe']")) << symbols[2].artwork;
  // Nothing it does not refer to: the box's symbol and the sun's gradient stay out.
  EXPECT_FALSE(barRoot.select_node("//linearGradient")) << symbols[2].artwork;
  EXPECT_FALSE(barRoot.select_node("//symbol")) << symbols[2].artwork;
}

TEST(SymbolLibrary, AnIdTakesOneSymbol) {
  if (!app::kCanReadSvg) GTEST_SKIP() << "this build reads no SVG files";
  // Asking for one id must give the same artwork and bounds as the same symbol read with all the
  // others.
  const auto one = library::Read(library::kFile, "sun");
  const auto all = library::Read(library::kFile);
  ASSERT_EQ(one.size(), 1u);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(one[0].name, "sun");
  EXPECT_EQ(one[0].artwork, all[1].artwork);
  EXPECT_EQ(library::Bounds(one[0]), library::Bounds(all[1]));
}

// The name is the test's display name, and error is the exact message expected.
struct MissingIdCase {
  const char* name;
  std::string text;
  const char* id;
  const char* error;
};
void PrintTo(const MissingIdCase& c, std::ostream* out) { *out << c.name; }

// Builds count symbols with the ids s1 to s<count>, all in one defs, each with its own 4 by 4
// viewBox.
std::string ManySymbols(int count) {
  std::string symbols;
  for (int i = 1; i <= count; ++i)
    symbols += "<symbol id=\"s" + std::to_string(i) + "\" viewBox=\"0 0 4 4\"><rect width=\"4\" height=\"4\"/></symbol>";
  return Svg(R"(viewBox="0 0 4 4")", "<defs>" + symbols + "</defs>");
}

// Ids are listed in document order. Past five, the list stops with "..." and gives the total:
// eight symbols list s1 to s5 and then "(8 in all)". A title is not an id. A file with no symbol
// elements gets its own message, which calls it one drawing.
const MissingIdCase kMissingIds[] = {
    {"ListsTheIdsThereAre", library::kFile, "moon",
     "it has no symbol with the id \"moon\"; its symbols are box, sun, bar"},
    {"ListsAFewOfMany", ManySymbols(8), "s9",
     "it has no symbol with the id \"s9\"; its symbols are s1, s2, s3, s4, s5, ... (8 in all)"},
    {"TheTitleIsNoId", library::kFile, "Square box",
     "it has no symbol with the id \"Square box\"; its symbols are box, sun, bar"},
    {"OneDrawingHasNone", Svg(R"(viewBox="0 0 4 4")", R"(<rect id="r" width="4" height="4"/>)"), "r",
     "it holds no <symbol> to take \"r\" from: it is one drawing"},
};

class SymbolLibraryMissingId : public ::testing::TestWithParam<MissingIdCase> {};

TEST_P(SymbolLibraryMissingId, SaysWhichIdsThereAre) {
  if (!app::kCanReadSvg) GTEST_SKIP() << "this build reads no SVG files";
  const MissingIdCase& c = GetParam();
  std::string error;
  EXPECT_FALSE(app::ParseSymbols("sheet", c.text, c.id, &error));
  EXPECT_EQ(error, c.error);
}

INSTANTIATE_TEST_SUITE_P(Table, SymbolLibraryMissingId, ::testing::ValuesIn(kMissingIds),
                         [](const ::testing::TestParamInfo<MissingIdCase>& tested) { return tested.param.name; });

// A library cannot make more of itself than a reader can hold: too many
// symbols, or symbols that each take along one large drawing of the file,
// are refused with the reason.
TEST(SymbolLibrary, ALibraryThatWouldGrowWithoutEndIsRefused) {
  if (!app::kCanReadSvg) GTEST_SKIP() << "this build reads no SVG files";
  std::string error;
  // 10001 symbols are one more than the limit of 10000 for reading a whole library.
  EXPECT_FALSE(app::ParseSymbols("many", ManySymbols(10001), "", &error));
  EXPECT_EQ(error, "it holds 10001 symbols, more than the 10000 a library may give (FILE.svg#ID takes one of them)");
  // One of them is still there for the taking.
  const auto one = library::Read(ManySymbols(10001), "s10001");
  ASSERT_EQ(one.size(), 1u);

  // 300 symbols that each use one path of 1 MiB: 300 MiB drawn alone.
  std::string symbols;
  // Each of the 300 symbols uses the same path, so reading all of them takes the path along 300
  // times.
  for (int i = 0; i < 300; ++i)
    symbols += "<symbol id=\"u" + std::to_string(i) + "\" viewBox=\"0 0 4 4\"><use xlink:href=\"#big\"/></symbol>";
  std::string path = "<path id=\"big\" d=\"M0 0";
  while (path.size() < (1u << 20)) path += " L1 1 L2 2 L3 3";
  path += "\"/>";
  EXPECT_FALSE(app::ParseSymbols("amplified", Svg(R"(viewBox="0 0 4 4")", "<defs>" + path + symbols + "</defs>"), "",
                                 &error));
  EXPECT_EQ(error, "its symbols, each with what it uses elsewhere in the file, come to more than 256 MiB");
  // Each alone is fine.
  EXPECT_EQ(library::Read(Svg(R"(viewBox="0 0 4 4")", "<defs>" + path + symbols + "</defs>"), "u7").size(), 1u);
}

// A file of one drawing reads as it always has, whatever it refers to.
TEST(SymbolLibrary, AFileOfOneDrawingIsOneSymbolAsBefore) {
  // Both texts count as one drawing. The first has no symbol at all, and the second's symbol is
  // nested in a group, so it is not a symbol of a library.
  if (!app::kCanReadSvg) GTEST_SKIP() << "this build reads no SVG files";
  // A symbol nested in a group is not a library's: the file is one drawing.
  for (const std::string& text : {PaintedFile("#f00"), Svg(R"(viewBox="0 0 20 20")",
                                                           R"(<g><symbol id="dot"><circle r="2"/></symbol></g>)"
                                                           R"(<use xlink:href="#dot" x="5" y="5"/>)")}) {
    const app::SymbolFile alone = ::Read("drawing", text);
    const auto read = library::Read(text);
    ASSERT_EQ(read.size(), 1u) << text;
    // One drawing is named by the name passed to ParseSymbols, here "sheet".
    EXPECT_EQ(read[0].name, "sheet");
    // The artwork is compared with a single read under the same name "sheet". The bounds are
    // compared with a read under another name.
    EXPECT_EQ(read[0].artwork, ::Read("sheet", text).artwork);
    EXPECT_EQ(library::Bounds(read[0]), library::Bounds(alone));
  }
}

TEST(SymbolLibrary, ReadFromAFileOrOneSymbolOfItWithTheHashAndId) {
  if (!app::kCanReadSvg) GTEST_SKIP() << "this build reads no SVG files";
  // The process id in the folder name keeps runs of this test at the same time from writing to the
  // same file.
  const std::string folder = ::testing::TempDir() + "/quillane-library-" + std::to_string(::getpid());
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/sheet.svg";
  // Writing in binary mode stores the library's bytes exactly as given.
  std::ofstream(path, std::ios::binary) << library::kFile;
  std::string error;
  const auto all = app::ReadSymbolFiles(path, &error);
  ASSERT_TRUE(all) << error;
  EXPECT_EQ(all->size(), 3u);
  // The part after "#" selects one symbol by id, as ParseSymbols does.
  const auto bar = app::ReadSymbolFiles(path + "#bar", &error);
  ASSERT_TRUE(bar) << error;
  ASSERT_EQ(bar->size(), 1u);
  EXPECT_EQ((*bar)[0].name, "bar");
  // The messages name the file.
  EXPECT_FALSE(app::ReadSymbolFiles(path + "#moon", &error));
  // Every error is prefixed with the file's path and ": ". The "#moon" part is not included in the
  // path shown.
  EXPECT_EQ(error, path + ": it has no symbol with the id \"moon\"; its symbols are box, sun, bar");
  EXPECT_FALSE(app::ReadSymbolFiles(path + "#", &error));
  EXPECT_THAT(error, HasSubstr("no id after the #"));
  EXPECT_FALSE(app::ReadSymbolFiles(folder + "/none.svg#bar", &error));
  // A missing file is reported under its path without the "#bar" part.
  EXPECT_THAT(error, HasSubstr(folder + "/none.svg: cannot read it"));
}

// --symbol-size: the longer side becomes the size, proportions kept, and
// the artwork is scaled with the bounds.
TEST(SymbolFit, TheLongerSideBecomesTheSize) {
  struct Case {
    sim::Bounds bounds;
    double size;
    std::vector<float> fitted;
    const char* transform;
  } const cases[] = {
      {{0, -20, 40, 0}, 10, {0, -5, 10, 0}, "scale(0.25)"},
      {{-5, -10, 5, 30}, 80, {-10, -20, 10, 60}, "scale(2)"},
      {{0, 0, 3, 3}, 1, {0, 0, 1, 1}, "scale(0.3333333333333333)"},
  };
  for (const Case& c : cases) {
    const app::SymbolFile fitted = app::FitSymbol({"s", "<rect/>", c.bounds, {}}, c.size);
    const std::vector<float> bounds = library::Bounds(fitted);
    for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(bounds[i], c.fitted[i]) << c.transform << " edge " << i;
    // The artwork is wrapped once in a group with a uniform scale, so the aspect ratio stays as it
    // was. The name passes through unchanged.
    EXPECT_EQ(fitted.artwork, std::string("<g transform=\"") + c.transform + "\"><rect/></g>");
    EXPECT_EQ(fitted.name, "s");
  }
}
