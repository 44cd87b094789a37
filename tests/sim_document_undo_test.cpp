// The document model: art and layers, paint order, handles, and undo of one
// use of the filter, which must never reach the user's own art or the
// results of earlier uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "sim/default_document.h"
#include "sim/document.h"
#include "sim/real_math.h"

namespace {

using sim::ArtKind;
using sim::Document;

// Everything a user could see of a document, for comparing states.
std::string Picture(const Document& document) {
  std::string text;
  for (size_t l = 0; l < document.layers().size(); ++l) {
    const sim::Layer& layer = document.layers()[l];
    text += layer.name + (l == document.receivingLayer() ? " (receives):" : ":");
    for (uint32_t index : document.PaintOrder(static_cast<uint32_t>(l))) {
      const sim::Art& art = document.art()[index];
      if (!art.alive) continue;
      text += art.kind == ArtKind::kInstance ? " i" : " g";
      text += std::to_string(art.symbol) + sim::MatrixText(art.matrix);
    }
    text += "\n";
  }
  return text + "live " + std::to_string(document.liveArtCount());
}

uint32_t MakeInstance(Document& document, uint32_t symbol, float x, float y) {
  uint32_t art = 0;
  EXPECT_EQ(document.NewInstance(symbol, {x, y}, &art), kNoError);
  return art;
}

// A document with the user's own art and the result of an earlier use of
// the filter, and a use in progress.
class UndoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::LoadDefaultDocument(doc);
    userArt = MakeInstance(doc, 0, 1, 1);
    userArt2 = MakeInstance(doc, 1, 2, 2);
    doc.BeginUse();  // an earlier use: an instance, a layer, an instance in it
    earlierArt = MakeInstance(doc, 2, 3, 3);
    uint32_t layer;
    ASSERT_EQ(doc.InsertLayerOnTop(&layer), kNoError);
    earlierInNewLayer = MakeInstance(doc, 3, 4, 4);
    doc.BeginUse();  // the use in progress
    before = Picture(doc);
  }

  // What a preview might do: new art in the old layers and in new ones,
  // disposals and changes of older art, a break of an older instance.
  void MakeChanges() {
    MakeInstance(doc, 4, 5, 5);
    uint32_t layer, group, art;
    ASSERT_EQ(doc.InsertLayerOnTop(&layer), kNoError);
    art = MakeInstance(doc, 5, 6, 6);
    ASSERT_EQ(doc.BreakLink(art, &group), kNoError);
    ASSERT_EQ(doc.Dispose(art), kNoError);
    ASSERT_EQ(doc.Dispose(userArt), kNoError);
    ASSERT_EQ(doc.SetMatrix(earlierArt, sim::TranslationMatrix(-7, -7)), kNoError);
    ASSERT_EQ(doc.SetMatrix(earlierArt, sim::TranslationMatrix(-8, -8)), kNoError);
    ASSERT_EQ(doc.BreakLink(userArt2, &group), kNoError);  // the group lands in layer 1
    ASSERT_EQ(doc.SetReceivingLayer(0), true);
    MakeInstance(doc, 0, 9, 9);
    ASSERT_NE(Picture(doc), before);
  }

  Document doc;
  uint32_t userArt = 0, userArt2 = 0, earlierArt = 0, earlierInNewLayer = 0;
  std::string before;
};

TEST_F(UndoTest, RemovesEveryChangeOfTheUseAndNothingOlder) {
  MakeChanges();
  doc.UndoChanges();
  EXPECT_EQ(Picture(doc), before);
  EXPECT_EQ(doc.layers().size(), 2u);
  EXPECT_EQ(doc.receivingLayer(), 1u);
  // The older art is all there and usable again.
  for (uint32_t art : {userArt, userArt2, earlierArt, earlierInNewLayer}) {
    uint32_t back;
    EXPECT_TRUE(doc.ArtOf(Document::ArtHandleOf(art), &back)) << art;
  }
}

TEST_F(UndoTest, RepeatsWithinOneUse) {
  // Every preview of a dialog undoes the one before.
  for (int preview = 0; preview < 3; ++preview) {
    MakeChanges();
    doc.UndoChanges();
    EXPECT_EQ(Picture(doc), before) << "preview " << preview;
  }
  doc.UndoChanges();  // nothing left to undo
  EXPECT_EQ(Picture(doc), before);
}

