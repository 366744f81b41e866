// A curve field takes what its curves make from the document's one count of memory before it
// builds them: keys, the four coefficient points of every segment, samples and each curve's
// own blocks. Without room it has no curves and no samples, so it draws no strip, and says so
// once on the debug output; what it holds goes back when it goes. The count is made small by
// holding all of it but the few bytes under test, as a document's pictures would hold it.

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/effects/effect_tcb_curve_field.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/effect_memory.h"
#include "runtime/document_memory.h"
#include "tests/effects/point_mesh.h"
#include "tests/scene/effect_memory_refusal.h"

using namespace zel;

namespace {

struct CurveMemoryRow {
  const char* name;
  int32_t curves, segments, samples;
  // Worked out by hand: 28 bytes a key (segments + 1 a curve), 48 a segment, 12 a sample and
  // 416 a curve, and the 4 of the target's one point.
  int64_t bytes;
};

const CurveMemoryRow kCurveMemoryRows[] = {
    // 1,024,000 keys, 1,023,000 segments, 50,000 samples: 28,672,000 + 49,104,000 + 600,000 +
    // 416,000 + 4.
    {"a thousand curves of 1,024 keys", 1000, 1023, 50, 78792004},
    // 90 keys, 80 segments, 600 samples: 2,520 + 3,840 + 7,200 + 4,160 + 4.
    {"the show's field", 10, 8, 60, 17724},
};

Pointer<EffectTCBCurveField> CurveMemoryField(TriMesh& mesh, const CurveMemoryRow& row) {
  Pointer<EffectTCBCurveField> field = new EffectTCBCurveField();
  field->SetTarget(&mesh);
  field->Parameters.CurveCount = row.curves;
  field->Parameters.SegmentCount = row.segments;
  field->Parameters.SampleCount = row.samples;
  return field;
}

}  // namespace

TEST(TCBCurveMemory, AFieldWithoutRoomForItsCurvesHasNoneAndOneWithRoomHoldsThemUntilItGoes) {
  Pointer<TriMesh> mesh = effects_test::MakePointMesh({{0, 0, 0}});
  for (const CurveMemoryRow& row : kCurveMemoryRows) {
    SCOPED_TRACE(row.name);
    const int64_t before = DocumentMemoryC::get_used();
    {
      DocumentMemoryC::HoldC others;
      ASSERT_TRUE(others.take(DocumentMemoryC::get_left() - (row.bytes - 1)));
      const int64_t refusals = EffectMemory::RefusalCount();
      Pointer<EffectTCBCurveField> field = CurveMemoryField(*mesh, row);
      ASSERT_TRUE(field->Refresh());
      ASSERT_TRUE(field->Refresh());
      EXPECT_TRUE(field->GetCurveSet().GetCurves().empty());
      EXPECT_TRUE(field->GetCurveSet().GetSamples().empty());
      EXPECT_EQ(field->GetCurveSet().GetHeldBytes(), 4);
      // Refused once: the fields are as they were, so the next refresh does not build again.
      EXPECT_EQ(EffectMemory::RefusalCount(), refusals + 1);
      field = nullptr;
      EXPECT_EQ(DocumentMemoryC::get_used() - others.get_bytes(), before);
    }
    {
      DocumentMemoryC::HoldC others;
      ASSERT_TRUE(others.take(DocumentMemoryC::get_left() - row.bytes));
      Pointer<EffectTCBCurveField> field = CurveMemoryField(*mesh, row);
      ASSERT_TRUE(field->Refresh());
      EXPECT_EQ(field->GetCurveSet().GetCurves().size(), static_cast<size_t>(row.curves));
      ASSERT_EQ(field->GetCurveSet().GetSamples().size(), static_cast<size_t>(row.curves));
      EXPECT_EQ(field->GetCurveSet().GetSamples().back().size(), static_cast<size_t>(row.samples));
      EXPECT_EQ(field->GetCurveSet().GetHeldBytes(), row.bytes);
      EXPECT_EQ(DocumentMemoryC::get_used() - others.get_bytes() - before, row.bytes);
      field = nullptr;
      EXPECT_EQ(DocumentMemoryC::get_used() - others.get_bytes(), before);
    }
  }
}

TEST(TCBCurveMemory, TheFirstFieldWithoutRoomSaysSoOnce) {
  zel_test::ExpectEffectMemorySaysSoOnce([] {
    Pointer<TriMesh> mesh = effects_test::MakePointMesh({{0, 0, 0}});
    DocumentMemoryC::HoldC others;
    others.take(DocumentMemoryC::get_left() - 1000);
    Pointer<EffectTCBCurveField> first = CurveMemoryField(*mesh, kCurveMemoryRows[1]);
    Pointer<EffectTCBCurveField> second = CurveMemoryField(*mesh, kCurveMemoryRows[1]);
    first->Refresh();
    second->Refresh();
    return first->GetCurveSet().GetCurves().empty() &&
           second->GetCurveSet().GetCurves().empty() && EffectMemory::RefusalCount() == 2;
  });
}
