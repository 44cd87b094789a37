#include "sim/document.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <iterator>

#if defined(_WIN32)
#include <malloc.h>
#elif defined(__linux__)
#include <sys/mman.h>
#endif

#include "sim/failure.h"
#include "sim/real_math.h"

namespace sim {
namespace {

// Handles carry their kind in the two low bits, so that one kind of handle
// passed for another is caught, and index + 1 above them, so that null is
// never a valid handle.
enum HandleTag : uintptr_t { kArtTag = 1, kLayerTag = 2, kSymbolTag = 3 };
constexpr uint32_t kMaxIndex = (UINT32_MAX >> 2) - 1;
constexpr uint32_t kMaxLayer = UINT16_MAX;  // Art::layer is 16 bits

uintptr_t Encode(uint32_t index, HandleTag tag) {
  return ((static_cast<uintptr_t>(index) + 1) << 2) | tag;
}
bool Decode(const void* handle, HandleTag tag, uint32_t* index) {
  const uintptr_t bits = reinterpret_cast<uintptr_t>(handle);
  if ((bits & 3) != tag || (bits >> 2) == 0 || (bits >> 2) > uintptr_t{kMaxIndex} + 1) return false;
  *index = static_cast<uint32_t>((bits >> 2) - 1);
  return true;
}

}  // namespace

void ArtPool::AddBlock() {
  // Room for the block's entry first, so that no block is lost when memory
  // runs out there.
  if (blocks_.size() == blocks_.capacity()) blocks_.reserve(blocks_.size() * 2 + 1);
  // Left uninitialised: every record is written before it is read. The
  // block is aligned to its size and, on Linux, offered to transparent huge
  // pages: touching it then costs one fault instead of 512.
#if defined(_WIN32)
  void* memory = _aligned_malloc(kBlockBytes, kBlockBytes);
#else
  void* memory = std::aligned_alloc(kBlockBytes, kBlockBytes);
#endif
  if (memory == nullptr) FailOutOfMemory();
#if defined(__linux__)
  madvise(memory, kBlockBytes, MADV_HUGEPAGE);
#endif
  blocks_.emplace_back(static_cast<Stored*>(memory));
}

void ArtPool::FreeBlock::operator()(Stored* block) const {
#if defined(_WIN32)
  _aligned_free(block);
#else
  std::free(block);
#endif
}

void ArtPool::Add(const RealMatrix& matrix, uint32_t symbol, uint16_t layer, ArtKind kind) {
  if (size_ == blocks_.size() * kBlockSize) AddBlock();
  if (stretches_.empty() || stretches_.back().layer != layer)
    stretches_.push_back({static_cast<uint32_t>(size_), layer});
  Record(size_) = {matrix, (symbol & kSymbolMask) | (kind == ArtKind::kGroup ? kGroupBit : 0u) | kAliveBit};
  ++size_;
}

uint16_t ArtPool::LayerOf(size_t index) const {
  // The last stretch that starts at or before index.
  auto after = std::upper_bound(stretches_.begin(), stretches_.end(), index,
                                [](size_t i, const LayerStretch& stretch) { return i < stretch.first; });
  return after == stretches_.begin() ? 0 : std::prev(after)->layer;
}

void ArtPool::Truncate(size_t size) {
  if (size >= size_) return;
  size_ = size;
  while (!stretches_.empty() && stretches_.back().first >= size_) stretches_.pop_back();
}

size_t ArtPool::CapacityBytes() const {
  return blocks_.size() * kBlockBytes + blocks_.capacity() * sizeof(blocks_[0]) +
         stretches_.capacity() * sizeof(LayerStretch);
}

Document::Document() = default;

void Document::Clear() {
  const size_t limit = artLimit_;
  *this = Document();
  artLimit_ = limit;
}

uint32_t Document::AddSymbol(std::string name, std::string artwork, Bounds bounds) {
  // Art records keep the symbol's index in 30 bits.
  if (symbols_.size() >= ArtPool::kMaxSymbols) FailLength("too many symbols");
  symbols_.push_back({std::move(name), std::move(artwork), bounds});
  return static_cast<uint32_t>(symbols_.size() - 1);
}

int32_t Document::AddLayer(std::string name) {
  if (layers_.size() > kMaxLayer) return -1;
  layers_.push_back({std::move(name), {}});
  if (!spareOrders_.empty()) {
    layers_.back().runs = std::move(spareOrders_.back());
    spareOrders_.pop_back();
  }
  return static_cast<int32_t>(layers_.size() - 1);
}

bool Document::SetReceivingLayer(uint32_t layer) {
  if (layer >= layers_.size()) return false;
  receivingLayer_ = layer;
  return true;
}

bool Document::SelectSymbol(int32_t symbol) {
  if (symbol < -1 || (symbol >= 0 && static_cast<size_t>(symbol) >= symbols_.size())) return false;
  currentSymbol_ = symbol;
  return true;
}

size_t Document::liveCount(ArtKind kind) const {
  size_t count = 0;
  for (size_t i = 0; i < art_.size(); ++i) count += art_.alive(i) && art_.kind(i) == kind;
  return count;
}

std::vector<uint32_t> Document::PaintOrder(uint32_t layer) const {
  std::vector<uint32_t> order;
  for (const ArtRun& run : layers_[layer].runs)
    for (uint32_t k = 0; k < run.count; ++k) order.push_back(run.first + k);
  return order;
}

size_t Document::ArtMemoryBytes() const {
  size_t bytes = art_.CapacityBytes() + layers_.capacity() * sizeof(Layer) +
                 spareOrders_.capacity() * sizeof(spareOrders_[0]);
  for (const Layer& layer : layers_) bytes += layer.runs.capacity() * sizeof(ArtRun);
  for (const auto& runs : spareOrders_) bytes += runs.capacity() * sizeof(ArtRun);
  bytes += disposedOlder_.capacity() * sizeof(uint32_t) +
           movedOlder_.capacity() * sizeof(MatrixChange) +
           (dirtyFrom_.capacity() + dirtyLayers_.capacity()) * sizeof(uint32_t);
  for (const Step& step : steps_)
    bytes += sizeof(Step) + step.disposedOlder.capacity() * sizeof(uint32_t) +
             step.movedOlder.capacity() * sizeof(MatrixChange) +
             step.dirtyLayers.capacity() * sizeof(step.dirtyLayers[0]);
  for (const UndoneStep& undone : redo_) {
    bytes += sizeof(UndoneStep) + undone.newArt.capacity() * sizeof(Art) +
             undone.layers.capacity() * sizeof(Layer) + undone.movedAfter.capacity() * sizeof(RealMatrix);
    for (const Layer& layer : undone.layers) bytes += layer.runs.capacity() * sizeof(ArtRun);
  }
  return bytes;
}

DocumentHandle Document::documentHandle() const {
  return reinterpret_cast<DocumentHandle>(const_cast<Document*>(this));
}
ArtHandle Document::ArtHandleOf(uint32_t art) { return reinterpret_cast<ArtHandle>(Encode(art, kArtTag)); }
LayerHandle Document::LayerHandleOf(uint32_t layer) {
  return reinterpret_cast<LayerHandle>(Encode(layer, kLayerTag));
}
SymbolHandle Document::SymbolHandleOf(uint32_t symbol) {
  return reinterpret_cast<SymbolHandle>(Encode(symbol, kSymbolTag));
}

bool Document::ArtOf(ArtHandle handle, uint32_t* art) const {
  uint32_t index;
  if (!Decode(handle, kArtTag, &index) || index >= art_.size() || !art_.alive(index)) return false;
  *art = index;
  return true;
}
bool Document::LayerOf(LayerHandle handle, uint32_t* layer) const {
  uint32_t index;
  if (!Decode(handle, kLayerTag, &index) || index >= layers_.size()) return false;
  *layer = index;
  return true;
}
bool Document::SymbolOf(SymbolHandle handle, uint32_t* symbol) const {
  uint32_t index;
  if (!Decode(handle, kSymbolTag, &index) || index >= symbols_.size()) return false;
  *symbol = index;
  return true;
}

void Document::BeginUse() {
  if (useOpen_) CloseUse();
  useOpen_ = true;
  ResetMark();
}

void Document::ResetMark() {
  for (uint32_t layer : dirtyLayers_) dirtyFrom_[layer] = kClean;
  dirtyLayers_.clear();
  disposedOlder_.clear();
  movedOlder_.clear();
  mark_.art = static_cast<uint32_t>(art_.size());
  mark_.layers = static_cast<uint32_t>(layers_.size());
  mark_.receivingLayer = receivingLayer_;
  mark_.liveArt = liveArt_;
  dirtyFrom_.assign(layers_.size(), kClean);
}

bool Document::UseChanged() const {
  return useOpen_ && (art_.size() != mark_.art || layers_.size() != mark_.layers || !disposedOlder_.empty() ||
                      !movedOlder_.empty() || !dirtyLayers_.empty() || receivingLayer_ != mark_.receivingLayer);
}

void Document::CloseUse() {
  if (!UseChanged()) return;
  Step step{mark_, std::move(disposedOlder_), std::move(movedOlder_), {}};
  step.dirtyLayers = dirtyLayers_;
  steps_.push_back(std::move(step));
  redo_.clear();
  disposedOlder_.clear();
  movedOlder_.clear();
  ResetMark();
}

bool Document::UndoStep() {
  CloseUse();
  if (steps_.empty()) return false;
  UndoneStep undone{std::move(steps_.back()), {}, layers_, receivingLayer_, liveArt_, {}};
  steps_.pop_back();
  const Step& step = undone.step;
  undone.newArt.reserve(art_.size() - step.mark.art);
  for (size_t index = step.mark.art; index < art_.size(); ++index) undone.newArt.push_back(art_[index]);
  for (const MatrixChange& change : step.movedOlder) undone.movedAfter.push_back(art_.matrix(change.art));
  // Put the step's tracking back in place and let UndoChanges take it back.
  ResetMark();
  mark_ = step.mark;
  disposedOlder_ = step.disposedOlder;
  movedOlder_ = step.movedOlder;
  // Each changed layer is cut from its first run: the positions the use
  // noted may have moved since, as later steps were made and undone, while
  // the order of the older art in the runs stays.
  for (uint32_t layer : step.dirtyLayers) {
    dirtyFrom_[layer] = 0;
    dirtyLayers_.push_back(layer);
  }
  UndoChanges();
  ResetMark();
  redo_.push_back(std::move(undone));
  return true;
}

bool Document::RedoStep() {
  CloseUse();  // a use that changed the document ends the redo steps
  if (redo_.empty()) return false;
  UndoneStep undone = std::move(redo_.back());
  redo_.pop_back();
  for (const Art& art : undone.newArt) {
    art_.Add(art.matrix, art.symbol, art.layer, art.kind);
    if (!art.alive) art_.SetAlive(art_.size() - 1, false);
  }
  for (uint32_t art : undone.step.disposedOlder) art_.SetAlive(art, false);
  for (size_t i = 0; i < undone.step.movedOlder.size(); ++i)
    art_.SetMatrix(undone.step.movedOlder[i].art, undone.movedAfter[i]);
  layers_ = std::move(undone.layers);
  receivingLayer_ = undone.receivingLayer;
  liveArt_ = undone.liveArt;
  steps_.push_back(std::move(undone.step));
  ResetMark();
  return true;
}

bool Document::ClearArt() {
  BeginUse();
  if (liveArt_ == 0) return false;
  for (size_t index = 0; index < art_.size(); ++index)
    if (art_.alive(index)) {
      art_.SetAlive(index, false);
      disposedOlder_.push_back(static_cast<uint32_t>(index));
    }
  liveArt_ = 0;
  CloseUse();
  return true;
}

void Document::MarkDirty(uint32_t layer, uint32_t position) {
  if (layer >= mark_.layers) return;  // a new layer goes as a whole
  if (dirtyFrom_[layer] == kClean) dirtyLayers_.push_back(layer);
  if (position < dirtyFrom_[layer]) dirtyFrom_[layer] = position;
}

void Document::Append(uint32_t layer, uint32_t art) {
  std::vector<ArtRun>& runs = layers_[layer].runs;
  // Marked first: when memory runs out in either step, the order is as it
  // was (a run marked as changed that did not is only drawn again).
  const bool extends = !runs.empty() && runs.back().first + runs.back().count == art;
  MarkDirty(layer, static_cast<uint32_t>(extends ? runs.size() - 1 : runs.size()));
  if (extends) {
    ++runs.back().count;
  } else {
    runs.push_back({art, 1});
  }
}

void Document::UndoChanges() {
  const uint32_t firstNew = mark_.art;
  for (uint32_t layer : dirtyLayers_) {
    // From the first changed run on, keep only older art (each run cut
    // below firstNew), joining runs that become consecutive again.
    std::vector<ArtRun>& runs = layers_[layer].runs;
    size_t kept = std::min<size_t>(dirtyFrom_[layer], runs.size());
    for (size_t i = kept; i < runs.size(); ++i) {
      ArtRun run = runs[i];
      if (run.first >= firstNew) continue;
      run.count = std::min(run.count, firstNew - run.first);
      if (kept > 0 && runs[kept - 1].first + runs[kept - 1].count == run.first) {
        runs[kept - 1].count += run.count;
      } else {
        runs[kept++] = run;
      }
    }
    runs.resize(kept);
    dirtyFrom_[layer] = kClean;
  }
  dirtyLayers_.clear();
  while (layers_.size() > mark_.layers) {
    spareOrders_.push_back(std::move(layers_.back().runs));
    spareOrders_.back().clear();
    layers_.pop_back();
  }
  art_.Truncate(mark_.art);
  for (uint32_t art : disposedOlder_) art_.SetAlive(art, true);
  disposedOlder_.clear();
  for (auto change = movedOlder_.rbegin(); change != movedOlder_.rend(); ++change)
    art_.SetMatrix(change->art, change->before);
  movedOlder_.clear();
  receivingLayer_ = mark_.receivingLayer;
  liveArt_ = mark_.liveArt;
}

Status Document::NewInstance(uint32_t symbol, RealPoint center, uint32_t* art) {
  if (symbol >= symbols_.size()) return kBadHandle;
  if (receivingLayer_ >= layers_.size()) return kNoLayer;
  if (art_.size() > kMaxIndex || art_.size() >= artLimit_) return kMemoryFull;
  const uint32_t index = static_cast<uint32_t>(art_.size());
  const bool made = MadeInMemory([&] {
    art_.Add(TranslationMatrix(center.h, center.v), symbol, static_cast<uint16_t>(receivingLayer_),
             ArtKind::kInstance);
    Append(receivingLayer_, index);
  });
  if (!made) {
    art_.Truncate(index);
    return kMemoryFull;
  }
  ++liveArt_;
  *art = index;
  return kNoError;
}

Status Document::BreakLink(uint32_t instance, uint32_t* group) {
  if (instance >= art_.size() || !art_.alive(instance)) return kBadHandle;
  if (art_.kind(instance) != ArtKind::kInstance) return kBadParameter;
  if (art_.size() > kMaxIndex || art_.size() >= artLimit_) return kMemoryFull;
  const uint16_t layer = art_.LayerOf(instance);
  std::vector<ArtRun>& runs = layers_[layer].runs;
  // Usually the instance was just made, on top: look from the top down.
  size_t r = runs.size();
  while (r > 0 && !(runs[r - 1].first <= instance && instance - runs[r - 1].first < runs[r - 1].count)) --r;
  if (r == 0) return kBadHandle;  // a live instance is always in its layer
  const size_t position = r - 1;
  const uint32_t index = static_cast<uint32_t>(art_.size());
  // The plain art goes just behind the instance: the instance's run splits
  // into the part before it, the plain art, and the rest from the instance
  // on. Each step that may run out of memory comes before the order
  // changes; then the art made is taken back.
  const bool made = MadeInMemory([&] {
    art_.Add(art_.matrix(instance), art_.symbol(instance), layer, ArtKind::kGroup);
    MarkDirty(layer, static_cast<uint32_t>(position));
    const ArtRun run = runs[position];
    const uint32_t before = instance - run.first;
    if (before == 0) {
      runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(position), ArtRun{index, 1});
    } else {
      const ArtRun split[2] = {{index, 1}, {instance, run.count - before}};
      runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(position) + 1, split, split + 2);
      runs[position].count = before;
    }
  });
  if (!made) {
    art_.Truncate(index);
    return kMemoryFull;
  }
  ++liveArt_;
  *group = index;
  return kNoError;
}

