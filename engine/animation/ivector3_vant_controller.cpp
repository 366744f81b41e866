/*
 * Holds the three float components of a vector track, streams them after the base controller,
 * reports the sizes, and writes them into the target field. WriteTarget copies all three values in
 * one step, and only when the target is a float field large enough for them. The expanded text
 * tree shows just a header and the collapsed base controller.
 */
#include "engine/animation/ivector3_vant_controller.h"

#include <cstring>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"

namespace zel {

const TypeRecord IVector3VantController::TYPE("IVector3VantController", &VantController::TYPE);

bool IVector3VantController::RegisterStreamFactory() {
  FactoryMap::Register("ZelIVector3VantController",
                       FactoryEntry{&CreateFromStreamOf<IVector3VantController>, &CreateNothing});
  return false;
}

IVector3VantController::IVector3VantController() = default;

IVector3VantController::~IVector3VantController() = default;

const TypeRecord& IVector3VantController::GetTypeRecord() const { return TYPE; }

void IVector3VantController::Load(SceneStream& stream, LinkRecord& record) {
  VantController::Load(stream, record);
  // The values are read in x, y, z order, with one float each. This matches the 3 * 4 bytes that
  // GetDiskSize adds.
  for (float& value : m_values) value = stream.ReadFloat();
}

void IVector3VantController::Save(SceneStream& stream) {
  VantController::Save(stream);
  for (float value : m_values) stream.WriteFloat(value);
}

std::unique_ptr<TextTree> IVector3VantController::BuildTextTree(bool expanded) {
  if (!expanded) {
    return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<IVector3VantController>, TYPE);
  }
  // One string, the header, and one child, the collapsed base controller.
  auto tree = std::make_unique<TextTree>(1, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<VantController>,
                                            VantController::TYPE));
  return tree;
}

int32_t IVector3VantController::GetMemorySize() const { return MemorySizeWith(sizeof(*this)); }

int32_t IVector3VantController::GetDiskSize() const {
  return VantController::GetDiskSize() + 3 * 4;
}

void IVector3VantController::WriteTarget() {
  const KeyedValue target = DescribeTarget();
  // A target that is not a float field of sizeof m_values bytes is left untouched, so none of the
  // three components are written.
  if (!target.Fits(KeyedValueType::FLOAT, sizeof m_values)) return;
  std::memcpy(target.Address, m_values, sizeof m_values);
}

}  // namespace zel
