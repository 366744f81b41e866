/*
 * Extends the point controller's motion to particle sizes. Each update first changes the particle
 * set's size adjust by the system size change, clamped at zero. It then adds each particle's own
 * size change times the time before handing on to the point controller's translation, rotation,
 * point and normal motion. The size-change array is sized and reset alongside the base arrays
 * through the virtual ResizePointArrays. The stream layout appends the system change, an optional
 * dropped int and one float per vertex after the base fields.
 */
#include "engine/animation/particle_controller.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/particles.h"

namespace zel {

namespace {

// Streams older than this carry four unused bytes before the point size changes.
constexpr int32_t kVersionWithoutPadding = 104;

// Null when the object is missing or is not a particle set, and then every update here and in the
// base class skips it.
Particles* AsParticles(Object* object) {
  return static_cast<Particles*>(Object::CastTo(object, Particles::TYPE));
}

}  // namespace

const TypeRecord ParticleController::TYPE("ParticleController", &Controller::TYPE);

bool ParticleController::RegisterStreamFactory() {
  FactoryMap::Register("ZelParticleController",
                       FactoryEntry{&CreateFromStreamOf<ParticleController>, &CreateNothing});
  return false;
}

ParticleController::ParticleController() = default;

ParticleController::~ParticleController() = default;

const TypeRecord& ParticleController::GetTypeRecord() const { return TYPE; }

Geometry* ParticleController::GetControlledGeometry() const { return AsParticles(GetObject()); }

int32_t ParticleController::GetActiveQuantity() const {
  const Particles* particles = AsParticles(GetObject());
  return particles ? particles->GetActiveQuantity() : 0;
}

// The base goes first: it resets the system motion values and this adds the size state, so a call
// from SetObject or a stream load clears both together.
void ParticleController::ResizePointArrays(int32_t n) {
  PointController::ResizePointArrays(n);
  m_system_size_change = 0.0f;
  m_point_size_changes.assign(n >= 1 ? static_cast<size_t>(n) : 0, 0.0f);
}

void ParticleController::SetPointSizeChange(int32_t i, float change) {
  if (i < 0 || i >= static_cast<int32_t>(m_point_size_changes.size())) return;
  m_point_size_changes[static_cast<size_t>(i)] = change;
}

void ParticleController::UpdateSystemMotion(float time) {
  if (Particles* particles = AsParticles(GetObject())) {
    // Example: size adjust 0.2, change -1 and time 0.5 give max(0, -0.3) = 0, so the adjust never
    // goes below zero.
    particles->SetSizeAdjust(std::max(0.0f, particles->GetSizeAdjust() + time * m_system_size_change));
  }
  PointController::UpdateSystemMotion(time);
}

void ParticleController::UpdatePointMotion(float time) {
  if (Particles* particles = AsParticles(GetObject())) {
    std::vector<float>& sizes = particles->GetSizes();
    // Bounded by the active quantity (negative taken as 0), the particle size array and the change
    // array, so no index runs past any of them.
    const size_t n = std::min({static_cast<size_t>(std::max(0, GetActiveQuantity())),
                               sizes.size(), m_point_size_changes.size()});
    for (size_t i = 0; i < n; ++i) sizes[i] += time * m_point_size_changes[i];
  }
  PointController::UpdatePointMotion(time);
}

void ParticleController::Load(SceneStream& stream, LinkRecord& record) {
  PointController::Load(stream, record);
  const float system_size_change = stream.ReadFloat();
  if (stream.GetVersion().GetValue() < kVersionWithoutPadding) stream.ReadInt32();
  // The point arrays were sized to the stored count and their system values kept.
  m_system_size_change = system_size_change;
  // Reads as many floats as the base load's stored point count gave the array through the
  // overridden ResizePointArrays.
  stream.ReadFloats(m_point_size_changes.data(), static_cast<int32_t>(m_point_size_changes.size()));
}

void ParticleController::Save(SceneStream& stream) {
  PointController::Save(stream);
  stream.WriteFloat(m_system_size_change);
  const int32_t n = GetVertexQuantity();
  for (int32_t i = 0; i < n; ++i) {
    const size_t k = static_cast<size_t>(i);
    // One float per current vertex, zero where the array is shorter, so the count matches the one
    // the base Save wrote.
    stream.WriteFloat(k < m_point_size_changes.size() ? m_point_size_changes[k] : 0.0f);
  }
}

std::unique_ptr<TextTree> ParticleController::BuildTextTree(bool expanded) {
  if (!expanded) {
    return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<ParticleController>, TYPE);
  }
  auto tree = std::make_unique<TextTree>(1, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Controller>,
                                            Controller::TYPE));
  return tree;
}

int32_t ParticleController::GetMemorySize() const {
  // Four bytes per vertex more than the point controller, for the one size-change float.
  return 156 + 36 * GetVertexQuantity() +
         (GetName() ? static_cast<int32_t>(strlen(GetName())) + 1 : 0);
}

int32_t ParticleController::GetDiskSize() const {
  return Object::GetDiskSize() + 72 + 36 * GetVertexQuantity();
}

}  // namespace zel
