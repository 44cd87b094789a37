// The art a large document sends the page for its view: what misses the
// canvas is left out, what is smaller than a pixel becomes a dot, and the
// bytes are bounded by the canvas's pixels however much art there is.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/dialog/page_state.h"

namespace app::dialog {
namespace {

// One art of the compact list: its symbol and matrix.
struct Placed {
  float symbol, a, b, c, d, tx, ty;
};

std::string Compact(const std::vector<Placed>& art) {
  std::string out;
  for (const Placed& p : art) {
    const float v[7] = {p.symbol, p.a, p.b, p.c, p.d, p.tx, p.ty};
    out.append(reinterpret_cast<const char*>(v), sizeof v);
  }
  return out;
}

Placed At(float symbol, float x, float y, float scale = 1) { return {symbol, scale, 0, 0, scale, x, y}; }

// What ViewArt sent, read back as the page reads it.
struct Sent {
  uint32_t records = 0, width = 0, height = 0, dots = 0;
  std::vector<Placed> art;
  std::vector<uint16_t> cells;
};

Sent Read(const std::string& bytes) {
  Sent sent;
  EXPECT_EQ(bytes.size() % 4, 0u);
  EXPECT_GE(bytes.size(), 16u);
  uint32_t head[4];
  std::memcpy(head, bytes.data(), 16);
  sent.records = head[0];
  sent.width = head[1];
  sent.height = head[2];
  sent.dots = head[3];
  const size_t grid = size_t{sent.width} * sent.height * 2;
  EXPECT_EQ(bytes.size(), 16 + size_t{sent.records} * 28 + grid + (4 - grid % 4) % 4);
  // Either part may be empty, and memcpy takes no null pointer even for
  // no bytes.
  sent.art.resize(sent.records);
  if (!sent.art.empty()) std::memcpy(sent.art.data(), bytes.data() + 16, size_t{sent.records} * 28);
  sent.cells.resize(size_t{sent.width} * sent.height);
  if (!sent.cells.empty()) std::memcpy(sent.cells.data(), bytes.data() + 16 + size_t{sent.records} * 28, grid);
  return sent;
}

// Two symbols of 10 x 10 points about their centres, and a third whose
// bounds are not numbers (the page cannot place it).
const std::vector<sim::Bounds> kSymbols = {
    {-5, -5, 5, 5}, {-5, -5, 5, 5}, {NAN, -5, 5, 5}};

// A canvas of 100 x 80 pixels at one pixel per point, showing the page
// from (0, 80) down to (100, 0).
constexpr ArtView kView{0, 80, 1, 100, 80};

struct CullCase {
  const char* name;
  Placed art;
  bool kept;
};

class ViewArtCullTest : public testing::TestWithParam<CullCase> {};

TEST_P(ViewArtCullTest, ArtMissingTheCanvasIsLeftOut) {
  const Sent sent = Read(ViewArt(Compact({GetParam().art}), kSymbols, kView));
  EXPECT_EQ(sent.records, GetParam().kept ? 1u : 0u);
  EXPECT_EQ(sent.dots, 0u);
  EXPECT_EQ(sent.width, 0u) << "no grid without dots";
}

const float kCos45 = static_cast<float>(std::sqrt(0.5));

INSTANTIATE_TEST_SUITE_P(
    Places, ViewArtCullTest,
    testing::Values(CullCase{"Inside", At(0, 50, 40), true},
                    CullCase{"FarRight", At(0, 200, 40), false},
                    CullCase{"Below", At(0, 50, -20), false},
                    CullCase{"OverTheLeftEdge", At(0, -4, 40), true},
                    CullCase{"JustPastTheLeftEdge", At(0, -6, 40), false},
                    CullCase{"OverTheTopEdge", At(1, 50, 84), true},
                    // Turned by 45 degrees its corner reaches 7.07 points out.
                    CullCase{"TurnedCornerReachesIn", {0, kCos45, kCos45, -kCos45, kCos45, -6, 40}, true},
                    CullCase{"TurnedButStillOut", {0, kCos45, kCos45, -kCos45, kCos45, -7.5f, 40}, false},
                    CullCase{"SymbolPastTheList", At(3, 50, 40), false},
                    CullCase{"SymbolWithoutBounds", At(2, 50, 40), false},
                    CullCase{"NegativeSymbol", At(-1, 50, 40), false},
                    CullCase{"MatrixNotFinite", {0, INFINITY, 0, 0, 1, 50, 40}, false}),
    [](const testing::TestParamInfo<CullCase>& tested) { return tested.param.name; });

// Art under a pixel and a half on the canvas is a dot in the cell its
// centre falls in; the topmost art of a cell names the cell's symbol.
TEST(ViewArtTest, SubPixelArtBecomesDotsTopmostFirst) {
  const float tiny = 0.1f;  // 10 points at 0.1: one pixel
  const Sent sent = Read(ViewArt(Compact({At(0, 10.2f, 70.5f, tiny), At(1, 10.7f, 70.9f, tiny),  // one cell
                                          At(1, 20.5f, 20.5f, tiny),                           // another
                                          At(0, 150, 20, tiny),                                // off the canvas
                                          At(0, 50, 40)}),                                     // whole art
                                 kSymbols, kView));
  ASSERT_EQ(sent.width, 100u);
  ASSERT_EQ(sent.height, 80u);
  EXPECT_EQ(sent.dots, 2u);
  EXPECT_EQ(sent.records, 1u);
  EXPECT_EQ(sent.art[0].tx, 50);
  // (10.7, 70.9) is pixel (10, 9); (20.5, 20.5) pixel (20, 59).
  EXPECT_EQ(sent.cells[9 * 100 + 10], 2u) << "the later art is on top";
  EXPECT_EQ(sent.cells[59 * 100 + 20], 2u);
  size_t filled = 0;
  for (const uint16_t cell : sent.cells) filled += cell != 0;
  EXPECT_EQ(filled, 2u);
}

// The same art is whole when zoomed in far enough: the dot rule follows
// the view's scale, not the art alone.
TEST(ViewArtTest, ZoomingInTurnsDotsIntoWholeArt) {
  const std::string compact = Compact({At(0, 10, 10, 0.1f), At(1, 12, 12, 0.1f)});
  struct Case {
    double scale;
    uint32_t records, dots;
  } const cases[] = {{1, 0, 2}, {1.4, 0, 2}, {1.5, 2, 0}, {8, 2, 0}};
  for (const Case& c : cases) {
    const Sent sent = Read(ViewArt(compact, kSymbols, {0, 20, c.scale, 400, 400}));
    EXPECT_EQ(sent.records, c.records) << "scale " << c.scale;
    EXPECT_EQ(sent.dots, c.dots) << "scale " << c.scale;
  }
}

// A million art in a small view: the bytes are the head and one cell per
// pixel, however many art there are.
TEST(ViewArtTest, HugeDocumentIsBoundedByThePixels) {
  std::vector<Placed> art;
  for (int i = 0; i < 1000000; ++i) art.push_back(At(static_cast<float>(i % 2), (i % 1000) * 0.1f, (i / 1000) * 0.08f, 0.01f));
  const std::string compact = Compact(art);
  ArtView view{0, 80, 1, 100, 80};
  ViewArtCounts counts;
  const std::string bytes = ViewArt(compact, kSymbols, view, &counts);
  EXPECT_EQ(bytes.size(), 16u + 100 * 80 * 2);
  EXPECT_EQ(counts.records, 0u);
  EXPECT_EQ(counts.dots, 100u * 80);
  EXPECT_LT(bytes.size() * 1000, compact.size());
  // Zoomed in on a corner, the view holds a few thousand art, sent whole.
  view = {0, 4, 40, 400, 160};
  const Sent corner = Read(ViewArt(compact, kSymbols, view, &counts));
  EXPECT_EQ(corner.dots, 0u);
  EXPECT_GT(corner.records, 1000u);
  EXPECT_LT(corner.records, 20000u);
}

// A document whose art is all in view and larger than a pixel gets its
// whole list, in order, byte for byte.
TEST(ViewArtTest, SmallDocumentInViewIsItsExactList) {
  const std::string compact =
      Compact({At(0, 10, 10), At(1, 30, 60, 2), {0, 0.5f, 0.2f, -0.3f, 1.5f, 70, 20}, At(1, 95, 75, 0.3f)});
  const std::string bytes = ViewArt(compact, kSymbols, kView);
  ASSERT_EQ(bytes.size(), 16 + compact.size());
  EXPECT_EQ(bytes.substr(16), compact);
  EXPECT_EQ(Read(bytes).records, 4u);
}

TEST(ViewArtTest, ViewsThatCannotBeDrawnForAreNamed) {
  struct Case {
    ArtView view;
    bool drawable;
  } const cases[] = {
      {{0, 0, 1, 1, 1}, true},
      {{-1e9, 1e9, 1e-6, kMaxViewSide, kMaxViewSide}, true},
      {{0, 0, 0, 10, 10}, false},
      {{0, 0, -1, 10, 10}, false},
      {{0, 0, NAN, 10, 10}, false},
      {{INFINITY, 0, 1, 10, 10}, false},
      {{0, NAN, 1, 10, 10}, false},
      {{0, 0, 1, 0, 10}, false},
      {{0, 0, 1, 10, kMaxViewSide + 1}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ArtViewProblem(c.view).empty(), c.drawable)
        << c.view.left << " " << c.view.top << " " << c.view.scale << " " << c.view.width << "x" << c.view.height;
}

}  // namespace
}  // namespace app::dialog
