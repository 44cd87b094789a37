// The stand-in host's document: symbols, layers in paint order, and the art
// in each layer.
//
// Art lives in one pool of small plain records, addressed by index; each
// layer keeps the indices of its art back to front, as runs of consecutive
// indices. A run of the filter can make millions of instances, so nothing
// here allocates per art.
//
// Undo works on uses of the filter: BeginUse marks the document, and
// UndoChanges takes it back to that mark (new art, new layers, disposals and
// the receiving layer), leaving everything older alone.
//
// The host's own Edit > Undo and Redo walk through a history of steps: each
// use of the filter that changed the document is one step, closed when the
// next use begins or when the user undoes, and so is each Clear. A step keeps
// only what its undo needs (the mark and the lists of older art it changed);
// what a redo needs is saved when the step is undone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "api/types.h"

namespace sim {

// Statuses of the document's operations.
constexpr Status kBadHandle = MakeCode("!hdl");     // a handle the document never gave, or disposed
constexpr Status kBadIndex = MakeCode("!idx");      // an index out of range
constexpr Status kNoSymbol = MakeCode("!sym");      // no symbol is selected in the palette
constexpr Status kBadParameter = MakeCode("parm");  // a null result pointer, an unsupported placement
constexpr Status kNoLayer = MakeCode("!lyr");       // the document has no layer to receive new art
// The most art records a document holds unless told otherwise: far above
// the largest run the filter's dialog allows (4.29 million instances), and
// small enough (28 bytes each) that a hostile parameter record cannot make
// the host take more than about a gigabyte.
constexpr size_t kDefaultArtLimit = size_t{32} << 20;

// A rectangle in points, y growing upwards.
struct Bounds {
  Real left, bottom, right, top;
};

struct Symbol {
  std::string name;
  // The symbol's artwork: SVG markup, kept as given. Its coordinates are
  // ordinary SVG ones (y grows downwards): a point (x, y) of the markup is
  // the point (x, -y) of the symbol with y up.
  std::string artwork;
  Bounds bounds;  // of the artwork, in the symbol's y-up coordinates

  // The centre of the bounds: the point an instance's matrix treats as the
  // origin of the symbol, so that the matrix's translation is where it lands.
  Real centerX() const { return (bounds.left + bounds.right) * 0.5f; }
  Real centerY() const { return (bounds.bottom + bounds.top) * 0.5f; }
};

enum class ArtKind : uint8_t {
  kInstance = 0,  // a live instance of a symbol
  kGroup = 1,     // plain artwork: a copy of the symbol's artwork, made by breaking an instance
};

// One piece of art, as the document gives it out (a copy). The matrix maps
// the symbol's artwork, centred on the origin (the centre of its bounds at
// (0, 0)), onto the page.
struct Art {
  RealMatrix matrix;
  uint32_t symbol;
  uint16_t layer;
  ArtKind kind;
  bool alive;
};

// The art of a document, addressed by index.
//
// A run of the filter can make millions of instances, so each record keeps
// only what cannot be found elsewhere: the matrix and one word holding the
// symbol, the kind and whether the art is alive (28 bytes). The layer of a
// record is the same for long stretches of indices (art is made into the
// receiving layer, and plain art joins the layer of its instance), so the
// pool keeps the index where each stretch starts instead.
//
// Records live in 2 MiB blocks, the size of a huge page, so that growing
// never moves or copies them and a fresh block costs one page fault where
// the system allows it; blocks emptied by an undo stay for the next run.
class ArtPool {
 public:
  static constexpr uint32_t kMaxSymbols = 1u << 30;
  static constexpr size_t kBlockBytes = size_t{2} << 20;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Art operator[](size_t index) const { return Read(index, LayerOf(index)); }

  const RealMatrix& matrix(size_t index) const { return Record(index).matrix; }
  uint32_t symbol(size_t index) const { return Record(index).word & kSymbolMask; }
  ArtKind kind(size_t index) const {
    return (Record(index).word & kGroupBit) != 0 ? ArtKind::kGroup : ArtKind::kInstance;
  }
  bool alive(size_t index) const { return (Record(index).word & kAliveBit) != 0; }
  uint16_t LayerOf(size_t index) const;

  // The record at index, whose layer the caller already knows.
  Art Read(size_t index, uint16_t layer) const {
    const Stored& record = Record(index);
    return {record.matrix, record.word & kSymbolMask, layer,
            (record.word & kGroupBit) != 0 ? ArtKind::kGroup : ArtKind::kInstance, (record.word & kAliveBit) != 0};
  }