TEST_F(UndoTest, ResultOfAFinishedUseStays) {
  MakeChanges();
  const std::string result = Picture(doc);
  doc.BeginUse();
  doc.UndoChanges();
  EXPECT_EQ(Picture(doc), result);
  MakeInstance(doc, 1, 0, 0);
  doc.UndoChanges();
  EXPECT_EQ(Picture(doc), result);
}

TEST_F(UndoTest, ArtOfAnUndoneUseHasNoHandle) {
  const uint32_t art = MakeInstance(doc, 0, 0, 0);
  doc.UndoChanges();
  uint32_t back;
  EXPECT_FALSE(doc.ArtOf(Document::ArtHandleOf(art), &back));
  EXPECT_EQ(doc.SetMatrix(art, sim::kIdentityMatrix), sim::kBadHandle);
  EXPECT_EQ(doc.Dispose(art), sim::kBadHandle);
}

TEST(DocumentArt, NewInstancesGoOnTopOfTheReceivingLayerCentredWhereAsked) {
  Document doc;
  sim::LoadDefaultDocument(doc);
  const uint32_t first = MakeInstance(doc, 2, 30, -4);
  const uint32_t second = MakeInstance(doc, 0, 0, 0);
  ASSERT_EQ(doc.PaintOrder(0), (std::vector<uint32_t>{first, second}));
  const sim::Art& art = doc.art()[first];
  EXPECT_EQ(art.kind, ArtKind::kInstance);
  EXPECT_EQ(art.symbol, 2u);
  EXPECT_EQ(sim::MatrixText(art.matrix), "[1 0 0 1 30 -4]");
  uint32_t unused;
  EXPECT_EQ(doc.NewInstance(6, {0, 0}, &unused), sim::kBadHandle);  // no seventh symbol
  Document empty;
  empty.AddSymbol("Dot", "<circle r=\"1\"/>", {-1, -1, 1, 1});
  EXPECT_EQ(empty.NewInstance(0, {0, 0}, &unused), sim::kNoLayer);
}

TEST(DocumentArt, BreakLinkPutsAGroupInTheInstancesPlace) {
  Document doc;
  sim::LoadDefaultDocument(doc);
  const uint32_t below = MakeInstance(doc, 0, 0, 0);
  const uint32_t instance = MakeInstance(doc, 3, 10, 20);
  const uint32_t above = MakeInstance(doc, 1, 0, 0);
  RealMatrix m = sim::TranslationMatrix(10, 20);
  sim::ConcatRotate(m, 1);
  ASSERT_EQ(doc.SetMatrix(instance, m), kNoError);

  uint32_t group;
  ASSERT_EQ(doc.BreakLink(instance, &group), kNoError);
  EXPECT_EQ(doc.PaintOrder(0), (std::vector<uint32_t>{below, group, instance, above}));
  const sim::Art& made = doc.art()[group];
  EXPECT_EQ(made.kind, ArtKind::kGroup);
  EXPECT_EQ(made.symbol, 3u);
  EXPECT_EQ(sim::MatrixText(made.matrix), sim::MatrixText(m));
  EXPECT_EQ(doc.liveCount(ArtKind::kInstance), 3u);

  ASSERT_EQ(doc.Dispose(instance), kNoError);
  std::vector<uint32_t> live;
  doc.ForEachArt([&](uint32_t, uint32_t index, const sim::Art&) { live.push_back(index); });
  EXPECT_EQ(live, (std::vector<uint32_t>{below, group, above}));
  EXPECT_EQ(doc.liveCount(ArtKind::kInstance), 2u);
  EXPECT_EQ(doc.liveCount(ArtKind::kGroup), 1u);
  EXPECT_EQ(doc.liveArtCount(), 3u);

  // Plain artwork has no soft transform and cannot be broken again.
  RealMatrix read;
  EXPECT_EQ(doc.GetMatrix(group, &read), sim::kBadParameter);
  EXPECT_EQ(doc.BreakLink(group, &group), sim::kBadParameter);
  EXPECT_EQ(doc.Dispose(instance), sim::kBadHandle);  // already gone
}

