/*
 * Fakes the host suites a generator run uses: undo, document, symbol palette, symbols, art,
 * layers, random numbers and real math. Each suite function records a Call on the installed
 * FakeHost and checks its arguments with gtest. It then acts on a small model of a document: a
 * list of symbol instances, a current layer index and a count of plain art. Install puts the suite
 * tables into gSuites and Uninstall clears them. Handles are plain numbers above fixed bases that
 * map back to indices, so tests can follow each instance a run makes.
 */
#include "record/param_table.h"
#include "tests/support/fake_host.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "plugin/host/suite_table.h"

namespace fake_host {
namespace {

// The one installed fake; set by Install and cleared only by Uninstall of that same object.
FakeHost* gActive = nullptr;

// Handles are small numbers above these bases; never dereferenced.
constexpr uintptr_t kSymbolBase = 0x10000;
// An art handle is kArtBase plus the instance's index in `instances`; InstanceFor maps it back.
constexpr uintptr_t kArtBase = 0x20000000;
// Lies below kSymbolBase, so SymbolIndex never mistakes the palette-only handle for a document
// symbol.
constexpr uintptr_t kPaletteOnlyHandle = 0x7fff;
// Only its address matters, so every fake hands out the same document handle.
int gDocumentObject;  // its address is the document handle

// Goes through Active, so a call while no fake is installed aborts instead of recording.
void Record(Op op, double value = 0.0) { FakeHost::Active().calls.push_back(Call{op, value}); }

// ---- AI Undo Suite ----
Status UndoChanges() {
  FakeHost& host = FakeHost::Active();
  Record(Op::UndoChanges);
  // A failing undo returns before touching the model, so the instances and layers of the previous
  // run stay. A successful one empties the model, and art handles issued before it then fail
  // InstanceFor.
  if (host.undoStatus != kNoError) return host.undoStatus;
  host.instances.clear();
  host.currentLayer = 0;
  host.plainArt = 0;
  return kNoError;
}

// ---- AI Document Suite ----
Status QueryDocument(DocumentInfo* info) {
  FakeHost& host = FakeHost::Active();
  Record(Op::QueryDocument);
  if (info == nullptr) ADD_FAILURE() << "QueryDocument without a record";
  // The call is recorded even when it fails. The first value reported is a layer count: after an
  // undo and two InsertLayer calls it is 3. The last value counts disposed instances too.
  if (host.queryStatus != kNoError) return host.queryStatus;
  *info = DocumentInfo{host.currentLayer + 1, host.symbolCount,
                       static_cast<int32_t>(host.instances.size())};
  return kNoError;
}

Status GetDocument(DocumentHandle* document) {
  Record(Op::GetDocument);
  *document = FakeHost::Active().document();
  return kNoError;
}

Status RedrawDocument() {
  Record(Op::RedrawDocument);
  return kNoError;
}

// ---- AI Symbol Palette Suite ----
Status GetCurrentSymbol(SymbolHandle* symbol) {
  FakeHost& host = FakeHost::Active();
  Record(Op::GetCurrentSymbol);
  // paletteSymbol may be kPaletteOnlySymbol, which yields the palette-only handle rather than one
  // of the document's symbols.
  if (host.currentSymbolStatus != kNoError) return host.currentSymbolStatus;
  *symbol = host.SymbolFor(host.paletteSymbol);
  return kNoError;
}

// ---- AI Symbol Suite ----
Status CountSymbolPatterns(DocumentHandle document, int32_t* count) {
  FakeHost& host = FakeHost::Active();
  Record(Op::CountSymbolPatterns);
  EXPECT_EQ(document, host.document()) << "CountSymbolPatterns of another document";
  *count = host.symbolCount;
  return kNoError;
}

Status GetNthSymbolPattern(DocumentHandle document, int32_t index, SymbolHandle* symbol) {
  FakeHost& host = FakeHost::Active();
  Record(Op::GetNthSymbolPattern, index);
  EXPECT_EQ(document, host.document()) << "GetNthSymbolPattern of another document";
  // The range check comes before nthSymbolStatus, so a bad index fails the test and returns the
  // range code even when a status is scripted.
  if (index < 0 || index >= host.symbolCount) {
    ADD_FAILURE() << "GetNthSymbolPattern index " << index << " of " << host.symbolCount;
    return MakeCode("RANG");
  }
  if (host.nthSymbolStatus != kNoError) return host.nthSymbolStatus;
  *symbol = host.SymbolFor(index);
  return kNoError;
}

Status NewInstanceCenteredInArt(SymbolHandle symbol, RealPoint center, int16_t paintOrder,
                                ArtHandle reference, ArtHandle* instance) {
  FakeHost& host = FakeHost::Active();
  Record(Op::NewInstanceCenteredInArt);
  EXPECT_EQ(center.h, 0.0f);
  EXPECT_EQ(center.v, 0.0f);
  EXPECT_EQ(paintOrder, kPlaceAboveAll);
  EXPECT_EQ(reference, nullptr);
  // Counts every call, failed ones included. failingInstanceCalls holds these zero-based numbers:
  // {1} fails only the second call, and a failed call adds no instance.
  const int32_t call = host.newInstanceCalls++;
  if (host.failingInstanceCalls.count(call) != 0) return host.newInstanceStatus;
  // Starts as the identity translated to the centre, which the checks above expect to be the
  // origin.
  host.instances.push_back(Instance{host.SymbolIndex(symbol), host.currentLayer,
                                    RealMatrix{1.0f, 0.0f, 0.0f, 1.0f, center.h, center.v},
                                    false, false, false});
  *instance = reinterpret_cast<ArtHandle>(kArtBase + host.instances.size() - 1);
  return kNoError;
}

Status GetSoftTransform(ArtHandle art, RealMatrix* matrix) {
  Record(Op::GetSoftTransform);
  // An unknown handle leaves the matrix unwritten yet still returns kNoError; InstanceFor has
  // already failed the test.
  if (Instance* instance = FakeHost::Active().InstanceFor(art)) *matrix = instance->matrix;
  return kNoError;
}

Status SetSoftTransform(ArtHandle art, const RealMatrix* matrix) {
  Record(Op::SetSoftTransform);
  if (Instance* instance = FakeHost::Active().InstanceFor(art)) {
    instance->matrix = *matrix;
    instance->transformSet = true;
  }
  return kNoError;
}

Status BreakLinkToSymbol(ArtHandle art, int32_t options, ArtHandle reference, ArtHandle* result) {
  FakeHost& host = FakeHost::Active();
  Record(Op::BreakLinkToSymbol);
  EXPECT_EQ(options, 0);
  EXPECT_EQ(reference, nullptr);
  // Looked up before the scripted status, so an unknown handle fails the test even on a failing
  // call. plainArt counts every successful break, including one on an unknown handle.
  Instance* instance = host.InstanceFor(art);
  if (host.breakLinkStatus != kNoError) return host.breakLinkStatus;
  if (instance != nullptr) instance->broken = true;
  ++host.plainArt;
  if (result != nullptr) *result = nullptr;
  return kNoError;
}

// ---- AI Art Suite ----
Status DisposeArt(ArtHandle art) {
  Record(Op::DisposeArt);
  if (Instance* instance = FakeHost::Active().InstanceFor(art)) instance->disposed = true;
  return kNoError;
}

// ---- AI Layer Suite ----
Status InsertLayer(LayerHandle reference, int16_t paintOrder, LayerHandle* layer) {
  FakeHost& host = FakeHost::Active();
  Record(Op::InsertLayer);
  EXPECT_EQ(reference, nullptr);
  EXPECT_EQ(paintOrder, kPlaceAboveAll);
  // insertLayerFailAt is a zero-based call number: 0 fails only the first call. A failed call
  // leaves currentLayer unchanged.
  const int32_t call = host.insertLayerCalls++;
  if (call == host.insertLayerFailAt) return host.insertLayerStatus;
  ++host.currentLayer;
  if (layer != nullptr) *layer = nullptr;
  return kNoError;
}

// ---- AI Random Suite ----
Real FloatRnd() {
  FakeHost& host = FakeHost::Active();
  // Scripted draws are used first, in order, then defaultDraw for every later call. The recorded
  // value is the one returned.
  float draw = host.defaultDraw;
  if (!host.scriptedDraws.empty()) {
    draw = host.scriptedDraws.front();
    host.scriptedDraws.pop_front();
  }
  Record(Op::FloatRnd, draw);
  return draw;
}

// ---- AI Real Math Suite: row-vector matrices, computed in double ----
Real DegreeToRadian(Real degrees) {
  Record(Op::DegreeToRadian, degrees);
  // Computed in double and narrowed once, so tests can predict the exact float.
  return static_cast<Real>(static_cast<double>(degrees) * std::numbers::pi / 180.0);
}

// Multiplies the first column (a, c, tx) by sx and the second (b, d, ty) by sy, which is the
// matrix times a scale in row-vector form. Scaling a matrix with a = 1 and tx = 2 by (3, 1) gives
// a = 3 and tx = 6.
void ConcatScale(RealMatrix* m, Real sx, Real sy) {
  Record(Op::ConcatScale);
  m->a = static_cast<Real>(double{m->a} * sx);
  m->c = static_cast<Real>(double{m->c} * sx);
  m->tx = static_cast<Real>(double{m->tx} * sx);
  m->b = static_cast<Real>(double{m->b} * sy);
  m->d = static_cast<Real>(double{m->d} * sy);
  m->ty = static_cast<Real>(double{m->ty} * sy);
}

void ConcatRotate(RealMatrix* m, Real angle) {
  Record(Op::ConcatRotate);
  const double cosine = std::cos(double{angle});
  const double sine = std::sin(double{angle});
  // A copy is needed because b and d are read after a and c are overwritten. Rotating a = 1, b = 0
  // by pi/2 gives a ≈ 0, b = 1.
  const RealMatrix old = *m;
  m->a = static_cast<Real>(old.a * cosine - old.b * sine);
  m->b = static_cast<Real>(old.a * sine + old.b * cosine);
  m->c = static_cast<Real>(old.c * cosine - old.d * sine);
  m->d = static_cast<Real>(old.c * sine + old.d * cosine);
  m->tx = static_cast<Real>(old.tx * cosine - old.ty * sine);
  m->ty = static_cast<Real>(old.tx * sine + old.ty * cosine);
}

void ConcatTranslate(RealMatrix* m, Real tx, Real ty) {
  Record(Op::ConcatTranslate);
  // Only the translation changes; the linear part is left as it is.
  m->tx = static_cast<Real>(double{m->tx} + tx);
  m->ty = static_cast<Real>(double{m->ty} + ty);
}

// Aggregate initialisation, so each table's order must follow its suite struct's field order.
const AIUndoSuite kUndo = {UndoChanges};
const AIDocumentSuite kDocument = {QueryDocument, GetDocument, RedrawDocument};
const AISymbolPaletteSuite kSymbolPalette = {GetCurrentSymbol};
const AISymbolSuite kSymbol = {CountSymbolPatterns, GetNthSymbolPattern,
                               NewInstanceCenteredInArt, GetSoftTransform,
                               SetSoftTransform, BreakLinkToSymbol};
const AIArtSuite kArt = {DisposeArt};
const AILayerSuite kLayer = {InsertLayer};
const AIRandomSuite kRandom = {FloatRnd};
const AIRealMathSuite kRealMath = {DegreeToRadian, ConcatScale, ConcatRotate, ConcatTranslate};

}  // namespace

const char* OpName(Op op) {
  // Values outside the enumerators fall through to "?".
  switch (op) {
    case Op::UndoChanges: return "UndoChanges";
    case Op::QueryDocument: return "QueryDocument";
    case Op::GetDocument: return "GetDocument";
    case Op::RedrawDocument: return "RedrawDocument";
    case Op::GetCurrentSymbol: return "GetCurrentSymbol";
    case Op::CountSymbolPatterns: return "CountSymbolPatterns";
    case Op::GetNthSymbolPattern: return "GetNthSymbolPattern";
    case Op::NewInstanceCenteredInArt: return "NewInstanceCenteredInArt";
    case Op::GetSoftTransform: return "GetSoftTransform";
    case Op::SetSoftTransform: return "SetSoftTransform";
    case Op::BreakLinkToSymbol: return "BreakLinkToSymbol";
    case Op::DisposeArt: return "DisposeArt";
    case Op::InsertLayer: return "InsertLayer";
    case Op::FloatRnd: return "FloatRnd";
    case Op::DegreeToRadian: return "DegreeToRadian";
    case Op::ConcatScale: return "ConcatScale";
    case Op::ConcatRotate: return "ConcatRotate";
    case Op::ConcatTranslate: return "ConcatTranslate";
  }
  return "?";
}

void PrintTo(Op op, std::ostream* out) { *out << OpName(op); }

FakeHost::FakeHost() = default;

FakeHost::~FakeHost() { Uninstall(); }

void FakeHost::Install() {
  gActive = this;
  // Only these eight entries are set; other gSuites entries keep what they held.
  gSuites[kSuiteUndo] = &kUndo;
  gSuites[kSuiteDocument] = &kDocument;
  gSuites[kSuiteSymbolPalette] = &kSymbolPalette;
  gSuites[kSuiteSymbol] = &kSymbol;
  gSuites[kSuiteArt] = &kArt;
  gSuites[kSuiteLayer] = &kLayer;
  gSuites[kSuiteRandom] = &kRandom;
  gSuites[kSuiteRealMath] = &kRealMath;
}

void FakeHost::Uninstall() {
  // Uninstall of a fake that is not installed does nothing, so destroying one fake leaves another
  // installed fake in place. Installed, it clears every entry, not only its own eight.
  if (gActive != this) return;
  for (const void*& suite : gSuites) suite = nullptr;
  gActive = nullptr;
}

FakeHost& FakeHost::Active() {
  if (gActive == nullptr) {
    // A suite function was called through a stale pointer: nothing sensible
    // can be returned.
    std::fprintf(stderr, "fake host called while not installed\n");
    std::abort();
  }
  return *gActive;
}

void FakeHost::ScriptDraws(const std::vector<float>& draws) {
  // Replaces any draws still queued.
  scriptedDraws.assign(draws.begin(), draws.end());
}

int FakeHost::Count(Op op) const {
  int count = 0;
  for (const Call& call : calls) count += call.op == op ? 1 : 0;
  return count;
}

std::vector<Op> FakeHost::Ops() const {
  std::vector<Op> ops;
  ops.reserve(calls.size());
  for (const Call& call : calls) ops.push_back(call.op);
  return ops;
}

std::vector<double> FakeHost::Values(Op op) const {
  std::vector<double> values;
  for (const Call& call : calls) {
    if (call.op == op) values.push_back(call.value);
  }
  return values;
}

// Copies, so tests cannot change the model through the result.
std::vector<Instance> FakeHost::LiveInstances() const {
  std::vector<Instance> live;
  for (const Instance& instance : instances) {
    if (!instance.disposed) live.push_back(instance);
  }
  return live;
}

SymbolHandle FakeHost::SymbolFor(int32_t index) const {
  // The index is not range-checked here; SymbolIndex checks it on the way back.
  if (index == kPaletteOnlySymbol) return reinterpret_cast<SymbolHandle>(kPaletteOnlyHandle);
  return reinterpret_cast<SymbolHandle>(kSymbolBase + static_cast<uintptr_t>(index));
}

int32_t FakeHost::SymbolIndex(SymbolHandle symbol) const {
  const uintptr_t value = reinterpret_cast<uintptr_t>(symbol);
  if (value == kPaletteOnlyHandle) return kPaletteOnlySymbol;
  // Only handles for indices below symbolCount are known. Any other handle fails the test and maps
  // to kPaletteOnlySymbol.
  if (value < kSymbolBase || value >= kSymbolBase + static_cast<uintptr_t>(symbolCount)) {
    ADD_FAILURE() << "unknown symbol handle " << value;
    return kPaletteOnlySymbol;
  }
  return static_cast<int32_t>(value - kSymbolBase);
}

Instance* FakeHost::InstanceFor(ArtHandle art) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(art);
  // The unsigned subtraction happens only once value is at least kArtBase. Disposed instances keep
  // their slots, so handle indices stay stable.
  if (value < kArtBase || value - kArtBase >= instances.size()) {
    ADD_FAILURE() << "unknown art handle " << value;
    return nullptr;
  }
  Instance& instance = instances[value - kArtBase];
  if (instance.disposed) {
    ADD_FAILURE() << "art used after DisposeArt";
    return nullptr;
  }
  return &instance;
}