  // A live record at the end; symbol is below kMaxSymbols.
  void Add(const RealMatrix& matrix, uint32_t symbol, uint16_t layer, ArtKind kind);
  void SetMatrix(size_t index, const RealMatrix& matrix) { Record(index).matrix = matrix; }
  void SetAlive(size_t index, bool alive) {
    uint32_t& word = Record(index).word;
    word = alive ? (word | kAliveBit) : (word & ~kAliveBit);
  }
  // Drops the records from index size on; their blocks stay allocated.
  void Truncate(size_t size);
  // Bytes allocated for records, the block list and the layer stretches.
  size_t CapacityBytes() const;

 private:
  static constexpr uint32_t kSymbolMask = kMaxSymbols - 1;
  static constexpr uint32_t kGroupBit = 1u << 30;
  static constexpr uint32_t kAliveBit = 1u << 31;
  struct Stored {
    RealMatrix matrix;
    uint32_t word;  // symbol | kGroupBit | kAliveBit
  };
  static_assert(sizeof(Stored) == 28, "art records stay small: a run can make millions");

 public:
  static constexpr size_t kBlockSize = kBlockBytes / sizeof(Stored);  // records per block

 private:
  const Stored& Record(size_t index) const { return blocks_[index / kBlockSize][index % kBlockSize]; }
  Stored& Record(size_t index) { return blocks_[index / kBlockSize][index % kBlockSize]; }
  void AddBlock();
  struct FreeBlock {
    void operator()(Stored* block) const;
  };
  // The first index of each stretch of records in one layer, in order.
  struct LayerStretch {
    uint32_t first;
    uint16_t layer;
  };

  std::vector<std::unique_ptr<Stored[], FreeBlock>> blocks_;
  std::vector<LayerStretch> stretches_;
  size_t size_ = 0;
};

// Consecutive art indices in a layer's paint order: first, first + 1, ...
struct ArtRun {
  uint32_t first;
  uint32_t count;
};

struct Layer {
  std::string name;
  // The layer's art back to front, as runs of consecutive indices: a run of
  // the filter adds its instances one after the other, so a whole layer is
  // usually one run. May hold disposed art, which is skipped: use
  // Document::ForEachArtOfLayer, or Document::PaintOrder for the list.
  std::vector<ArtRun> runs;
};

class Document {
 public:
  Document();

  // --- building a document (the user's own content) ---
  // Empties the document: no symbols, layers, art or selection, and no undo mark.
  void Clear();
  // Adds a symbol at the end of the document's list; returns its index.
  uint32_t AddSymbol(std::string name, std::string artwork, Bounds bounds);
  // Adds a layer above all others; returns its index, or -1 when the
  // document has as many layers as it can hold (65536).
  int32_t AddLayer(std::string name);
  // Sets the layer that receives new art; false when there is no such layer.
  bool SetReceivingLayer(uint32_t layer);
  // Selects a symbol in the palette (-1: none); false when there is no such symbol.
  bool SelectSymbol(int32_t symbol);
  // The most art records (instances and plain art, disposed ones included)
  // the document holds; making more answers kMemoryFull.
  void SetArtLimit(size_t limit) { artLimit_ = limit; }
  size_t artLimit() const { return artLimit_; }

  // --- what is in it ---
  const std::vector<Symbol>& symbols() const { return symbols_; }
  const std::vector<Layer>& layers() const { return layers_; }
  const ArtPool& art() const { return art_; }  // the whole pool, disposed art included
  uint32_t receivingLayer() const { return receivingLayer_; }
  int32_t currentSymbol() const { return currentSymbol_; }  // -1: none
  size_t liveArtCount() const { return liveArt_; }
  size_t liveCount(ArtKind kind) const;
  int64_t redrawCount() const { return redraws_; }
  // Bytes held by the containers that grow with the art (capacities).
  size_t ArtMemoryBytes() const;

  // Calls f(layerIndex, artIndex, art) for every live art, bottom layer
  // first, back to front within a layer. art is a copy, valid during the call.
  template <typename F>
  void ForEachArt(F&& f) const {
    for (uint32_t l = 0; l < layers_.size(); ++l) ForEachArtOfLayer(l, [&](uint32_t index, const Art& art) {
        f(l, index, art);
      });
  }
  // The live art of one layer, back to front: f(index, art).
  template <typename F>
  void ForEachArtOfLayer(uint32_t layer, F&& f) const {
    const uint16_t tag = static_cast<uint16_t>(layer);
    for (const ArtRun& run : layers_[layer].runs)
      for (uint32_t index = run.first, end = run.first + run.count; index < end; ++index)
        if (art_.alive(index)) {
          const Art art = art_.Read(index, tag);
          f(index, art);
        }
  }
  // The indices of one layer's art back to front, disposed art included.
  std::vector<uint32_t> PaintOrder(uint32_t layer) const;

