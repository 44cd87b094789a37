// The names users give the dialog's values: found in any case, written
// back as text that types into the dialog as the very same stored value,
// and which of them the arrangement never uses.
#include <gtest/gtest.h>

#include <cstring>

#include "plugin/params/presets.h"
#include "record/param_table.h"
#include "record/value_names.h"
#include "tests/support/case_name.h"

namespace {

constexpr int kDecimals = 5;  // the dialog's decimal fields keep five places

TEST(ValueNames, AreFoundWhateverTheCaseOfTheirLetters) {
  for (const NamedValue& named : AllNamedValues()) {
    std::string upper = named.FullName();
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string error;
    const auto found = FindValue(upper, &error);
    ASSERT_TRUE(found) << upper << ": " << error;
    EXPECT_EQ(found->value, named.value) << upper;
    EXPECT_EQ(found->page, named.page) << upper;
  }
  std::string error;
  const auto headline = FindValue("Headline:Gap.X", &error);
  ASSERT_TRUE(headline) << error;
  EXPECT_EQ(headline->page, 0);
}

TEST(ValueNames, AnUnknownNameGetsTheClosestOnes) {
  std::string error;
  EXPECT_FALSE(FindValue("gap.z", &error));
  EXPECT_NE(error.find("unknown parameter 'gap.z'; did you mean 'gap.x' or 'gap.y'?"), std::string::npos) << error;
  EXPECT_FALSE(FindValue("row:symbol", &error));
  EXPECT_NE(error.find("did you mean 'row:symbols'?"), std::string::npos) << error;
  EXPECT_FALSE(FindValue("bogus", &error));
  EXPECT_EQ(error.find("did you mean"), std::string::npos) << error;
}

// Values the arrangement never reads: the Basic row page's jitters, steps,
// pulse and symbol choices. Which ones actually have no effect is checked
// against the plug-in in the command's tests.
TEST(ValueNames, TheRowPageValuesTheRowsDoNotUseHaveNoEffect) {
  std::vector<std::string> none;
  for (const NamedValue& named : AllNamedValues())
    if (HasNoEffect(named)) none.push_back(named.FullName());
  EXPECT_EQ(none, (std::vector<std::string>{"row:jitter.x", "row:jitter.y", "row:jitter-scale.x",
                                            "row:jitter-scale.y", "row:jitter-angle", "row:step.scale",
                                            "row:step.angle", "row:pulse", "row:random-symbols", "row:ordered"}));
}

// Every stored value of every preset (over the defaults) is written as a
// text that types back into the dialog as the same bits.
TEST(ValueText, EveryPresetsValuesTypeBackAsTheSameStoredValue) {
  for (int32_t preset = 0; preset < kPresetCount; ++preset) {
    ParamBlock block{};
    WriteParamDefaults(block, nullptr);
    ApplyPreset(block, preset);
    for (const NamedValue& named : AllNamedValues()) {
      const std::string text = ValueText(named, block);
      EXPECT_TRUE(TypedValueStores(named, text, block.slot[named.Slot()], kDecimals))
          << "preset " << preset << ": " << named.FullName() << "=" << text;
    }
  }
}

struct TextCase {
  const char* name;
  ParamSlot stored;
  const char* text;
};
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name << " " << c.text; }

class ValueTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ValueTextTest, IsTheShortestTextThatTypesBackTheSameValue) {
  const TextCase& c = GetParam();
  std::string error;
  const auto named = FindValue(c.name, &error);
  ASSERT_TRUE(named) << error;
  ParamBlock block{};
  block.slot[named->Slot()] = c.stored;
  EXPECT_EQ(ValueText(*named, block), c.text);
  EXPECT_TRUE(TypedValueStores(*named, c.text, c.stored, kDecimals));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ValueTextTest,
    ::testing::Values(TextCase{"symbols", ParamSlot{.i = 200}, "200"},
                      TextCase{"pulse", ParamSlot{.i = -1}, "-1"},
                      TextCase{"gap.x", ParamSlot{.f = 20.0f}, "20"},
                      TextCase{"gap.x", ParamSlot{.f = -0.0f}, "-0"},
                      TextCase{"gap.x", ParamSlot{.f = 0.1f}, "0.1"},
                      TextCase{"row:setup.angle", ParamSlot{.f = 12.34567f}, "12.34567"},
                      // Fixed notation, never an exponent.
                      TextCase{"jitter.x", ParamSlot{.f = 0.00001f}, "0.00001"},
                      TextCase{"start.x", ParamSlot{.f = -1999.99988f}, "-1999.9999"},
                      TextCase{"break-link", ParamSlot{.i = 1}, "on"},
                      TextCase{"layer:ordered", ParamSlot{.i = 0}, "off"}),
    test::PrintedName());

struct TypedCase {
  const char* name;
  const char* text;
  ParamSlot stored;
  bool stores;
};
void PrintTo(const TypedCase& c, std::ostream* out) { *out << c.name << " " << c.text; }

class TypedValueTest : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedValueTest, TellsWhetherTheDialogStoresExactlyThatValue) {
  const TypedCase& c = GetParam();
  std::string error;
  const auto named = FindValue(c.name, &error);
  ASSERT_TRUE(named) << error;
  EXPECT_EQ(TypedValueStores(*named, c.text, c.stored, kDecimals), c.stores);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TypedValueTest,
    ::testing::Values(
        // The dialog keeps five decimal places: more cannot be typed.
        TypedCase{"gap.x", "0.1234567", ParamSlot{.f = 0.1234567f}, false},
        TypedCase{"gap.x", "0.1234567", ParamSlot{.f = 0.12346f}, true},
        TypedCase{"gap.x", "20", ParamSlot{.f = 20.000002f}, false},
        TypedCase{"gap.x", "0", ParamSlot{.f = -0.0f}, false},  // another bit pattern
        TypedCase{"gap.x", "twenty", ParamSlot{.f = 20.0f}, false},
        TypedCase{"gap.x", "", ParamSlot{.f = 0.0f}, false},
        TypedCase{"symbols", "10.5", ParamSlot{.i = 10}, false},
        TypedCase{"symbols", "10", ParamSlot{.i = 10}, true},
        TypedCase{"preview", "on", ParamSlot{.i = 1}, true},
        TypedCase{"preview", "on", ParamSlot{.i = 0}, false},
        TypedCase{"preview", "1", ParamSlot{.i = 1}, false}),  // the recorded form is on/off
    test::PrintedName());

}  // namespace