DocumentHandle FakeHost::document() const {
  return reinterpret_cast<DocumentHandle>(&gDocumentObject);
}

ParamBlock DefaultParams() {
  ParamBlock block;
  // Filling with 0xA5 leaves kFreshMemoryWord in every slot the defaults do not write. The plug-in
  // reference is a fixed placeholder, and RunFromGo is then forced to 0.
  std::memset(&block, 0xA5, sizeof block);
  WriteParamDefaults(block, reinterpret_cast<PluginRef>(uintptr_t{0x1234}));
  block.slot[kSlotRunFromGo].i = 0;
  return block;
}

Placement Decompose(const RealMatrix& m) {
  // The angle and sx come from the first row. sy is the second row projected on the rotated y
  // axis, and it is negative for a reflection. Shear is not kept. Scaling the identity by (2, 3)
  // and then rotating by t gives a = 2cos t, b = 2sin t, c = -3sin t, d = 3cos t, which decomposes
  // to sx = 2, sy = 3, angle t.
  const double angle = std::atan2(double{m.b}, double{m.a});
  const double sx = std::hypot(double{m.a}, double{m.b});
  const double sy = -double{m.c} * std::sin(angle) + double{m.d} * std::cos(angle);
  return Placement{sx, sy, angle, m.tx, m.ty};
}

}  // namespace fake_host
