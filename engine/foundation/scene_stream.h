#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/link_record.h"
#include "engine/foundation/loaded_objects.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/stream_version.h"

class ChunkWriterC;
class ChunkReaderC;
class FileHandleC;

namespace zel {

class HostContext;
class Object;

// The engine's serialised object graph: turns everything reachable from a list of top-level
// objects into one byte block and back, and drives the passes that run over a whole graph.
// A block read from outside is untrusted: every read is checked against the block; a read that
// would run past the end makes the stream fail (sticky) and gives zeros.
//
// Ownership of a load: every object that a successful load created lives as long as the graph
// that was loaded. The stream puts all of them into one LoadedObjects holder (GetLoadedObjects);
// whoever keeps the loaded graph (its root) keeps that holder beside it and releases both
// together, and then every object of the load is freed. The stream shares the holder only until
// it is destroyed or loads again, so a caller that keeps the root but not the holder may be left
// with raw links into freed objects.
class SceneStream {
 public:
  // Header of a scene file: "Vexor3D Version 1.06" and its terminator.
  static constexpr int32_t HEADER_SIZE = 21;
  static constexpr int32_t CURRENT_MAJOR = 1;
  static constexpr int32_t CURRENT_MINOR = 6;
  // Bytes of the "Top Level" mark before a top-level record.
  static constexpr int32_t TOP_LEVEL_MARK_SIZE = 13;

  SceneStream();
  SceneStream(const SceneStream&) = delete;
  SceneStream& operator=(const SceneStream&) = delete;
  ~SceneStream();

  // Passes over the registered graph, in slot order.
  virtual int32_t SaveHostChunks(ChunkWriterC& writer);
  virtual int32_t LoadHostChunks(ChunkReaderC& reader);
  virtual int32_t ResolveHostFiles(HostContext* context);
  virtual int32_t BindHostParameters(HostContext* context);
  virtual void CollectHostFiles(std::vector<FileHandleC*>& handles);
  virtual void RegisterTopLevel();
  virtual void ClearRegistered();
  virtual void CreateBuffers();
  virtual void ReleaseBuffers();
  virtual void ChooseBufferUsage();
  // ChooseBufferUsage, then PostLoad on every registered object; works on the registration the
  // caller made and leaves it in place.
  virtual void FinishImport();

  // False for null or an object already in the list; else appends it with a counted reference.
  bool AddTopLevel(Object* object);
  int32_t GetTopLevelCount() const { return static_cast<int32_t>(m_top_level.size()); }
  // Element i of the top-level list, null outside it.
  Object* GetTopLevel(int32_t index) const;

  // Reads the records in [start, end) of the block (owned by the caller). start 0 means a body
  // without file header (version 1.06). On failure the top-level list is empty and every object
  // read is gone.
  bool LoadFromMemory(int32_t start, int32_t end, const uint8_t* block);
  // Reads a scene file: header, then the body.
  bool LoadFile(const char* path);
  // The same for a whole scene file already in memory (size bytes from data, owned by the
  // caller): false for fewer than HEADER_SIZE bytes or a header without a valid version, both
  // without changing the top-level list.
  bool LoadFileFromMemory(const uint8_t* data, int32_t size);
  // The objects of the last successful load (see the ownership rule above); null before any
  // load and after a failed one.
  std::shared_ptr<LoadedObjects> GetLoadedObjects() const { return m_loaded; }
  // Writes the registered graph; the caller owns the block.
  bool SaveToMemory(std::vector<uint8_t>& block);

  int32_t GetDiskSize();
  int32_t GetMemorySize();

  const StreamVersion& GetVersion() const { return m_version; }

  // --- helpers for the classes' Load ---
  // True while no read has failed.
  bool IsGood() const { return !m_failed; }
  // Marks the stream failed (a loader met data it cannot accept).
  void Fail() { m_failed = true; }
  int32_t GetPosition() const { return m_position; }
  // Bytes left to read.
  int32_t GetRemaining() const { return m_failed ? 0 : m_size - m_position; }
  // A count read from the stream: true when 0 <= count and count x element_size bytes are still
  // in the block; otherwise the stream fails and the answer is false.
  bool CheckCount(int32_t count, int32_t element_size);
  // Raw bytes at the position; false (and zeros, and the stream failed) when they are not there.
  bool ReadBytes(void* destination, int32_t count);
  int32_t ReadInt32();
  uint32_t ReadUInt32();
  uint16_t ReadUInt16();
  uint8_t ReadByte();
  float ReadFloat();
  bool ReadInt32s(int32_t* destination, int32_t count);
  bool ReadFloats(float* destination, int32_t count);
  // int32 length and the bytes; null for a length below 1.
  std::unique_ptr<char[]> ReadString();