TEST(DocumentArt, BreakingTheTopInstanceAndDisposingItLeavesNoTrace) {
  // The generator's pattern: make, break, dispose; the paint order holds
  // only the groups.
  Document doc;
  sim::LoadDefaultDocument(doc);
  std::vector<uint32_t> groups;
  for (int k = 0; k < 4; ++k) {
    const uint32_t instance = MakeInstance(doc, 0, static_cast<float>(k), 0);
    uint32_t group;
    ASSERT_EQ(doc.BreakLink(instance, &group), kNoError);
    ASSERT_EQ(doc.Dispose(instance), kNoError);
    groups.push_back(group);
  }
  EXPECT_EQ(doc.PaintOrder(0), groups);
}

TEST(DocumentLayers, InsertedLayerGoesAboveAllAndReceivesNewArt) {
  Document doc;
  sim::LoadDefaultDocument(doc);
  doc.AddLayer("Sketch");  // a second user layer; Layer 1 still receives art
  uint32_t second, third;
  ASSERT_EQ(doc.InsertLayerOnTop(&second), kNoError);
  ASSERT_EQ(doc.InsertLayerOnTop(&third), kNoError);
  EXPECT_EQ(second, 2u);
  EXPECT_EQ(third, 3u);
  EXPECT_EQ(doc.layers()[2].name, "Layer 3");
  EXPECT_EQ(doc.layers()[3].name, "Layer 4");
  EXPECT_EQ(doc.receivingLayer(), third);
  const uint32_t art = MakeInstance(doc, 0, 0, 0);
  EXPECT_EQ(doc.PaintOrder(third), std::vector<uint32_t>{art});
  EXPECT_EQ(doc.art()[art].layer, third);
}

TEST(DocumentHandles, OnlyHandlesTheDocumentGaveAreAccepted) {
  Document doc;
  sim::LoadDefaultDocument(doc);
  const uint32_t art = MakeInstance(doc, 0, 0, 0);
  const uint32_t disposed = MakeInstance(doc, 0, 0, 0);
  ASSERT_EQ(doc.Dispose(disposed), kNoError);
  uint32_t index = 12345;

  EXPECT_TRUE(doc.ArtOf(Document::ArtHandleOf(art), &index));
  EXPECT_EQ(index, art);
  EXPECT_TRUE(doc.SymbolOf(Document::SymbolHandleOf(5), &index));
  EXPECT_EQ(index, 5u);
  EXPECT_TRUE(doc.LayerOf(Document::LayerHandleOf(0), &index));
  EXPECT_EQ(index, 0u);

  index = 777;
  const struct {
    const char* what;
    bool accepted;
  } bad[] = {
      {"null art", doc.ArtOf(nullptr, &index)},
      {"disposed art", doc.ArtOf(Document::ArtHandleOf(disposed), &index)},
      {"art never made", doc.ArtOf(Document::ArtHandleOf(99), &index)},
      {"a symbol handle as art", doc.ArtOf(reinterpret_cast<ArtHandle>(Document::SymbolHandleOf(0)), &index)},
      {"a layer handle as art", doc.ArtOf(reinterpret_cast<ArtHandle>(Document::LayerHandleOf(0)), &index)},
      {"an arbitrary pointer as art", doc.ArtOf(reinterpret_cast<ArtHandle>(&doc), &index)},
      {"all ones as art", doc.ArtOf(reinterpret_cast<ArtHandle>(~uintptr_t{0}), &index)},
      {"symbol past the end", doc.SymbolOf(Document::SymbolHandleOf(6), &index)},
      {"an art handle as symbol", doc.SymbolOf(reinterpret_cast<SymbolHandle>(Document::ArtHandleOf(0)), &index)},
      {"null layer", doc.LayerOf(nullptr, &index)},
      {"layer past the end", doc.LayerOf(Document::LayerHandleOf(1), &index)},
  };
  for (const auto& b : bad) EXPECT_FALSE(b.accepted) << b.what;
  EXPECT_EQ(index, 777u) << "a refused handle leaves the result alone";
  EXPECT_TRUE(doc.IsDocument(doc.documentHandle()));
  EXPECT_FALSE(doc.IsDocument(nullptr));
}

