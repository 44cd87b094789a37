/*
 * Generates the symbol instances for one run. GenerateSymbols takes back the previous run's
 * changes, finds the current document and palette symbol, and has StartRun load one RunState from
 * the block. It then makes layer count plus one passes. Each pass (RunLayerPass) picks its symbol
 * and slot count and runs its rows; each row (RunRow) runs its slots; each slot (RunSlot) draws
 * its transform and may place an instance. The running values advance after every slot, row and
 * pass (EndPass), and the shared work counter stops an oversized run with kMemoryFull.
 */
#include "plugin/generator/generate_symbols.h"

#include "plugin/generator/slot_fill.h"
#include "plugin/generator/instance_placement.h"
#include "plugin/generator/run_state.h"
#include "plugin/generator/symbol_choice.h"
#include "plugin/host/suite_table.h"

namespace {

// Stored percents become factors: 150 gives 1.5.
constexpr float kPercent = 0.01f;

float Percent(const ParamBlock& block, int32_t slot) { return block.slot[slot].f * kPercent; }

bool Flag(const ParamBlock& block, int32_t slot) { return block.slot[slot].i != 0; }

// Reads the block into the run's step values and sets the running values
// to their start values. The percents are converted first, then the seven
// angles through the host, in a fixed order.
void StartRun(const ParamBlock& block, RunState& state) {
  // The page picks which variant of a setting is read: Headline gives start values, LayerFactor
  // the per-pass changes that EndPass applies, and BasicRow the row steps and the pass offset.
  const auto slotOf = [](int32_t base, SettingsPage page) {
    return PageSlot(base, static_cast<int32_t>(page));
  };
  constexpr SettingsPage kP0 = SettingsPage::Headline;
  constexpr SettingsPage kP1 = SettingsPage::LayerFactor;
  constexpr SettingsPage kP2 = SettingsPage::BasicRow;

  state.baseScale = Percent(block, slotOf(kSlotSetupScale, kP0));
  state.slotScaleStep = Percent(block, slotOf(kSlotSymbolToSymbolScale, kP0));
  state.scaleJitterH = Percent(block, slotOf(kSlotJitterScaleX, kP0));
  state.scaleJitterV = Percent(block, slotOf(kSlotJitterScaleY, kP0));
  state.baseScaleStep = Percent(block, slotOf(kSlotSetupScale, kP1));
  state.passScaleStep = Percent(block, slotOf(kSlotSymbolToSymbolScale, kP1));
  state.scaleJitterStepH = Percent(block, slotOf(kSlotJitterScaleX, kP1));
  state.scaleJitterStepV = Percent(block, slotOf(kSlotJitterScaleY, kP1));
  state.rowScaleStep = Percent(block, slotOf(kSlotSetupScale, kP2));

  // The host's math suite converts degrees to radians, one call per angle in this order.
  const AIRealMathSuite* math = sRealMath();
  state.baseAngle = math->DegreeToRadian(block.slot[slotOf(kSlotSetupAngle, kP0)].f);
  state.slotAngleStep = math->DegreeToRadian(block.slot[slotOf(kSlotSymbolToSymbolAngle, kP0)].f);
  state.angleJitter = math->DegreeToRadian(block.slot[slotOf(kSlotJitterAngle, kP0)].f);
  state.baseAngleStep = math->DegreeToRadian(block.slot[slotOf(kSlotSetupAngle, kP1)].f);
  state.passAngleStep = math->DegreeToRadian(block.slot[slotOf(kSlotSymbolToSymbolAngle, kP1)].f);
  state.angleJitterStep = math->DegreeToRadian(block.slot[slotOf(kSlotJitterAngle, kP1)].f);
  state.rowAngleStep = math->DegreeToRadian(block.slot[slotOf(kSlotSetupAngle, kP2)].f);

  state.startH = block.slot[slotOf(kSlotStartX, kP0)].f;
  state.startV = block.slot[slotOf(kSlotStartY, kP0)].f;
  state.startStepH = block.slot[slotOf(kSlotStartX, kP1)].f;
  state.startStepV = block.slot[slotOf(kSlotStartY, kP1)].f;
  state.passOffsetH = block.slot[slotOf(kSlotStartX, kP2)].f;
  state.passOffsetV = block.slot[slotOf(kSlotStartY, kP2)].f;
  state.slotStepH = block.slot[slotOf(kSlotGapX, kP0)].f;
  state.slotStepV = block.slot[slotOf(kSlotGapY, kP0)].f;
  state.slotStepStepH = block.slot[slotOf(kSlotGapX, kP1)].f;
  state.slotStepStepV = block.slot[slotOf(kSlotGapY, kP1)].f;
  state.rowShiftH = block.slot[slotOf(kSlotGapX, kP2)].f;
  state.rowShiftV = block.slot[slotOf(kSlotGapY, kP2)].f;
  state.positionJitterH = block.slot[slotOf(kSlotJitterX, kP0)].f;
  state.positionJitterV = block.slot[slotOf(kSlotJitterY, kP0)].f;
  state.positionJitterStepH = block.slot[slotOf(kSlotJitterX, kP1)].f;
  state.positionJitterStepV = block.slot[slotOf(kSlotJitterY, kP1)].f;

  // Counts are copied raw and may be negative or huge; PassSlotCount, WrappingAdd and the work
  // limit deal with them later.
  state.baseSlotCount = block.slot[slotOf(kSlotSymbols, kP0)].i;
  state.baseSlotCountStep = block.slot[slotOf(kSlotSymbols, kP1)].i;
  state.pulse = block.slot[slotOf(kSlotPulse, kP0)].i;
  state.pulseStep = block.slot[slotOf(kSlotPulse, kP1)].i;
  state.fillMode = block.slot[kSlotFillMode].i;

  state.randomSymbolPerSlot = Flag(block, slotOf(kSlotRandomSymbols, kP0));
  state.randomSymbolPerPass = Flag(block, slotOf(kSlotRandomSymbols, kP1));
  state.orderedSymbolPerSlot = Flag(block, slotOf(kSlotOrderedSymbols, kP0));
  state.orderedSymbolPerPass = Flag(block, slotOf(kSlotOrderedSymbols, kP1));
  state.linkProportional = Flag(block, kSlotLinkProportional);
  state.randomSlotCount = Flag(block, kSlotRandomSymbolCount);
  state.breakLink = Flag(block, kSlotBreakLink);

  // The pass scale and angle start neutral and change only in EndPass; the row and slot values are
  // reset in RunLayerPass and RunRow.
  state.passScale = 1.0f;
  state.passAngle = 0.0f;
  state.rowCounter = 0;
  state.orderCounter = 0;
}

// The slots per row of the pass: the base count, or a random part of it.
// Never below 1; with the random count and a base of 2 or more, always
// below the base.
int32_t PassSlotCount(const RunState& state) {
  int32_t count = state.baseSlotCount;
  if (state.randomSlotCount) {
    // A base of 10 with a draw of 0.37 gives 3.7, truncated to 3.
    count = TruncateToInt32(sRandom()->FloatRnd() * static_cast<float>(state.baseSlotCount));
    // A draw of 1, which the host should never give, would keep the base.
    if (state.baseSlotCount >= 2 && count >= state.baseSlotCount) {
      count = state.baseSlotCount - 1;
    }
  }
  // A base of 1 draws 0, and a negative base gives a negative count; both become 1.
  return count < 1 ? 1 : count;
}

// Counts one pass or slot of the run's work; false when the run has done
// all it may (kMaxRunWork).
bool CountWork(RunState& state) { return ++state.work <= kMaxRunWork; }

// The transform is computed before the fill test, so every slot takes its six draws whether it is
// filled or not, and the fill pattern never shifts later draws.
Status RunSlot(RunState& state) {
  const SlotTransform transform = ComputeSlotTransform(state);
  ChooseSlotSymbol(state);
  if (IsSlotFilled(state.fillMode, state.pass, state.slot, state.slotCount, state.rowCounter,
                   state.fillCount)) {
    ++state.fillCount;
    const Status status = PlaceInstance(state, transform);
    if (status != kNoError) return status;
  }

  state.positionH = state.positionH + state.slotStepH;
  state.positionV = state.positionV + state.slotStepV;
  state.slotScale = state.slotScale * state.slotScaleStep;
  state.slotAngle = state.slotAngle + state.slotAngleStep;

  // With pulse 2, the counter runs 0, 1, 2 and then resets, so the slot scale and angle restart
  // every third slot. A negative pulse is never reached, because the counter starts at 0 and only
  // grows.
  if (state.pulseCounter == state.pulse) {
    state.slotScale = 1.0f;
    state.slotAngle = 0.0f;
    state.pulseCounter = 0;
  } else {
    ++state.pulseCounter;
  }
  return kNoError;
}

Status RunRow(RunState& state, int32_t row) {
  const float rowIndex = static_cast<float>(row);
  // With a start of 100 and a row shift of 20, row 2 starts at 140.
  state.positionH = state.startH + rowIndex * state.rowShiftH;
  state.positionV = state.startV + rowIndex * state.rowShiftV;
  state.slotScale = 1.0f;
  state.slotAngle = 0.0f;
  state.pulseCounter = 0;
  state.fillCount = 0;

  for (int32_t k = 0; k < state.slotCount; ++k) {
    state.slot = k;
    // Work is counted before each slot, so a row of billions of slots ends at kMaxRunWork.
    if (!CountWork(state)) return kMemoryFull;
    const Status status = RunSlot(state);
    if (status != kNoError) return status;
  }

  // The row counter is not reset between passes. With 3 slots per row it runs 0, 1, 2, 0, … across
  // rows and passes, and IsSlotFilled reads it.
  ++state.rowCounter;
  if (state.rowCounter >= state.slotCount) state.rowCounter = 0;
  // The row scale and angle build up over the rows of a pass; RunLayerPass resets them at the
  // start of the next pass.
  state.rowScale = state.rowScale * state.rowScaleStep;
  state.rowAngle = state.rowAngle + state.rowAngleStep;
  return kNoError;
}

void EndPass(RunState& state) {
  state.startH = state.startH + state.startStepH;
  state.startV = state.startV + state.startStepV;
  state.slotStepH = state.slotStepH + state.slotStepStepH;
  state.slotStepV = state.slotStepV + state.slotStepStepV;
  state.baseScale = state.baseScale * state.baseScaleStep;
  state.baseAngle = state.baseAngle + state.baseAngleStep;
  state.positionJitterH = state.positionJitterH + state.positionJitterStepH;
  state.positionJitterV = state.positionJitterV + state.positionJitterStepV;
  state.scaleJitterH = state.scaleJitterH + state.scaleJitterStepH;
  state.scaleJitterV = state.scaleJitterV + state.scaleJitterStepV;
  state.angleJitter = state.angleJitter + state.angleJitterStep;
  state.passScale = state.passScale * state.passScaleStep;
  state.passAngle = state.passAngle + state.passAngleStep;
  // Counts wrap instead of overflowing, since a stored record may hold any step.
  state.baseSlotCount = WrappingAdd(state.baseSlotCount, state.baseSlotCountStep);
  state.pulse = WrappingAdd(state.pulse, state.pulseStep);
}

Status RunLayerPass(const ParamBlock& block, RunState& state) {
  // An ordered choice per slot starts the symbol order again at every pass.
  if (state.orderedSymbolPerSlot) state.orderCounter = 0;
  ChoosePassSymbol(state);
  // The slot count is chosen after the pass symbol, so any draws ChoosePassSymbol makes come
  // before the random count's draw.
  state.slotCount = PassSlotCount(state);

  // The first pass draws into the current layer; each later pass first inserts a new layer above
  // all others and stops the run if the host refuses.
  if (state.pass > 0) {
    const Status status = sLayer()->InsertLayer(nullptr, kPlaceAboveAll, nullptr);
    if (status != kNoError) return status;
  }

  state.rowScale = 1.0f;
  state.rowAngle = 0.0f;
  // A negative row count makes no rows, as 0 does.
  for (int32_t row = 0; row < block.slot[PageSlot(kSlotSymbols, 2)].i; ++row) {
    const Status status = RunRow(state, row);
    if (status != kNoError) return status;
  }

  EndPass(state);
  return kNoError;
}

}  // namespace

