// The JSON form of a document, read back with a JSON parser: the schema
// other tools rely on, and floats that come back bit for bit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "sim/default_document.h"
#include "sim/document.h"
#include "sim/export_json.h"
#include "sim/real_math.h"

namespace {

using nlohmann::json;

// Keys collects an object's member names into a sorted set, so a schema check compares exact key
// sets whatever their order and fails on any extra or missing key.
std::set<std::string> Keys(const json& object) {
  std::set<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.insert(it.key());
  return keys;
}

// SameBits compares raw float bits: unlike ==, it tells -0.0 from 0.0, so a round trip passes only
// if it restores the exact float.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Each test starts from the default document, with six symbols and one layer; Parse keeps the last
// written text so tests can check byte order as well as parsed values.
class JsonExportTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::LoadDefaultDocument(doc); }

  // Place makes an instance at the origin and then overwrites its matrix, so the exported matrix
  // is exactly the one passed in; it returns the art's index.
  uint32_t Place(uint32_t symbol, const RealMatrix& m) {
    uint32_t art = 0;
    EXPECT_EQ(doc.NewInstance(symbol, {0, 0}, &art), kNoError);
    EXPECT_EQ(doc.SetMatrix(art, m), kNoError);
    return art;
  }

  // A null design writes neither the seed nor the parameters key, as the last check of
  // DesignIsRecordedFirstForAReader shows.
  json Parse(const sim::Design* design = nullptr) {
    std::ostringstream out;
    sim::WriteJson(doc, out, design);
    text = out.str();
    return json::parse(text);  // throws, failing the test, on bad JSON
  }

  sim::Document doc;
  std::string text;
};

TEST_F(JsonExportTest, FollowsTheSchema) {
  Place(1, sim::TranslationMatrix(100, 100));
  // The matrix {0,1,-1,0,...} is a quarter turn; the group from BreakLink keeps it, and once the
  // instance is disposed only the group stays, so layer 0 exports two entries.
  const uint32_t broken = Place(3, {0, 1, -1, 0, 120, 100});
  uint32_t group, layer;
  ASSERT_EQ(doc.BreakLink(broken, &group), kNoError);
  ASSERT_EQ(doc.Dispose(broken), kNoError);
  // The inserted layer becomes the receiving one, so the next placement lands in Layer 2.
  ASSERT_EQ(doc.InsertLayerOnTop(&layer), kNoError);
  Place(5, {2, 0, 0, 0.5f, -3, 4});

  const json root = Parse();
  EXPECT_EQ(Keys(root), (std::set<std::string>{"symbols", "layers"}));
  ASSERT_EQ(root["symbols"].size(), 6u);
  for (const json& symbol : root["symbols"]) {
    EXPECT_EQ(Keys(symbol), (std::set<std::string>{"name", "bounds"}));
    EXPECT_TRUE(symbol["name"].is_string());
    EXPECT_EQ(symbol["bounds"].size(), 4u);
  }
  EXPECT_EQ(root["symbols"][3]["name"], "Star");
  EXPECT_EQ(root["symbols"][3]["bounds"], json::parse("[0.49,-18.09,19.51,0]"));

  ASSERT_EQ(root["layers"].size(), 2u);
  EXPECT_EQ(root["layers"][0]["name"], "Layer 1");
  EXPECT_EQ(root["layers"][1]["name"], "Layer 2");
  const json& first = root["layers"][0]["art"];
  ASSERT_EQ(first.size(), 2u);
  for (const json& art : first)
    EXPECT_EQ(Keys(art), (std::set<std::string>{"kind", "symbol", "matrix", "center"}));
  // In every case here, center equals the matrix translation (tx, ty); for example, [120,100] for
  // the turned star.
  EXPECT_EQ(first[0], json::parse(R"({"kind":"instance","symbol":1,"matrix":[1,0,0,1,100,100],"center":[100,100]})"));
  EXPECT_EQ(first[1], json::parse(R"({"kind":"group","symbol":3,"matrix":[0,1,-1,0,120,100],"center":[120,100]})"));
  EXPECT_EQ(root["layers"][1]["art"][0],
            json::parse(R"({"kind":"instance","symbol":5,"matrix":[2,0,0,0.5,-3,4],"center":[-3,4]})"));
}

