// Reading numbers from text: the strtod reading that the browser's build
// uses must give what std::from_chars gives, the value, where it stopped
// and the error alike.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "record/number_text.h"

namespace {

const char* const kTexts[] = {
    "25", "-3.5", "0.125", "1e3", "1E-3", "-0", "6.02214076e23", "3.4028235e38",
    "12abc",      // stops after the number
    "1.5.2",      // stops at the second point
    " 7", "\t7",  // no leading blanks
    "+7", "-+7", "--7", "- 7",
    "0x10", "-0x1p3", "0X1",  // hexadecimal: the 0 only
    "", "-", ".", "e5", "abc",
    "inf", "-infinity", "nan",
    "1e999", "-1e999",  // out of range
};

template <typename Number>
void ExpectSameReading(const std::string& text) {
  Number standard = 42, byStrtod = 42;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  const auto expected = std::from_chars(first, last, standard);
  const auto got = record_text::FromCharsByStrtod(first, last, byStrtod);
  EXPECT_EQ(got.ec, expected.ec) << '"' << text << '"';
  EXPECT_EQ(got.ptr - first, expected.ptr - first) << '"' << text << '"';
  if (std::isnan(standard)) {
    EXPECT_TRUE(std::isnan(byStrtod)) << '"' << text << '"';
  } else {
    EXPECT_EQ(std::memcmp(&standard, &byStrtod, sizeof standard), 0)
        << '"' << text << "\": " << standard << " read as " << byStrtod;
  }
}

TEST(NumberText, StrtodReadingMatchesFromCharsForDoubles) {
  for (const char* text : kTexts) ExpectSameReading<double>(text);
}

TEST(NumberText, StrtodReadingMatchesFromCharsForFloats) {
  for (const char* text : kTexts) ExpectSameReading<float>(text);
  ExpectSameReading<float>("1e39");  // past float, within double
}

}  // namespace