Status GenerateSymbols(ParamBlock& block) {
  if (Flag(block, kSlotRunFromGo) && Flag(block, kSlotPreviewPresent)) {
    // The preview made from these values is the result: keep it.
    block.slot[kSlotPreviewPresent].i = 0;
    return kNoError;
  }

  // Taking back the previous run's changes first means a new preview replaces the old one instead
  // of adding to it.
  Status status = sUndo()->UndoChanges();
  if (status != kNoError) return status;

  DocumentInfo info{};
  status = sDocument()->QueryDocument(&info);
  if (status != kNoError) return status;

  // Zero-initialised, so the work counter and all running values not set by StartRun start at 0.
  RunState state{};
  sDocument()->GetDocument(&state.document);
  // Failing to get a symbol is treated as no selection, not as an error.
  if (sSymbolPalette()->GetCurrentSymbol(&state.symbol) != kNoError) {
    // No symbol selected: nothing to make, and not an error.
    return kNoError;
  }

  StartRun(block, state);

  // A negative layer count makes no pass. Compared in 64 bits so that
  // the largest count cannot overflow.
  for (int64_t pass = 0; pass < static_cast<int64_t>(block.slot[kSlotLayers].i) + 1; ++pass) {
    state.pass = static_cast<int32_t>(pass);
    // Each pass counts as work, so a huge layer count stops here even when its rows are empty.
    if (!CountWork(state)) return kMemoryFull;
    status = RunLayerPass(block, state);
    if (status != kNoError) return status;
  }

  // Only a preview redraws; a go run leaves the redraw to the host.
  if (!Flag(block, kSlotRunFromGo)) sDocument()->RedrawDocument();
  return kNoError;
}