  // --- handles: opaque to the plug-in, checked when they come back ---
  DocumentHandle documentHandle() const;
  bool IsDocument(DocumentHandle document) const { return document == documentHandle(); }
  static ArtHandle ArtHandleOf(uint32_t art);
  static LayerHandle LayerHandleOf(uint32_t layer);
  static SymbolHandle SymbolHandleOf(uint32_t symbol);
  // The index behind a handle; false for a null, unknown or disposed one.
  bool ArtOf(ArtHandle handle, uint32_t* art) const;
  bool LayerOf(LayerHandle handle, uint32_t* layer) const;
  bool SymbolOf(SymbolHandle handle, uint32_t* symbol) const;

  // --- the host's operations ---
  // Marks the start of one use of the filter: UndoChanges takes the
  // document back to this point.
  void BeginUse();
  // Removes every change made since the last BeginUse: new art and layers
  // go, disposed older art comes back, the receiving layer is restored.
  void UndoChanges();

  // --- the host's history of steps (Edit > Undo, Redo, Clear) ---
  // Takes back the last step (the use in progress counts when it changed
  // anything); false when there is nothing to undo.
  bool UndoStep();
  // Does again the step undone last; false when there is nothing to redo.
  bool RedoStep();
  // Disposes of every live art as a step of its own (the layers stay, as
  // after selecting all and clearing in the host); false when there is no art.
  bool ClearArt();
  // The steps Undo and Redo can take now.
  size_t undoSteps() const { return steps_.size() + (UseChanged() ? 1 : 0); }
  size_t redoSteps() const { return UseChanged() ? 0 : redo_.size(); }
  void Redraw() { ++redraws_; }
  // A new instance of symbol centred on center, on top of the receiving layer.
  Status NewInstance(uint32_t symbol, RealPoint center, uint32_t* art);
  // Plain artwork made from an instance, just behind it in its layer; the
  // instance stays until it is disposed of.
  Status BreakLink(uint32_t instance, uint32_t* group);
  Status Dispose(uint32_t art);
  // A new layer above all others, which receives the art made after it.
  Status InsertLayerOnTop(uint32_t* layer);
  // An instance's matrix (the soft transform); plain artwork has none.
  Status GetMatrix(uint32_t art, RealMatrix* matrix) const;
  Status SetMatrix(uint32_t art, const RealMatrix& matrix);

 private:
  static constexpr uint32_t kClean = UINT32_MAX;

  // Whether the use since the last BeginUse changed the document.
  bool UseChanged() const;
  // Ends the use in progress: when it changed the document it becomes the
  // last step, and the steps undone before it can no longer be redone.
  void CloseUse();
  // Marks the document as it stands, with no changes in progress.
  void ResetMark();

  // Notes that this use changed a layer's runs from run position on.
  void MarkDirty(uint32_t layer, uint32_t position);
  // Puts art at the top of a layer's paint order.
  void Append(uint32_t layer, uint32_t art);

  std::vector<Symbol> symbols_;
  std::vector<Layer> layers_;
  ArtPool art_;
  uint32_t receivingLayer_ = 0;
  int32_t currentSymbol_ = -1;
  size_t liveArt_ = 0;
  int64_t redraws_ = 0;
  size_t artLimit_ = kDefaultArtLimit;

  // The undo mark: the state at BeginUse. Art at index artMark or above and
  // layers at layerMark or above are new in this use.
  struct Mark {
    uint32_t art = 0;
    uint32_t layers = 0;
    uint32_t receivingLayer = 0;
    size_t liveArt = 0;
  } mark_;
  // Older art disposed of in this use, to bring back, and older art whose
  // matrix this use changed, with the matrix it had before (in order).
  std::vector<uint32_t> disposedOlder_;
  struct MatrixChange {
    uint32_t art;
    RealMatrix before;
  };
  std::vector<MatrixChange> movedOlder_;
  // Per older layer, the lowest run position this use changed (kClean:
  // none), and the list of such layers.
  std::vector<uint32_t> dirtyFrom_;
  std::vector<uint32_t> dirtyLayers_;
  // Run lists of layers removed by an undo, emptied, kept for the layers of
  // the next run.
  std::vector<std::vector<ArtRun>> spareOrders_;

  // One step of the history: the mark its use began at and what it changed
  // in older art and layers, enough for UndoChanges to take it back.
  struct Step {
    Mark mark;
    std::vector<uint32_t> disposedOlder;
    std::vector<MatrixChange> movedOlder;
    std::vector<uint32_t> dirtyLayers;  // older layers whose runs it changed
  };
  // A step undone, with what its redo puts back: its new art, the layers,
  // the receiving layer and the count of live art as they were after it,
  // and the matrices of older art it changed.
  struct UndoneStep {
    Step step;
    std::vector<Art> newArt;
    std::vector<Layer> layers;
    uint32_t receivingLayer;
    size_t liveArt;
    std::vector<RealMatrix> movedAfter;
  };
  bool useOpen_ = false;  // a BeginUse since the document was built
  std::vector<Step> steps_;
  std::vector<UndoneStep> redo_;
};

}  // namespace sim
