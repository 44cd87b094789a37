// The document suites of the stand-in host, called as the plug-in calls
// them: through the suite tables, with the call journal on and faults
// injected where it matters.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>

#include "sim/default_document.h"
#include "sim/host.h"
#include "sim/real_math.h"
#include "sim/suites/registry.h"

namespace {

using sim::Op;

// Each test gets a fresh host that writes to its own stream and holds the default document, with
// the call journal on, so LastLine can check the journal line of the most recent suite call.
class DocumentSuitesTest : public ::testing::Test {
 protected:
  // The stream is declared before host, so it is already built when the host is constructed with
  // it; swapping the two member declarations would pass an unconstructed stream.
  DocumentSuitesTest() : host(out) {
    sim::LoadDefaultDocument(host.document());
    host.journal().Enable(true);
  }

  // Precondition: at least one call has been journaled, because back() on an empty vector is
  // undefined.
  const std::string& LastLine() const { return host.journal().lines().back(); }

  // Makes an instance above all other art through the symbol suite table; a failing call is only
  // reported by EXPECT, and the test goes on with art still null.
  ArtHandle NewInstance(SymbolHandle symbol, RealPoint center = {0, 0}) {
    ArtHandle art = nullptr;
    EXPECT_EQ(sim::kSymbolSuiteTable.NewInstanceCenteredInArt(symbol, center, kPlaceAboveAll, nullptr, &art),
              kNoError);
    return art;
  }
  // Same pattern for the palette's current symbol: null comes back if the call fails without
  // writing.
  SymbolHandle CurrentSymbol() {
    SymbolHandle symbol = nullptr;
    EXPECT_EQ(sim::kSymbolPaletteSuiteTable.GetCurrentSymbol(&symbol), kNoError);
    return symbol;
  }