Status Document::Dispose(uint32_t art) {
  if (art >= art_.size() || !art_.alive(art)) return kBadHandle;
  art_.SetAlive(art, false);
  --liveArt_;
  if (art < mark_.art) {
    // Older art keeps its place in the paint order, to come back on undo.
    disposedOlder_.push_back(art);
  } else {
    // New art on top of its layer (the common case: an instance just
    // broken into plain art) leaves the order at once; elsewhere it stays
    // as a disposed entry, skipped when drawn.
    std::vector<ArtRun>& runs = layers_[art_.LayerOf(art)].runs;
    if (!runs.empty() && runs.back().first + runs.back().count - 1 == art && --runs.back().count == 0)
      runs.pop_back();
  }
  return kNoError;
}

Status Document::InsertLayerOnTop(uint32_t* layer) {
  int32_t index = -1;
  if (!MadeInMemory([&] { index = AddLayer("Layer " + std::to_string(layers_.size() + 1)); }) || index < 0)
    return kMemoryFull;
  receivingLayer_ = static_cast<uint32_t>(index);
  *layer = receivingLayer_;
  return kNoError;
}

Status Document::GetMatrix(uint32_t art, RealMatrix* matrix) const {
  if (art >= art_.size() || !art_.alive(art)) return kBadHandle;
  if (art_.kind(art) != ArtKind::kInstance) return kBadParameter;
  *matrix = art_.matrix(art);
  return kNoError;
}

Status Document::SetMatrix(uint32_t art, const RealMatrix& matrix) {
  if (art >= art_.size() || !art_.alive(art)) return kBadHandle;
  if (art_.kind(art) != ArtKind::kInstance) return kBadParameter;
  if (art < mark_.art) movedOlder_.push_back({art, art_.matrix(art)});
  art_.SetMatrix(art, matrix);
  return kNoError;
}

}  // namespace sim
