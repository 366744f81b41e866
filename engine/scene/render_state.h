#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/foundation/object.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_tree.h"

namespace zel {

class RenderStateStack;

// Abstract base of the drawing states attached to scene nodes. A node's states apply to
// everything below it; the walk that propagates them pushes them on a RenderStateStack and every
// drawable resolves the stack into one effective state per kind.
class RenderState : public Object {
 public:
  static const TypeRecord TYPE;

  // The kind of a state: its row on the stack, its entry in DefaultRenderStates and in a
  // drawable's resolved array.
  enum RenderStateType : int32_t {
    ALPHA = 0,
    BLENDING = 1,
    DITHER = 2,
    CULL = 3,
    FOG = 4,
    LIGHT = 5,
    MATERIAL = 6,
    POLYGON_OFFSET = 7,
    SHADE = 8,
    TEXTURE = 9,
    VERTEX_COLOR = 10,
    WIREFRAME = 11,
    ZBUFFER = 12,
    CGFX = 13,
  };
  static constexpr int32_t TYPE_COUNT = 14;

  // Tests of the alpha and depth states.
  enum CompareFunction : int32_t {
    NEVER = 0,
    LESS = 1,
    EQUAL = 2,
    LEQUAL = 3,
    GREATER = 4,
    NOTEQUAL = 5,
    GEQUAL = 6,
    ALWAYS = 7,
  };

  RenderState();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Link(SceneStream& stream, LinkRecord& record) override;
  bool Register(SceneStream& stream) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;
  // Only the CgFX state talks to the host; every other state answers 0 and does nothing.
  int32_t SaveToHost(ChunkWriterC& writer) override;
  int32_t LoadFromHost(ChunkReaderC& reader) override;
  int32_t ResolveHostFiles(HostContext* context) override;
  void CollectHostFiles(std::vector<FileHandleC*>& handles) override;
  int32_t BindHostParameters(HostContext* context) override;

 protected:
  ~RenderState() override;

 public:
  // Own virtual operations, after Object's.
  virtual int32_t GetStateType() const = 0;
  // The effective state of this kind when `row` holds states up to index `depth` (>= 1); called
  // on the kind's default state. The innermost state wins.
  virtual RenderState* ResolveFromStack(int32_t depth, RenderState* const* row);
  // Runs the state's own controllers (seconds), ignoring their results.
  virtual void UpdateControllers(float time);

  // Stack operations (the walk that propagates states owns the stack).
  static void InitializeStack(RenderStateStack& stack);
  static void PushOnStack(RenderState* state, RenderStateStack& stack);
  static void PopFromStack(RenderState* state, RenderStateStack& stack);
  // Writes the effective state of every kind into `resolved` (TYPE_COUNT entries); an entry that
  // already holds its result keeps its reference untouched.
  static void ResolveStack(const RenderStateStack& stack, Pointer<RenderState>* resolved);

  // Enters "ZelRenderState" (abstract) in the factory map; always false.
  static bool RegisterStreamFactory();

 protected:
  // "<label> <name>" of an enumeration value, or null (no line) for a value without a name.
  static OwnedText FormatEnum(int32_t value, const char* const* names, int32_t name_count,
                              const char* label);
  // The expanded tree of a state class: header from `type` and the object's name, the lines
  // that are not null, child 0 the collapsed RenderState level, then `extra_children` empty
  // child slots for the caller.
  std::unique_ptr<TextTree> BuildStateTree(const TypeRecord& type, std::vector<OwnedText> lines,
                                           int32_t extra_children);
  // Bytes the object's name adds to the memory size.
  int32_t NameMemorySize() const;
};

// A stored flag: one byte, written 0 or 1; any non-zero byte reads as set.
template <class Fields>
void StreamFlag(Fields& fields, uint8_t& flag) {
  fields.Value(flag);
  if constexpr (std::is_same_v<Fields, FieldReader>) flag = flag != 0 ? 1 : 0;
}

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_render_state_registered = RenderState::RegisterStreamFactory();
}  // namespace

}  // namespace zel