  std::ostringstream out;
  sim::Host host;
  // References to the suite tables, through which the plug-in reaches the host, keep the calls
  // below short.
  const AISymbolSuite& symbols = sim::kSymbolSuiteTable;
  const AIRealMathSuite& math = sim::kRealMathSuiteTable;
};

// Each suite name with its version must resolve to that exact table object, compared by address.
TEST_F(DocumentSuitesTest, TheSuitesAreFoundByNameAndVersion) {
  EXPECT_EQ(sim::FindSuite(kAIUndoSuite, kAIUndoSuiteVersion), &sim::kUndoSuiteTable);
  EXPECT_EQ(sim::FindSuite(kAIDocumentSuite, kAIDocumentSuiteVersion), &sim::kDocumentSuiteTable);
  EXPECT_EQ(sim::FindSuite(kAISymbolSuite, kAISymbolSuiteVersion), &sim::kSymbolSuiteTable);
  EXPECT_EQ(sim::FindSuite(kAISymbolPaletteSuite, kAISymbolPaletteSuiteVersion), &sim::kSymbolPaletteSuiteTable);
  EXPECT_EQ(sim::FindSuite(kAIArtSuite, kAIArtSuiteVersion), &sim::kArtSuiteTable);
  EXPECT_EQ(sim::FindSuite(kAILayerSuite, kAILayerSuiteVersion), &sim::kLayerSuiteTable);
  EXPECT_EQ(sim::FindSuite(kAIRealMathSuite, kAIRealMathSuiteVersion), &sim::kRealMathSuiteTable);
  EXPECT_EQ(sim::FindSuite(kAIRandomSuite, kAIRandomSuiteVersion), &sim::kRandomSuiteTable);
}

TEST_F(DocumentSuitesTest, PlacingAnInstanceAsTheGeneratorDoes) {
  // Make at the origin, read the matrix, scale, turn, move, write it back.
  ArtHandle art = NewInstance(CurrentSymbol());
  // Journal form: operation, arguments, "=" and the result, "->" and the status; the first art
  // made gets handle 0.
  EXPECT_EQ(LastLine(), "NewInstanceCenteredInArt symbol 0 (0, 0) 5 null = art 0 -> 0");
  RealMatrix m{};
  ASSERT_EQ(symbols.GetSoftTransform(art, &m), kNoError);
  EXPECT_EQ(LastLine(), "GetSoftTransform art 0 = [1 0 0 1 0 0] -> 0");
  // Scale, turn, then move, in the generator's order: the point (1, 0) becomes (2, 0), turns to
  // (0, 2), then moves to (120, 102), as checked below.
  math.ConcatScale(&m, 2, 0.5f);
  math.ConcatRotate(&m, math.DegreeToRadian(90));
  math.ConcatTranslate(&m, 120, 100);
  // rfind at position 0 is a starts-with check, so only the operation and its arguments are
  // compared, not the printed matrix.
  EXPECT_EQ(LastLine().rfind("ConcatTranslate 120 100 = [", 0), 0u) << LastLine();
  ASSERT_EQ(symbols.SetSoftTransform(art, &m), kNoError);

  // The new instance is entry 0 of the document's art pool, matching "art 0" in the journal.
  const sim::Art& placed = host.document().art()[0];
  EXPECT_EQ(sim::MatrixText(placed.matrix), sim::MatrixText(m));
  // Only the moved origin is compared exactly; the turned unit point is compared within 1e-6.
  const sim::PointD centre = sim::Apply(placed.matrix, 0, 0);
  EXPECT_EQ(centre.x, 120);
  EXPECT_EQ(centre.y, 100);
  const sim::PointD ownX = sim::Apply(placed.matrix, 1, 0);
  EXPECT_NEAR(ownX.x, 120, 1e-6);
  EXPECT_NEAR(ownX.y, 102, 1e-6);
  // Every operation of the sequence counts once, the math helpers included, just like the document
  // calls.
  for (Op op : {Op::NewInstanceCenteredInArt, Op::GetSoftTransform, Op::SetSoftTransform, Op::ConcatScale,
                Op::ConcatRotate, Op::ConcatTranslate, Op::DegreeToRadian})
    EXPECT_EQ(host.CallCount(op), 1) << sim::OpName(op);
}

TEST_F(DocumentSuitesTest, NoSymbolSelected) {
  // SelectSymbol(-1) leaves the palette with no current symbol.
  host.document().SelectSymbol(-1);
  // A sentinel value shows that the failing call leaves its output untouched.
  SymbolHandle symbol = reinterpret_cast<SymbolHandle>(0x40);
  EXPECT_EQ(sim::kSymbolPaletteSuiteTable.GetCurrentSymbol(&symbol), sim::kNoSymbol);
  EXPECT_EQ(symbol, reinterpret_cast<SymbolHandle>(0x40));
  EXPECT_EQ(LastLine(), "GetCurrentSymbol -> \"!sym\"");
  // Selecting index 4 must give the same handle as the document's fifth symbol pattern; the
  // default document holds six.
  host.document().SelectSymbol(4);
  ASSERT_EQ(sim::kSymbolPaletteSuiteTable.GetCurrentSymbol(&symbol), kNoError);
  int32_t count = 0;
  DocumentHandle document = nullptr;
  sim::kDocumentSuiteTable.GetDocument(&document);
  SymbolHandle fifth = nullptr;
  ASSERT_EQ(symbols.GetNthSymbolPattern(document, 4, &fifth), kNoError);
  EXPECT_EQ(symbol, fifth);
  ASSERT_EQ(symbols.CountSymbolPatterns(document, &count), kNoError);
  EXPECT_EQ(count, 6);
}

TEST_F(DocumentSuitesTest, SymbolLookupsRefuseBadIndicesAndDocuments) {
  DocumentHandle document = nullptr;
  ASSERT_EQ(sim::kDocumentSuiteTable.GetDocument(&document), kNoError);
  const SymbolHandle untouched = reinterpret_cast<SymbolHandle>(0x1234);
  // -1 and 6 lie just outside 0..5, and INT_MAX and INT_MIN probe the extremes; every refusal must
  // leave the sentinel in place.
  for (int32_t index : {-1, 6, 7, INT_MAX, INT_MIN}) {
    SymbolHandle symbol = untouched;
    EXPECT_NE(symbols.GetNthSymbolPattern(document, index, &symbol), kNoError) << index;
    EXPECT_EQ(symbol, untouched) << index;
  }
  // A null document and an arbitrary pointer both give kBadHandle, and neither the symbol nor the
  // count is written.
  for (DocumentHandle bad : {DocumentHandle{}, reinterpret_cast<DocumentHandle>(0x10)}) {
    SymbolHandle symbol = untouched;
    int32_t count = -5;
    EXPECT_EQ(symbols.GetNthSymbolPattern(bad, 0, &symbol), sim::kBadHandle);
    EXPECT_EQ(symbols.CountSymbolPatterns(bad, &count), sim::kBadHandle);
    EXPECT_EQ(symbol, untouched);
    EXPECT_EQ(count, -5);
  }
}

TEST_F(DocumentSuitesTest, ArtOperationsRefuseBadHandlesWithoutTouchingTheDocument) {
  // One live instance, one disposed instance and a group from breaking the live one; pool size and
  // live count are then taken to prove the refused calls below add and remove nothing.
  ArtHandle live = NewInstance(CurrentSymbol());
  ArtHandle disposed = NewInstance(CurrentSymbol());
  ASSERT_EQ(sim::kArtSuiteTable.DisposeArt(disposed), kNoError);
  ArtHandle group = nullptr;
  ASSERT_EQ(symbols.BreakLinkToSymbol(live, 0, nullptr, &group), kNoError);
  const size_t pool = host.document().art().size();
  const size_t liveCount = host.document().liveArtCount();

  // The bad handles: null, disposed art, a symbol handle cast to art, an index past the pool, and
  // a pointer to an unrelated object.
  const ArtHandle bad[] = {nullptr, disposed, reinterpret_cast<ArtHandle>(CurrentSymbol()),
                           sim::Document::ArtHandleOf(1000), reinterpret_cast<ArtHandle>(&host)};
  for (ArtHandle art : bad) {
    // Nines as a sentinel: a refused GetSoftTransform must not write the matrix.
    RealMatrix m = {9, 9, 9, 9, 9, 9};
    ArtHandle made = nullptr;
    EXPECT_EQ(symbols.GetSoftTransform(art, &m), sim::kBadHandle);
    EXPECT_EQ(m.a, 9);
    EXPECT_EQ(symbols.SetSoftTransform(art, &m), sim::kBadHandle);
    EXPECT_EQ(symbols.BreakLinkToSymbol(art, 0, nullptr, &made), sim::kBadHandle);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(sim::kArtSuiteTable.DisposeArt(art), sim::kBadHandle);
  }
  // The last refused call is journaled with the handle shown as "(bad)" and the quoted
  // four-character status.
  EXPECT_EQ(LastLine(), "DisposeArt art (bad) -> \"!hdl\"");
  // A group is art but not an instance: it has no soft transform.
  RealMatrix m{};
  // The group is a valid handle, so the refusal is kBadParameter, not kBadHandle.
  EXPECT_EQ(symbols.GetSoftTransform(group, &m), sim::kBadParameter);
  ArtHandle none = nullptr;
  // An art handle passed where a symbol is expected is refused as a bad handle.
  EXPECT_EQ(symbols.NewInstanceCenteredInArt(reinterpret_cast<SymbolHandle>(live), {0, 0}, kPlaceAboveAll,
                                             nullptr, &none),
            sim::kBadHandle);
  // The pool size counts disposed entries as well, and the live count counts only live ones; both
  // must be unchanged.
  EXPECT_EQ(host.document().art().size(), pool);
  EXPECT_EQ(host.document().liveArtCount(), liveCount);
}

TEST_F(DocumentSuitesTest, BreakLinkThenDisposeLeavesPlainArtInThePlace) {
  // below is art 0 and instance is art 1; breaking instance makes the group art 2.
  ArtHandle below = NewInstance(CurrentSymbol());
  ArtHandle instance = NewInstance(CurrentSymbol(), {50, 60});
  ArtHandle group = nullptr;
  ASSERT_EQ(symbols.BreakLinkToSymbol(instance, 0, nullptr, &group), kNoError);
  EXPECT_EQ(LastLine(), "BreakLinkToSymbol art 1 0 null = art 2 -> 0");
  // Disposing the instance after the break leaves its group in the instance's place.
  ASSERT_EQ(sim::kArtSuiteTable.DisposeArt(instance), kNoError);
  EXPECT_EQ(LastLine(), "DisposeArt art 1 -> 0");
  // The plug-in ignores the new art's handle: it may pass null.
  ArtHandle another = NewInstance(CurrentSymbol());
  // another is art 3; breaking it still makes a group, art 4, which sits just below art 3, and art
  // 3 stays live because it is not disposed.
  EXPECT_EQ(symbols.BreakLinkToSymbol(another, 0, nullptr, nullptr), kNoError);

  const sim::Document& doc = host.document();
  uint32_t belowIndex, groupIndex;
  ASSERT_TRUE(doc.ArtOf(below, &belowIndex));
  ASSERT_TRUE(doc.ArtOf(group, &groupIndex));
  // Layer 0's live art in paint order: art 1 is gone, and each group sits where its instance was.
  EXPECT_EQ(doc.PaintOrder(0), (std::vector<uint32_t>{belowIndex, groupIndex, 4, 3}));
  EXPECT_EQ(doc.art()[groupIndex].kind, sim::ArtKind::kGroup);
  // The group keeps the instance's placement: centred at (50, 60) with no scale or turn, it is a
  // pure translation.
  EXPECT_EQ(sim::MatrixText(doc.art()[groupIndex].matrix), "[1 0 0 1 50 60]");
}

TEST_F(DocumentSuitesTest, InsertLayerAddsATopLayerThatReceivesNewArt) {
  LayerHandle layer = nullptr;
  // The one default layer means the new one is named "Layer 2", with handle index 1.
  ASSERT_EQ(sim::kLayerSuiteTable.InsertLayer(nullptr, kPlaceAboveAll, &layer), kNoError);
  EXPECT_EQ(LastLine(), "InsertLayer null 5 = \"Layer 2\" -> 0");
  EXPECT_EQ(layer, sim::Document::LayerHandleOf(1));
  // A null output pointer is accepted here; the third layer becomes the one that receives new art,
  // so the next instance lands in layer 2 and layer 0 gets none.
  ASSERT_EQ(sim::kLayerSuiteTable.InsertLayer(nullptr, kPlaceAboveAll, nullptr), kNoError);
  NewInstance(CurrentSymbol());
  const sim::Document& doc = host.document();
  ASSERT_EQ(doc.layers().size(), 3u);
  EXPECT_EQ(doc.layers()[2].name, "Layer 3");
  EXPECT_EQ(doc.PaintOrder(2).size(), 1u);
  EXPECT_TRUE(doc.PaintOrder(0).empty());
  // Other placements are not offered.
  EXPECT_EQ(sim::kLayerSuiteTable.InsertLayer(layer, kPlaceAboveAll, nullptr), sim::kBadParameter);
  EXPECT_EQ(sim::kLayerSuiteTable.InsertLayer(nullptr, 1, nullptr), sim::kBadParameter);
  EXPECT_EQ(doc.layers().size(), 3u);
}

TEST_F(DocumentSuitesTest, UndoChangesThroughTheSuiteKeepsEarlierWork) {
  // Art made before BeginUse is earlier work that the undo must keep.
  NewInstance(CurrentSymbol(), {1, 1});  // the user's art
  // BeginUse marks where UndoChanges rolls back to: the second instance, the inserted layer and
  // the instance on that layer all go.
  host.document().BeginUse();
  NewInstance(CurrentSymbol(), {2, 2});
  ASSERT_EQ(sim::kLayerSuiteTable.InsertLayer(nullptr, kPlaceAboveAll, nullptr), kNoError);
  NewInstance(CurrentSymbol(), {3, 3});
  ASSERT_EQ(sim::kUndoSuiteTable.UndoChanges(), kNoError);
  EXPECT_EQ(LastLine(), "UndoChanges -> 0");
  // After the undo there are one layer, six symbols and one art, and that art is the one centred
  // at (1, 1).
  DocumentInfo info{};
  ASSERT_EQ(sim::kDocumentSuiteTable.QueryDocument(&info), kNoError);
  EXPECT_EQ(info.layerCount, 1);
  EXPECT_EQ(info.symbolCount, 6);
  EXPECT_EQ(info.artCount, 1);
  EXPECT_EQ(sim::MatrixText(host.document().art()[0].matrix), "[1 0 0 1 1 1]");
}

// An injected failure is answered before any work is done.
TEST_F(DocumentSuitesTest, InjectedFailuresChangeNothing) {
  const Status failure = MakeCode("FAIL");
  const SymbolHandle symbol = CurrentSymbol();
  ArtHandle art = NewInstance(symbol);
  // Each call to fail arms a rule on one operation that fails just its next call with the FAIL
  // code.
  const auto fail = [&](Op op) { host.faults().FailOperation(op, {0, 1, failure}); };

  fail(Op::NewInstanceCenteredInArt);
  ArtHandle made = nullptr;
  EXPECT_EQ(symbols.NewInstanceCenteredInArt(symbol, {0, 0}, kPlaceAboveAll, nullptr, &made), failure);
  EXPECT_EQ(made, nullptr);
  // A failed call is still journaled, without a result part and with the code quoted as its
  // status.
  EXPECT_EQ(LastLine(), "NewInstanceCenteredInArt symbol 0 (0, 0) 5 null -> \"FAIL\"");

  fail(Op::SetSoftTransform);
  // The refused move must leave the instance at the identity matrix, checked below.
  const RealMatrix moved = sim::TranslationMatrix(5, 5);
  EXPECT_EQ(symbols.SetSoftTransform(art, &moved), failure);
  fail(Op::BreakLinkToSymbol);
  EXPECT_EQ(symbols.BreakLinkToSymbol(art, 0, nullptr, &made), failure);
  fail(Op::DisposeArt);
  EXPECT_EQ(sim::kArtSuiteTable.DisposeArt(art), failure);
  fail(Op::InsertLayer);
  EXPECT_EQ(sim::kLayerSuiteTable.InsertLayer(nullptr, kPlaceAboveAll, nullptr), failure);
  fail(Op::UndoChanges);
  EXPECT_EQ(sim::kUndoSuiteTable.UndoChanges(), failure);
  fail(Op::GetCurrentSymbol);
  SymbolHandle current = nullptr;
  EXPECT_EQ(sim::kSymbolPaletteSuiteTable.GetCurrentSymbol(&current), failure);
  EXPECT_EQ(current, nullptr);
  fail(Op::RedrawDocument);
  EXPECT_EQ(sim::kDocumentSuiteTable.RedrawDocument(), failure);

  // Nothing changed: one art, one layer, the identity matrix, and no redraw, although
  // RedrawDocument was counted once.
  const sim::Document& doc = host.document();
  EXPECT_EQ(doc.art().size(), 1u);
  EXPECT_EQ(doc.layers().size(), 1u);
  EXPECT_EQ(doc.liveArtCount(), 1u);
  EXPECT_EQ(sim::MatrixText(doc.art()[0].matrix), "[1 0 0 1 0 0]");
  EXPECT_EQ(doc.redrawCount(), 0);
  // Refused calls still count, so CallCount includes calls that did no work.
  EXPECT_EQ(host.CallCount(Op::RedrawDocument), 1);

  // The rules were for one call each: the next calls go through.
  EXPECT_EQ(sim::kDocumentSuiteTable.RedrawDocument(), kNoError);
  EXPECT_EQ(doc.redrawCount(), 1);
  // With its rule spent, UndoChanges works; this test made no BeginUse, so the undo also removes
  // the instance made at the start and the live count drops to 0.
  EXPECT_EQ(sim::kUndoSuiteTable.UndoChanges(), kNoError);
  EXPECT_EQ(doc.liveArtCount(), 0u);
}

TEST_F(DocumentSuitesTest, NullResultPointersAreRefused) {
  // Every null output pointer is refused with kBadParameter.
  EXPECT_EQ(sim::kDocumentSuiteTable.QueryDocument(nullptr), sim::kBadParameter);
  EXPECT_EQ(sim::kDocumentSuiteTable.GetDocument(nullptr), sim::kBadParameter);
  EXPECT_EQ(sim::kSymbolPaletteSuiteTable.GetCurrentSymbol(nullptr), sim::kBadParameter);
  DocumentHandle document = nullptr;
  sim::kDocumentSuiteTable.GetDocument(&document);
  EXPECT_EQ(symbols.CountSymbolPatterns(document, nullptr), sim::kBadParameter);
  EXPECT_EQ(symbols.GetNthSymbolPattern(document, 0, nullptr), sim::kBadParameter);
  EXPECT_EQ(symbols.NewInstanceCenteredInArt(CurrentSymbol(), {0, 0}, kPlaceAboveAll, nullptr, nullptr),
            sim::kBadParameter);
  ArtHandle art = NewInstance(CurrentSymbol());
  EXPECT_EQ(symbols.GetSoftTransform(art, nullptr), sim::kBadParameter);
  EXPECT_EQ(symbols.SetSoftTransform(art, nullptr), sim::kBadParameter);
  math.ConcatScale(nullptr, 1, 1);  // answers no status: must simply not crash
  // The count of 1 also shows that the refused NewInstanceCenteredInArt with a null output added
  // no art.
  EXPECT_EQ(host.document().liveArtCount(), 1u);
}

TEST_F(DocumentSuitesTest, RandomAndDegreesComeFromTheHost) {
  // Scripted values come out first and in order; the third draw comes from the source itself and
  // is only checked to lie in [0, 1).
  host.random().Script({0.25f, 0.75f});
  EXPECT_EQ(sim::kRandomSuiteTable.FloatRnd(), 0.25f);
  EXPECT_EQ(LastLine(), "FloatRnd = 0.25");
  EXPECT_EQ(sim::kRandomSuiteTable.FloatRnd(), 0.75f);
  const float next = sim::kRandomSuiteTable.FloatRnd();
  EXPECT_GE(next, 0.0f);
  EXPECT_LT(next, 1.0f);
  // All three draws count, scripted or not.
  EXPECT_EQ(host.CallCount(Op::FloatRnd), 3);
  // The float nearest 180 degrees in radians, which the journal prints as 3.1415927.
  EXPECT_EQ(math.DegreeToRadian(180), 0x1.921fb6p+1f);
  EXPECT_EQ(LastLine(), "DegreeToRadian 180 = 3.1415927");
}


// The value suites answer the same draws and matrices, and count every
// call, whether nothing watches the calls (their quick path) or the
// journal, a fault rule on another operation, an observer or scripted
// draws are in play.
TEST(ValueSuites, AnswerTheSameWhateverWatchesTheCalls) {
  // Each Watch pairs a label with a setter that switches on one way of watching calls on a fresh
  // host.
  struct Watch {
    const char* what;
    void (*set)(sim::Host&);
  };
  const Watch watches[] = {
      {"nothing", [](sim::Host&) {}},
      {"the journal", [](sim::Host& host) { host.journal().Enable(true); }},
      {"a fault rule", [](sim::Host& host) { host.faults().FailOperation(Op::NewHandle, {0, -1, -108}); }},
      {"an observer", [](sim::Host& host) { host.SetCallObserver([](Op) {}); }},
      {"scripted draws", [](sim::Host& host) { host.random().Script({0.5f, 0.125f}); }},
  };
  // Holds the results of the first watch, "nothing", which every later watch except the scripted
  // one must match.
  std::string first;
  for (const Watch& watch : watches) {
    std::ostringstream out;
    sim::Host host(out);
    // The same seed for every host, so all of them draw the same sequence unless values are
    // scripted.
    host.random().Seed(9);
    watch.set(host);
    std::string results;
    for (int k = 0; k < 50; ++k) {
      const float draw = sim::kRandomSuiteTable.FloatRnd();
      RealMatrix m = sim::TranslationMatrix(static_cast<float>(k), 1);
      sim::kRealMathSuiteTable.ConcatScale(&m, draw + 0.5f, 2);
      sim::kRealMathSuiteTable.ConcatRotate(&m, draw * 3);
      sim::kRealMathSuiteTable.ConcatTranslate(&m, draw, -draw);
      // A turn of a null matrix still counts as a call, which is why ConcatRotate counts 100 and
      // not 50.
      sim::kRealMathSuiteTable.ConcatRotate(nullptr, draw);
      if (k >= 2) results += sim::RealText(draw) + sim::MatrixText(m) + "\n";  // after any scripted draws
    }
    EXPECT_EQ(host.CallCount(Op::FloatRnd), 50) << watch.what;
    EXPECT_EQ(host.CallCount(Op::ConcatScale), 50) << watch.what;
    EXPECT_EQ(host.CallCount(Op::ConcatRotate), 100) << watch.what;
    EXPECT_EQ(host.CallCount(Op::ConcatTranslate), 50) << watch.what;
    // Watches are told apart by address, so only the first entry sets the baseline.
    if (&watch == &watches[0]) {
      first = results;
    } else if (std::string(watch.what) != "scripted draws") {
      EXPECT_EQ(results, first) << watch.what;
    }
    // Five journaled calls a round over 50 rounds make 250 lines, and only the journal watch
    // writes any.
    EXPECT_EQ(host.journal().lines().size(), std::string(watch.what) == "the journal" ? 250u : 0u) << watch.what;
  }
}


// The host's random source against a plain xoshiro128** seeded through
// splitmix64, one value at a time: values made ahead in batches must come
// out in the same order, scripted values must cut in at once, and a new
// seed must drop whatever was made from the old state.
struct ReferenceDraws {
  // The four 32-bit state words of the reference generator.
  uint32_t s[4];
  // Two splitmix64 steps fill the state, each 64-bit output split into its low and high 32-bit
  // halves.
  explicit ReferenceDraws(uint64_t seed) {
    uint64_t x = seed;
    for (int i = 0; i < 4; i += 2) {
      x += 0x9E3779B97F4A7C15ull;
      uint64_t z = x;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      z ^= z >> 31;
      s[i] = static_cast<uint32_t>(z);
      s[i + 1] = static_cast<uint32_t>(z >> 32);
    }
  }
  // k is only 7 or 11 here, so neither shift is by 32.
  static uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
  // The result is taken before the state update; its top 24 bits divided by 2^24 give a value in
  // [0, 1) that a float holds exactly.
  float Next() {
    const uint32_t result = Rotl(s[1] * 5, 7) * 9;
    const uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return static_cast<float>(result >> 8) / 16777216.0f;
  }
};

TEST(RandomSource, GivesTheGeneratorsSequenceWhateverCutsIn) {
  const struct {
    const char* what;
    uint64_t seed;
    // A scripted pair is queued at draw 70 in one case, which the case's label places within a
    // batch.
    int scriptAt;      // draws before two scripted values are queued (-1: none)
    int reseedAt;      // draws before the source is seeded again with seed + 1 (-1: never)
  } cases[] = {
      {"plain", 5, -1, -1},
      {"the seed 0", 0, -1, -1},
      {"scripted values within a batch", 7, 70, -1},
      {"scripted values at the start", 7, 0, -1},
      {"a new seed within a batch", 3, -1, 10},
      {"a new seed after several batches", 3, -1, 200},
  };
  for (const auto& c : cases) {
    // The source and the reference start from the same seed, so their draws must agree one for
    // one.
    sim::Random random(c.seed);
    ReferenceDraws reference(c.seed);
    for (int k = 0; k < 300; ++k) {
      // Scripted values must come out at once, ahead of any values made in advance, and must not
      // advance the sequence: the reference is not stepped for them.
      if (k == c.scriptAt) {
        random.Script({0.5f, 0.25f});
        EXPECT_EQ(random.Next(), 0.5f) << c.what;
        EXPECT_EQ(random.Next(), 0.25f) << c.what;
      }
      // Both restart from seed + 1; values made ahead from the old state must be dropped, or the
      // next draw would differ.
      if (k == c.reseedAt) {
        random.Seed(c.seed + 1);
        reference = ReferenceDraws(c.seed + 1);
      }
      const float expected = reference.Next();
      // ASSERT returns from the whole test at the first mismatch, so later cases are not run after
      // a failure.
      ASSERT_EQ(random.Next(), expected) << c.what << ", draw " << k;
    }
  }
}

}  // namespace