TEST(DocumentMemory, ArtIsSmallAndPlain) {
  // Millions of instances: each costs its pool record plus one paint-order entry.
  EXPECT_LE(sizeof(sim::Art), 32u);
  Document doc;
  sim::LoadDefaultDocument(doc);
  const size_t empty = doc.ArtMemoryBytes();
  for (int k = 0; k < 100000; ++k) MakeInstance(doc, static_cast<uint32_t>(k % 6), 0, 0);
  EXPECT_LT(static_cast<double>(doc.ArtMemoryBytes() - empty) / 100000, 100.0);
}

// The document against a plain model of it (one list of art per layer)
// under long random sequences of the host's operations: paint orders kept
// as runs of indices must split, shrink and join back without ever
// changing what a user sees, and an undo must give back the exact state of
// its mark.
struct ModelArt {
  uint32_t symbol;
  ArtKind kind;
  bool alive;
  float x;
};
struct Model {
  std::vector<std::vector<uint32_t>> layers;
  std::vector<ModelArt> art;
  uint32_t receiving = 0;
};

std::string ModelPicture(const Model& model) {
  std::string text;
  for (size_t l = 0; l < model.layers.size(); ++l) {
    text += std::to_string(l) + (l == model.receiving ? "*:" : ":");
    for (uint32_t index : model.layers[l]) {
      const ModelArt& art = model.art[index];
      if (!art.alive) continue;
      text += " " + std::to_string(index) + (art.kind == ArtKind::kInstance ? "i" : "g") + std::to_string(art.symbol) +
              "@" + std::to_string(art.x);
    }
    text += "\n";
  }
  return text;
}

std::string DocumentPicture(const Document& doc) {
  std::string text;
  for (uint32_t l = 0; l < doc.layers().size(); ++l) {
    text += std::to_string(l) + (l == doc.receivingLayer() ? "*:" : ":");
    doc.ForEachArtOfLayer(l, [&](uint32_t index, const sim::Art& art) {
      EXPECT_EQ(art.layer, l) << index;
      EXPECT_EQ(doc.art()[index].layer, l) << index;
      text += " " + std::to_string(index) + (art.kind == ArtKind::kInstance ? "i" : "g") +
              std::to_string(art.symbol) + "@" + std::to_string(art.matrix.tx);
    });
    text += "\n";
  }
  return text;
}

TEST(DocumentRuns, RandomOperationsMatchAPlainModel) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    auto below = [&](size_t n) { return static_cast<uint32_t>(random() % n); };
    Document doc;
    sim::LoadDefaultDocument(doc);
    Model model;
    model.layers.resize(1);
    Model mark = model;
    doc.BeginUse();
    auto liveArt = [&](bool instancesOnly) {
      std::vector<uint32_t> live;
      for (uint32_t i = 0; i < model.art.size(); ++i)
        if (model.art[i].alive && (!instancesOnly || model.art[i].kind == ArtKind::kInstance)) live.push_back(i);
      return live;
    };
    for (int step = 0; step < 300; ++step) {
      const uint32_t what = below(100);
      std::string did;
      if (what < 45) {  // new instances, most often several in a row
        for (uint32_t n = 1 + below(4); n > 0; --n) {
          const uint32_t symbol = below(6);
          const float x = static_cast<float>(model.art.size());
          uint32_t art;
          ASSERT_EQ(doc.NewInstance(symbol, {x, 0}, &art), kNoError);
          ASSERT_EQ(art, model.art.size());
          model.art.push_back({symbol, ArtKind::kInstance, true, x});
          model.layers[model.receiving].push_back(art);
        }
        did = "new";
      } else if (what < 62) {  // break an instance, and most often dispose of it
        const std::vector<uint32_t> live = liveArt(true);
        if (live.empty()) continue;
        const uint32_t instance = live[below(live.size())];
        uint32_t group;
        ASSERT_EQ(doc.BreakLink(instance, &group), kNoError);
        ASSERT_EQ(group, model.art.size());
        ModelArt copy = model.art[instance];
        copy.kind = ArtKind::kGroup;
        model.art.push_back(copy);
        for (auto& order : model.layers) {
          auto place = std::find(order.begin(), order.end(), instance);
          if (place != order.end()) order.insert(place, group);
        }
        if (below(4) != 0) {
          ASSERT_EQ(doc.Dispose(instance), kNoError);
          model.art[instance].alive = false;
        }
        did = "break " + std::to_string(instance);
      } else if (what < 72) {  // dispose of any live art
        const std::vector<uint32_t> live = liveArt(false);
        if (live.empty()) continue;
        const uint32_t art = live[below(live.size())];
        ASSERT_EQ(doc.Dispose(art), kNoError);
        model.art[art].alive = false;
        did = "dispose " + std::to_string(art);
      } else if (what < 78) {
        uint32_t layer;
        ASSERT_EQ(doc.InsertLayerOnTop(&layer), kNoError);
        model.layers.emplace_back();
        model.receiving = layer;
        did = "layer";
      } else if (what < 84) {
        const uint32_t layer = below(model.layers.size());
        ASSERT_TRUE(doc.SetReceivingLayer(layer));
        model.receiving = layer;
        did = "receive " + std::to_string(layer);
      } else if (what < 90) {
        doc.BeginUse();
        mark = model;
        did = "begin";
      } else {
        doc.UndoChanges();
        model = mark;
        did = "undo";
      }
      ASSERT_EQ(DocumentPicture(doc), ModelPicture(model)) << "seed " << seed << " step " << step << " " << did;
      size_t live = 0;
      for (const ModelArt& art : model.art) live += art.alive;
      ASSERT_EQ(doc.liveArtCount(), live) << "seed " << seed << " step " << step;
      ASSERT_EQ(doc.art().size(), model.art.size()) << "seed " << seed << " step " << step;
    }
  }
}

