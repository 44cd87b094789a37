// Hostile inputs of the stand-in host and the command: a module file whose
// resource section holds any bytes, symbol files with sizes beyond what the
// document can hold. Each is refused with its reason; none hangs or crashes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sim/resources.h"
#include "tests/support/command_line.h"

namespace {

TEST(HostileResources, AHeaderShorterThanItsFieldsIsRefused) {
  // A resource with no data and a header size of 0 (then 4): the reader
  // once went back to the same header for ever.
  for (const uint8_t headerSize : {0, 4}) {
    const std::vector<uint8_t> image = {0, 0, 0, 0, headerSize, 0, 0, 0, 0xFF, 0xFF, 5, 0, 0xFF, 0xFF, 1, 0};
    sim::ModuleResources resources;
    std::string error;
    EXPECT_FALSE(resources.Parse(image, &error));
    EXPECT_EQ(error, "a resource header is shorter than its own fields");
  }
}

TEST(HostileResources, AnEmptyResourceWithAWholeHeaderIsSkipped) {
  const std::vector<uint8_t> image = {0, 0, 0, 0, 16, 0, 0, 0, 0xFF, 0xFF, 5, 0, 0xFF, 0xFF, 1, 0};
  sim::ModuleResources resources;
  std::string error;
  EXPECT_TRUE(resources.Parse(image, &error)) << error;
  EXPECT_EQ(resources.Dialog(1), nullptr);
}

// A symbol file whose size single precision cannot hold is refused: it
// would make an infinite (or empty) symbol.
TEST(HostileSymbolFiles, SizesBeyondSinglePrecisionAreRefused) {
  const char* const kSizes[] = {
      "viewBox=\"0 0 20 1e112\"",
      "viewBox=\"3e38 0 3e38 10\"",
      "viewBox=\"0 0 1e-50 10\"",
      "width=\"1e300cm\" height=\"10\"",
  };
  for (const char* size : kSizes) {
    SCOPED_TRACE(size);
    const std::string folder = test::TestFolder();
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" ";
    svg.append(size).append("><rect width=\"1\" height=\"1\"/></svg>");
    test::WriteFile(folder + "/huge.svg", svg);
    const test::CommandResult result = test::RunQuillane(
        "render --seed 1 --symbols " + test::ShellQuoted(folder + "/huge.svg") + " -o " +
        test::ShellQuoted(folder + "/out.svg"));
    if (result.err.find("cannot read SVG files") != std::string::npos) GTEST_SKIP() << "this build reads no SVG files";
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_NE(result.err.find("huge.svg: its size does not fit in single precision"), std::string::npos) << result.err;
    EXPECT_TRUE(test::FilesIn(folder) == std::vector<std::string>{"huge.svg"});
  }
}

}  // namespace
