// The document the export and picture benchmarks measure: the built-in
// symbols placed a million times, each instance scaled, turned and moved
// differently, so that the numbers written are not all alike.
#pragma once

#include "sim/default_document.h"
#include "sim/document.h"
#include "sim/real_math.h"

namespace bench {

constexpr int kMillion = 1000000;

// Built once per kind and kept: plain (every instance broken into plain
// artwork) or instances.
inline const sim::Document& MillionInstances(bool plain = false) {
  static sim::Document documents[2];
  sim::Document& doc = documents[plain];
  if (doc.liveArtCount() == 0) {
    sim::LoadDefaultDocument(doc);
    for (int k = 0; k < kMillion; ++k) {
      uint32_t art;
      doc.NewInstance(static_cast<uint32_t>(k % 6), {0, 0}, &art);
      RealMatrix m;
      doc.GetMatrix(art, &m);
      sim::ConcatScale(m, 1.0f + static_cast<float>(k % 7) * 0.1f, 0.9f);
      sim::ConcatRotate(m, static_cast<float>(k) * 0.001f);
      sim::ConcatTranslate(m, static_cast<float>(k % 1000) * 20.5f, static_cast<float>(k / 1000) * 19.25f);
      doc.SetMatrix(art, m);
      if (plain) {
        uint32_t group;
        doc.BreakLink(art, &group);
        doc.Dispose(art);
      }
    }
  }
  return doc;
}

}  // namespace bench