// The host's history: each use of the filter that changed the document is a
// step, and so is each clear. A random walk of uses (some cancelled: their
// art undone within the use), clears, undos and redos is compared with a
// plain list of pictures and a position in it.
class DocumentHistory : public ::testing::TestWithParam<unsigned> {
 protected:
  // Live art indices, optionally of one kind.
  std::vector<uint32_t> Live(const Document& doc, bool instancesOnly) {
    std::vector<uint32_t> live;
    for (uint32_t i = 0; i < doc.art().size(); ++i)
      if (doc.art().alive(i) && (!instancesOnly || doc.art().kind(i) == ArtKind::kInstance)) live.push_back(i);
    return live;
  }
  // One use's changes: new instances, sometimes a new layer, a break of an
  // older instance, a disposal and a move of older art, a receiving layer.
  void Changes(Document& doc, std::mt19937& random) {
    const auto pick = [&](const std::vector<uint32_t>& from) { return from[random() % from.size()]; };
    for (unsigned n = 1 + random() % 4; n > 0; --n)
      MakeInstance(doc, random() % 6, static_cast<float>(random() % 50), static_cast<float>(random() % 50));
    uint32_t made;
    if (random() % 3 == 0) {
      ASSERT_EQ(doc.InsertLayerOnTop(&made), kNoError);
      MakeInstance(doc, 1, 7, 7);
    }
    if (const auto instances = Live(doc, true); !instances.empty() && random() % 2 == 0) {
      const uint32_t instance = pick(instances);
      ASSERT_EQ(doc.SetMatrix(instance, sim::TranslationMatrix(-1.0f * (random() % 9), 3)), kNoError);
      ASSERT_EQ(doc.BreakLink(pick(instances), &made), kNoError);
    }
    if (const auto live = Live(doc, false); live.size() > 2 && random() % 2 == 0) {
      ASSERT_EQ(doc.Dispose(pick(live)), kNoError);
    }
    doc.SetReceivingLayer(random() % doc.layers().size());
  }
};