  // Enters the stored id of an object read (the first record under an id keeps it).
  void EnterLink(uint32_t stored_id, LinkRecord* record);
  // Object of the record entered under the id; null for 0 or an id that is not there.
  Object* ResolveId(uint32_t stored_id) const;
  // Made by stream factories for each object they create; the stream owns it.
  LinkRecord& NewLinkRecord(Object* object);

  // --- helpers for the classes' Save and Register ---
  // Adds the object to the registered set; true when it was not there yet.
  bool AddRegistered(Object* object);
  // Registers the object that a list link (a controller's or effect's next) leads to. Inside a
  // registration already running through such links it is queued and registered when the
  // current object's Register returns, so a chain of any length registers in constant stack
  // depth; the objects still come in the order of a depth-first walk, except that a class
  // which registers its own references after its base part does so before the chain that
  // follows it.
  void RegisterChained(Object* object);
  bool IsRegistered(const Object* object) const;
  int32_t GetRegisteredCount() const { return static_cast<int32_t>(m_registered_list.size()); }
  Object* GetRegistered(int32_t index) const;
  // The id written for the object in this save: its place in registration order, from 1;
  // 0 for null or an object that is not registered.
  uint32_t GetStoredId(const Object* object) const;
  bool WriteBytes(const void* source, int32_t count);
  bool WriteInt32(int32_t value);
  bool WriteUInt32(uint32_t value);
  bool WriteUInt16(uint16_t value);
  bool WriteByte(uint8_t value);
  bool WriteFloat(float value);
  // int32 length and the bytes; null and empty texts as length 0.
  bool WriteString(const char* text);
  // Bytes a string takes in the stream.
  static int32_t StringDiskSize(const char* text);

  // Old class keys: "Kto" prefix to "Zel", and the two old data-container names.
  static void RenameKey(std::string& key);

  // The buffer passes belong to classes of the scene library (data containers, geometry), which
  // builds on this one; their units enter the per-object steps here at start-up. Each step tests
  // the object's class itself.
  enum class ObjectPass { CREATE_BUFFER, RELEASE_BUFFER, CHOOSE_BUFFER_USAGE };
  using ObjectPassStep = void (*)(Object* object);
  static void SetObjectPass(ObjectPass pass, ObjectPassStep step);
  // True once a step has been entered for the pass (the executable tests that it is).
  static bool HasObjectPass(ObjectPass pass);

  // The links that must not close a loop (controller lists, chains, a controller's object)
  // belong to the scene library; its unit enters one check here that runs once over every
  // object of a load (in reading order) after the link pass and cuts such links. Checking each
  // link as it is made would cost the length of the chain every time.
  using LinkCheck = void (*)(const std::vector<Object*>& loaded);
  static void SetLinkCheck(LinkCheck check);
  static bool HasLinkCheck();
 private:
  void ReleaseLoaded();
  void RunObjectPass(ObjectPass pass);
  bool ReadRecord();
  bool IsTopLevelObject(const Object* object) const;

  StreamVersion m_version;
  std::vector<ObjectRef> m_top_level;
  // Loading: stored id -> link record.
  std::map<uint32_t, LinkRecord*> m_link_table;
  // Loading: one record per object read, in reading order.
  std::vector<std::unique_ptr<LinkRecord>> m_link_records;
  // Every object of the last successful load, shared with whoever keeps the graph.
  std::shared_ptr<LoadedObjects> m_loaded;
  // Registration: objects queued by RegisterChained, and whether a walk is draining them.
  std::vector<Object*> m_chained;
  bool m_draining_chained = false;
  // Registration: object -> place in m_registered_list + 1.
  std::unordered_map<const Object*, uint32_t> m_registered;
  std::vector<Object*> m_registered_list;
  int32_t m_size = 0;
  int32_t m_position = 0;
  const uint8_t* m_read_buffer = nullptr;
  uint8_t* m_write_buffer = nullptr;
  bool m_failed = false;
};

template <class T>
Object* CreateFromStreamOf(SceneStream& stream) {
  T* object = new T();
  LinkRecord& record = stream.NewLinkRecord(object);
  object->Load(stream, record);
  return object;
}

}  // namespace zel
