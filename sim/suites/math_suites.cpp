// The "AI Random Suite" and the "AI Real Math Suite". These operations
// answer values, not statuses: they are counted and journaled, never failed.
#include "sim/host.h"
#include "sim/real_math.h"
#include "sim/suites/registry.h"

namespace sim {
namespace {


// The slow path of HostFloatRnd, kept out of line so that HostFloatRnd stays small. It enters the
// op with the full Enter before drawing, and writes the drawn value to the trace only when tracing
// is on.
[[gnu::noinline]] Real FloatRndJournaled(Host& host) {
  host.Enter(Op::FloatRnd);
  const Real value = host.random().Next();
  if (host.tracing()) host.Trace("FloatRnd = " + RealText(value));
  return value;
}

// Called for every draw (ten per instance): kept small enough to need no
// stack frame when nothing watches the calls.
Real HostFloatRnd() {
  Host& host = Host::Current();
  // When EnterQuietly returns true, the draw is returned at once with no trace. Otherwise
  // FloatRndJournaled enters the op again through Enter and draws there, so each call draws
  // exactly one number.
  if (host.EnterQuietly(Op::FloatRnd)) return host.random().Next();
  return FloatRndJournaled(host);
}

// Every call goes through the full Enter. The trace line shows both the degrees given and the
// radians returned.
Real HostDegreeToRadian(Real degrees) {
  Host& host = Host::Current();
  host.Enter(Op::DegreeToRadian);
  const Real radians = DegreeToRadian(degrees);
  if (host.tracing()) host.Trace("DegreeToRadian " + RealText(degrees) + " = " + RealText(radians));
  return radians;
}

void HostConcatScale(RealMatrix* matrix, Real sx, Real sy) {
  Host& host = Host::Current();
  // The three Concat functions share one shape: the quiet path applies the change and returns. A
  // null matrix is skipped without error on both paths, and the trace prints "null" in place of
  // the matrix.
  if (host.EnterQuietly(Op::ConcatScale)) {
    if (matrix != nullptr) ConcatScale(*matrix, sx, sy);
    return;
  }
  host.Enter(Op::ConcatScale);
  if (matrix != nullptr) ConcatScale(*matrix, sx, sy);
  // The trace is written after the change, so it shows the resulting matrix and not the one passed
  // in.
  if (host.tracing())
    host.Trace("ConcatScale " + RealText(sx) + " " + RealText(sy) +
               (matrix ? " = " + MatrixText(*matrix) : " null"));
}

void HostConcatRotate(RealMatrix* matrix, Real angle) {
  Host& host = Host::Current();
  if (host.EnterQuietly(Op::ConcatRotate)) {
    if (matrix != nullptr) ConcatRotate(*matrix, angle);
    return;
  }
  host.Enter(Op::ConcatRotate);
  if (matrix != nullptr) ConcatRotate(*matrix, angle);
  if (host.tracing())
    host.Trace("ConcatRotate " + RealText(angle) + (matrix ? " = " + MatrixText(*matrix) : " null"));
}

void HostConcatTranslate(RealMatrix* matrix, Real tx, Real ty) {
  Host& host = Host::Current();
  if (host.EnterQuietly(Op::ConcatTranslate)) {
    if (matrix != nullptr) ConcatTranslate(*matrix, tx, ty);
    return;
  }
  host.Enter(Op::ConcatTranslate);
  if (matrix != nullptr) ConcatTranslate(*matrix, tx, ty);
  if (host.tracing())
    host.Trace("ConcatTranslate " + RealText(tx) + " " + RealText(ty) +
               (matrix ? " = " + MatrixText(*matrix) : " null"));
}

}  // namespace

// Each table's entries follow the order of its suite's fields. registry.h declares both tables
// extern so that they can be found by name.
const AIRandomSuite kRandomSuiteTable = {HostFloatRnd};
const AIRealMathSuite kRealMathSuiteTable = {HostDegreeToRadian, HostConcatScale, HostConcatRotate,
                                             HostConcatTranslate};

}  // namespace sim