TEST_P(DocumentHistory, UndoAndRedoWalkThroughTheStepsOfAPlainModel) {
  std::mt19937 random(GetParam());
  Document doc;
  sim::LoadDefaultDocument(doc);
  std::vector<std::string> pictures{Picture(doc)};
  size_t at = 0;  // pictures[at] is what the document shows
  for (int move = 0; move < 300; ++move) {
    SCOPED_TRACE("move " + std::to_string(move));
    switch (random() % 6) {
      case 0:
      case 1:  // a use of the filter: a step
        doc.BeginUse();
        Changes(doc, random);
        pictures.resize(at + 1);
        pictures.push_back(Picture(doc));
        ++at;
        break;
      case 2:  // a cancelled use: its previews undone, no step
        doc.BeginUse();
        Changes(doc, random);
        doc.UndoChanges();
        break;
      case 3:
        ASSERT_EQ(doc.UndoStep(), at > 0);
        if (at > 0) --at;
        break;
      case 4:
        ASSERT_EQ(doc.RedoStep(), at + 1 < pictures.size());
        if (at + 1 < pictures.size()) ++at;
        break;
      case 5: {
        const bool any = doc.liveArtCount() > 0;
        ASSERT_EQ(doc.ClearArt(), any);
        ASSERT_EQ(doc.liveArtCount(), 0u);
        if (any) {
          pictures.resize(at + 1);
          pictures.push_back(Picture(doc));
          ++at;
        }
        break;
      }
    }
    ASSERT_EQ(Picture(doc), pictures[at]);
    ASSERT_EQ(doc.undoSteps(), at);
    ASSERT_EQ(doc.redoSteps(), pictures.size() - 1 - at);
  }
  // Everything undone gives the document as it was built, and every art
  // handed out since is refused.
  while (doc.UndoStep()) {}
  EXPECT_EQ(Picture(doc), pictures[0]);
  EXPECT_EQ(doc.art().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, DocumentHistory, ::testing::Values(1u, 2u, 3u, 4u));

// Three uses, two undos, one redo: the counts follow, and a new use after
// an undo ends the redo.
TEST(DocumentHistorySteps, CountsFollowUndoAndRedoAndANewUseEndsRedo) {
  Document doc;
  sim::LoadDefaultDocument(doc);
  for (uint32_t use = 1; use <= 3; ++use) {
    doc.BeginUse();
    for (uint32_t n = 0; n < use; ++n) MakeInstance(doc, 0, 0, 0);
  }
  EXPECT_EQ(doc.liveArtCount(), 6u);
  EXPECT_TRUE(doc.UndoStep());
  EXPECT_EQ(doc.liveArtCount(), 3u);
  EXPECT_TRUE(doc.UndoStep());
  EXPECT_EQ(doc.liveArtCount(), 1u);
  EXPECT_TRUE(doc.RedoStep());
  EXPECT_EQ(doc.liveArtCount(), 3u);
  doc.BeginUse();
  MakeInstance(doc, 1, 0, 0);
  EXPECT_FALSE(doc.RedoStep());
  EXPECT_EQ(doc.liveArtCount(), 4u);
  EXPECT_EQ(doc.undoSteps(), 3u);
}

TEST(DefaultDocument, SixDistinctColouredSymbolsOneLayerFirstSelected) {
  Document doc;
  doc.AddLayer("old");
  sim::LoadDefaultDocument(doc);
  ASSERT_EQ(doc.symbols().size(), 6u);
  ASSERT_EQ(doc.layers().size(), 1u);
  EXPECT_EQ(doc.layers()[0].name, "Layer 1");
  EXPECT_EQ(doc.receivingLayer(), 0u);
  EXPECT_EQ(doc.currentSymbol(), 0);
  EXPECT_EQ(doc.liveArtCount(), 0u);
  std::vector<std::string> names, fills;
  for (const sim::Symbol& symbol : doc.symbols()) {
    names.push_back(symbol.name);
    const size_t at = symbol.artwork.find("fill=\"#");
    ASSERT_NE(at, std::string::npos) << symbol.name;
    fills.push_back(symbol.artwork.substr(at, 14));
    const double width = symbol.bounds.right - symbol.bounds.left;
    const double height = symbol.bounds.top - symbol.bounds.bottom;
    EXPECT_GT(width, 15) << symbol.name;
    EXPECT_LE(width, 25) << symbol.name;
    EXPECT_GT(height, 15) << symbol.name;
    EXPECT_LE(height, 25) << symbol.name;
  }
  for (size_t i = 0; i < 6; ++i)
    for (size_t j = i + 1; j < 6; ++j) {
      EXPECT_NE(names[i], names[j]);
      EXPECT_NE(fills[i], fills[j]) << names[i] << " and " << names[j];
    }
  // Loading marks a use: an undo cannot take the document apart.
  doc.UndoChanges();
  EXPECT_EQ(doc.symbols().size(), 6u);
  EXPECT_EQ(doc.layers().size(), 1u);
}

}  // namespace
