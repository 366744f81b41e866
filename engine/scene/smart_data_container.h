#pragma once

#include <cstdint>
#include <memory>

#include "engine/foundation/object.h"

namespace zel {

// Abstract base of the per-vertex and per-index arrays that geometry shares by counted
// references. Each container may own one OpenGL buffer object holding a copy of its elements;
// drawing code binds the container, passes GetArrayPointer to the array call and unbinds it.
// Buffer operations need the context the buffer was made in to be current.
//
// Every write through the typed access (Set, the writable At and Elements) counts as a change
// (GetRevision); code that writes through GetData or an element pointer kept past such a call
// calls MarkChanged when it is done. What is worked out from the elements (the index checks,
// a STATIC buffer's refill) is worked out again only after a change.
class SmartDataContainer : public Object {
 public:
  static const TypeRecord TYPE;

  // How the buffer object is filled; chosen by the owning geometry after an import.
  enum BufferUsage : int32_t { NONE = 0, STATIC = 1, DYNAMIC = 2 };

  // Data below this many bytes stay in client memory: small arrays cost no buffer object.
  static constexpr int32_t BUFFER_THRESHOLD = 4096;
  static constexpr uint32_t ARRAY_BUFFER = 0x8892;
  static constexpr uint32_t ELEMENT_ARRAY_BUFFER = 0x8893;
  static constexpr uint32_t STATIC_DRAW = 0x88E4;
  static constexpr uint32_t STREAM_DRAW = 0x88E0;

  SmartDataContainer();

  const TypeRecord& GetTypeRecord() const override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;

 protected:
  // Deletes the buffer object under the conditions of ReleaseBuffer.
  ~SmartDataContainer() override;

 public:
  // Own virtual operations, after Object's, in this order.
  // Address of the first element; null when empty. Not counted as a change.
  virtual void* GetData() = 0;
  // Element count x element size in bytes.
  virtual int32_t GetDataSize() const = 0;
  virtual int32_t GetElementSize() const = 0;
  // Copies GetDataSize bytes to `destination` and returns that count.
  virtual int32_t CopyData(void* destination) const = 0;
  // Copies element `index` (of the concrete class's element type) to `element`; false, with
  // nothing written, for an index outside the elements.
  virtual bool GetElement(int32_t index, void* element) const = 0;
  // Makes and fills the buffer object for data of BUFFER_THRESHOLD bytes or more; false (and no
  // buffer object) when OpenGL reports an error for the upload.
  virtual bool CreateBuffer();
  virtual void ReleaseBuffer();
  // Binds the buffer object (0 without one), re-specifying DYNAMIC data and STATIC data that
  // changed since the buffer was filled.
  virtual bool BindBuffer();
  virtual bool UnbindBuffer();
  virtual uint32_t GetBufferId() const;
  // Null (offset 0 into the bound buffer) with a buffer object, else GetData.
  virtual void* GetArrayPointer();

  int32_t GetElementCount() const {
    const int32_t size = GetElementSize();
    return size > 0 ? GetDataSize() / size : 0;
  }
  BufferUsage GetUsage() const { return m_usage; }
  void SetUsage(BufferUsage usage) { m_usage = usage; }

  // The count of changes to the elements so far.
  uint64_t GetRevision() const { return m_revision; }
  void MarkChanged() { ++m_revision; }
  // The elements an array call reads through GetArrayPointer: those last filled into the buffer
  // object when there is one (which may differ from the elements in memory until the buffer is
  // filled again), else those in memory.
  int32_t GetReadableElementCount() const;

  // True when the current OpenGL context offers buffer objects (false without a context).
  static bool HasBufferObjects();
  // The buffer passes of a scene stream, entered into the stream at start-up.
  static void CreateBufferOf(Object* object);
  static void ReleaseBufferOf(Object* object);

  // Enters "ZelSmartDataContainer" (abstract) in the factory map; always false.
  static bool RegisterStreamFactory();

 protected:
  // The buffer operations against a target (the index container uses the element target).
  bool CreateBufferAt(uint32_t target);
  bool BindBufferAt(uint32_t target);
  bool UnbindBufferAt(uint32_t target);
  // BindBufferAt, filling a STATIC buffer object again first when the elements changed since
  // it was filled: what OpenGL reads from it is then what is in memory. Should the fill fail,
  // the buffer object goes and the elements are read from memory.
  bool BindCurrentBufferAt(uint32_t target);

 private:
  // Fills the bound buffer object from memory; false when OpenGL reports an error.
  bool FillBoundBuffer(uint32_t target, uint32_t usage);

  BufferUsage m_usage = NONE;
  uint32_t m_buffer_id = 0;
  uint64_t m_revision = 0;
  // The revision and byte count of the elements last filled into the buffer object.
  uint64_t m_buffer_revision = 0;
  int32_t m_buffer_size = 0;
};

namespace {
[[maybe_unused]] const bool g_smart_data_container_registered =
    SmartDataContainer::RegisterStreamFactory();
}  // namespace

}  // namespace zel