TEST_F(JsonExportTest, FloatsReadBackBitForBit) {
  const float hard[] = {0.1f, 1.0f / 3.0f, -1e-7f, 16777216.0f, 3.4028235e38f, 1.17549435e-38f,
                        1e-45f, -0.0f, 123456.79f, 0.3f, 2.7182817f, -98.76543f};
  const size_t n = sizeof hard / sizeof hard[0];
  // Windows of six values step by three, so i = 0, 3 and 6 give three instances; with the turned
  // one there are four art entries, and most values appear in two matrices.
  for (size_t i = 0; i + 6 <= n; i += 3)
    Place(0, {hard[i], hard[i + 1], hard[i + 2], hard[i + 3], hard[i + 4], hard[i + 5]});
  RealMatrix turned = sim::TranslationMatrix(12.3f, 45.6f);
  sim::ConcatRotate(turned, 0.7f);
  Place(2, turned);

  const json root = Parse();
  const json& art = root["layers"][0]["art"];
  ASSERT_EQ(art.size(), doc.liveArtCount());
  for (size_t k = 0; k < art.size(); ++k) {
    // The JSON art follows PaintOrder(0), and all art in layer 0 is alive, so entry k matches the
    // k-th index.
    const RealMatrix m = doc.art()[doc.PaintOrder(0)[k]].matrix;
    const float expected[] = {m.a, m.b, m.c, m.d, m.tx, m.ty};
    for (int j = 0; j < 6; ++j) {
      // The reader returns a double; narrowing it back to float must give the very float that was
      // written, which shortest round-trip text ensures.
      const float back = static_cast<float>(art[k]["matrix"][j].get<double>());
      EXPECT_TRUE(SameBits(back, expected[j])) << "art " << k << " entry " << j << ": " << art[k]["matrix"][j];
    }
    EXPECT_TRUE(SameBits(static_cast<float>(art[k]["center"][0].get<double>()), m.tx));
    EXPECT_TRUE(SameBits(static_cast<float>(art[k]["center"][1].get<double>()), m.ty));
  }
  // Shortest text: 0.1f is written "0.1", not 0.100000001490116.
  EXPECT_NE(text.find("[0.1,0.33333334,-1e-07,16777216,"), std::string::npos) << text;
  // Minus zero is written with a fraction, as -0.0, so a reader keeps it as a floating minus zero
  // instead of the integer 0.
  EXPECT_NE(text.find(",-0.0,"), std::string::npos) << "minus zero stays a float";
}

TEST_F(JsonExportTest, NamesAreEscapedAndNonFiniteNumbersAreNull) {
  doc.AddLayer("say \"hi\"\\\n\ttab");
  doc.AddSymbol("\x01odd", "<g/>", {0, 0, 1, 1});
  // The added layer is index 1, after the default layer, and the symbol just added is index 6, the
  // seventh.
  uint32_t layer = static_cast<uint32_t>(doc.layers().size() - 1);
  doc.SetReceivingLayer(layer);
  // JSON has no NaN or infinity, so the NaN at a and the infinity at tx both become null, and
  // center, which comes from tx, is null too.
  Place(6, {std::numeric_limits<float>::quiet_NaN(), 0, 0, 1, std::numeric_limits<float>::infinity(), 0});
  const json root = Parse();
  EXPECT_EQ(root["layers"][1]["name"], "say \"hi\"\\\n\ttab");
  EXPECT_EQ(root["symbols"][6]["name"], "\x01odd");
  const json& art = root["layers"][1]["art"][0];
  EXPECT_TRUE(art["matrix"][0].is_null());
  EXPECT_TRUE(art["matrix"][4].is_null());
  EXPECT_TRUE(art["center"][0].is_null());
  EXPECT_EQ(art["matrix"][3], 1);
}

