/*
 * Euler rotation track controller. It stores an ordering byte and three angles, and Load rejects
 * orderings outside the six-row table. WriteTarget composes three single-axis rotations in the
 * ordering's sequence, converts the matrix to a quaternion and copies it into the target, but only
 * when the target is a float field at least as wide as a quaternion. The angles themselves are
 * filled through keys 992 to 994 of the compound base.
 */
#include "engine/animation/euler_vant_controller.h"

#include <cmath>
#include <cstring>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/matrix3f.h"
#include "engine/foundation/quaternion.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"

namespace zel {

namespace {

// The axes of the three rotation steps of each ordering (0 = X, 1 = Y, 2 = Z).
constexpr int32_t kAxisOrder[EulerVantController::ORDERING_COUNT][3] = {
    {0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};

// Rotation by `angle` (passed to std::cos and std::sin, hence radians) about X for 0, Y for 1, and
// Z for anything else.
Matrix3f AxisRotation(int32_t axis, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  switch (axis) {
    case 0:
      return Matrix3f(1, 0, 0, 0, c, -s, 0, s, c);
    case 1:
      return Matrix3f(c, 0, s, 0, 1, 0, -s, 0, c);
    default:
      return Matrix3f(c, -s, 0, s, c, 0, 0, 0, 1);
  }
}

}  // namespace

const TypeRecord EulerVantController::TYPE("EulerVantController", &VantController::TYPE);

bool EulerVantController::RegisterStreamFactory() {
  FactoryMap::Register("ZelEulerVantController",
                       FactoryEntry{&CreateFromStreamOf<EulerVantController>, &CreateNothing});
  return false;
}

EulerVantController::EulerVantController() = default;

EulerVantController::~EulerVantController() = default;

const TypeRecord& EulerVantController::GetTypeRecord() const { return TYPE; }

void EulerVantController::Load(SceneStream& stream, LinkRecord& record) {
  VantController::Load(stream, record);
  // The ordering byte precedes the three angles, matching Save.
  m_ordering = stream.ReadByte();
  for (float& value : m_values) value = stream.ReadFloat();
  // The axis-order table has six rows; a stream naming another is broken.
  if (m_ordering >= ORDERING_COUNT) {
    // Reset to a valid row so that later lookups stay in range after the stream is marked failed.
    m_ordering = 0;
    stream.Fail();
  }
}

void EulerVantController::Save(SceneStream& stream) {
  VantController::Save(stream);
  stream.WriteByte(m_ordering);
  for (float value : m_values) stream.WriteFloat(value);
}

std::unique_ptr<TextTree> EulerVantController::BuildTextTree(bool expanded) {
  if (!expanded) {
    return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<EulerVantController>, TYPE);
  }
  // Holds the header and ordering strings, with the base controller's tree as a collapsed child.
  auto tree = std::make_unique<TextTree>(2, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatUInt(m_ordering, "ordering ="));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<VantController>,
                                            VantController::TYPE));
  return tree;
}

int32_t EulerVantController::GetMemorySize() const { return MemorySizeWith(sizeof(*this)); }

int32_t EulerVantController::GetDiskSize() const {
  // One ordering byte plus three 4-byte angles: base + 13.
  return VantController::GetDiskSize() + 1 + 3 * 4;
}

void EulerVantController::WriteTarget() {
  // Guards the table lookup below.
  if (m_ordering >= ORDERING_COUNT) return;
  const KeyedValue target = DescribeTarget();
  if (!target.Fits(KeyedValueType::FLOAT, sizeof(Quaternion))) return;
  // The first step's rotation applies first to a column vector: M = R3 R2 R1.
  Matrix3f m = Matrix3f::IDENTITY;
  for (int32_t axis : kAxisOrder[m_ordering]) {
    // Angles are indexed by axis, not by step. Ordering 2 ({1, 2, 0}) turns by m_values[1] about
    // Y, then m_values[2] about Z, then m_values[0] about X, giving M = Rx Rz Ry.
    m = Matrix3f::Multiply(AxisRotation(axis, m_values[axis]), m);
  }
  const Quaternion q = Quaternion::FromRotationMatrix(m);
  // The quaternion's bytes go into the field unchanged.
  std::memcpy(target.Address, &q, sizeof q);
}

}  // namespace zel