TEST_F(JsonExportTest, NamesThatAreNotUtf8StayValidJson) {
  // A lone \xE9 is not valid UTF-8, so the expected output has U+FFFD (EF BF BD) in its place
  // while the complete check mark passes through; the cut-off \xE2\x9C in the symbol name is
  // expected as two replacement characters.
  doc.AddLayer("caf\xE9 \xE2\x9C\x93");
  doc.AddSymbol("cut\xE2\x9C", "<g/>", {0, 0, 1, 1});
  const json root = Parse();  // the parser refuses JSON that is not UTF-8
  EXPECT_EQ(root["layers"][1]["name"], "caf\xEF\xBF\xBD \xE2\x9C\x93");
  EXPECT_EQ(root["symbols"][6]["name"], "cut\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST_F(JsonExportTest, DesignIsRecordedFirstForAReader) {
  Place(0, sim::TranslationMatrix(1, 2));
  // The seed is the largest uint64, which must be written as an exact integer and not go through a
  // double.
  const sim::Design design{18446744073709551615ull,
                           {{"gap.x", "20"}, {"row:symbols", "3"}, {"odd \"name\"", "a\\b\n\x01"}},
                           {"leaf"}};
  const json root = Parse(&design);
  // The seed and the values come first, then what the document holds.
  EXPECT_EQ(text.rfind("{\"seed\":18446744073709551615,", 0), 0u) << text;
  EXPECT_LT(text.find("\"parameters\""), text.find("\"symbols\""));
  EXPECT_EQ(Keys(root), (std::set<std::string>{"seed", "parameters", "symbols", "layers"}));
  EXPECT_EQ(root["seed"].get<uint64_t>(), 18446744073709551615ull);
  std::vector<std::pair<std::string, std::string>> values, want;
  for (const sim::DesignValue& value : design.values) want.emplace_back(value.name, value.text);
  // In the design's order (nlohmann's own object sorts its keys, so read the text's order).
  for (const sim::DesignValue& value : design.values)
    values.emplace_back(value.name, root["parameters"].at(value.name).get<std::string>());
  EXPECT_EQ(values, want);
  EXPECT_EQ(root["parameters"].size(), 3u);
  EXPECT_LT(text.find("\"gap.x\""), text.find("\"row:symbols\""));
  // The same object text that other outputs record.
  EXPECT_NE(text.find("\"parameters\":" + sim::DesignParametersJson(design) + ","), std::string::npos);
  EXPECT_EQ(json::parse(sim::DesignSymbolsJson(design)), json::parse(R"(["leaf"])"));
  EXPECT_EQ(root["layers"][0]["art"][0]["center"], json::parse("[1,2]"));

  // Without a design, neither key.
  EXPECT_EQ(Keys(Parse()), (std::set<std::string>{"symbols", "layers"}));
}

TEST_F(JsonExportTest, EmptyLayersAndDisposedArt) {
  const uint32_t gone = Place(0, sim::kIdentityMatrix);
  ASSERT_EQ(doc.Dispose(gone), kNoError);
  const json root = Parse();
  // A layer whose only art was disposed still gets an empty array, not a missing or null key.
  EXPECT_TRUE(root["layers"][0]["art"].is_array());
  EXPECT_TRUE(root["layers"][0]["art"].empty());
}

TEST_F(JsonExportTest, FileIsWrittenWholeOrNotAtAll) {
  namespace fs = std::filesystem;
  // The folder name carries the process id, so separate test processes do not share files.
  const fs::path folder = fs::temp_directory_path() / ("quillane_json_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path path = folder / "doc.json";
  // The file starts out holding "old", which checks that a successful write replaces it.
  std::ofstream(path) << "old";
  Place(0, sim::TranslationMatrix(1, 2));
  std::string error;
  ASSERT_TRUE(sim::WriteJsonFile(doc, path.string(), &error)) << error;
  std::ifstream in(path);
  const json back = json::parse(in);
  EXPECT_EQ(back["layers"][0]["art"][0]["center"], json::parse("[1,2]"));
  // A missing parent folder makes the write fail, and the error text must contain "cannot".
  EXPECT_FALSE(sim::WriteJsonFile(doc, (folder / "no" / "such.json").string(), &error));
  EXPECT_NE(error.find("cannot"), std::string::npos) << error;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // After one successful and one failed write, doc.json must be the only entry left in the folder.
  EXPECT_EQ(names, std::vector<std::string>{"doc.json"}) << "no staging file left";
  fs::remove_all(folder);
}

}  // namespace
