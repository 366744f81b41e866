#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/foundation/keyed_value.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/type_record.h"

// Runtime classes that the host operations pass through; only the host bridge looks inside.
class ChunkWriterC;
class ChunkReaderC;
class FileHandleC;

namespace zel {

class HostContext;
class LinkRecord;
class SceneStream;
class TextTree;

// Root of every scene-graph class: an intrusive reference count, keyed values (fields exposed to
// animation under integer keys), a name, a persistent ID, a persistent host-linked flag and the
// head of the object's controller list. Objects are held through Pointer<T>; an object fresh from
// a constructor or a stream factory has count 0 and belongs to nobody until the first reference.
class Object {
 public:
  static const TypeRecord TYPE;

  Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // The 21 leading virtual operations; every engine class's own operations follow them.
  virtual const TypeRecord& GetTypeRecord() const;
  // Reads the record after its class key. Subclasses read the base part first.
  virtual void Load(SceneStream& stream, LinkRecord& record);
  // Turns the stored ids that Load appended back into objects, in the same order.
  virtual void Link(SceneStream& stream, LinkRecord& record);
  // Adds the object to the stream's registered set; true only when it was new (then everything it
  // references is registered too, in stream order).
  virtual bool Register(SceneStream& stream);
  // Writes the class key and the record.
  virtual void Save(SceneStream& stream);
  // Debug text tree; the caller owns the result.
  virtual std::unique_ptr<TextTree> BuildTextTree(bool expanded);
  virtual int32_t GetMemorySize() const;
  // Exactly the number of bytes that Save writes.
  virtual int32_t GetDiskSize() const;
  // An untyped address is entered with width 0, so nothing is ever written through it; typed
  // fields go through the template below, which records their width and element type.
  virtual bool AddKeyedValue(int32_t key, void* address);
  virtual int32_t RemoveKeyedValue(int32_t key);
  virtual void* GetKeyedValue(int32_t key);
  virtual int32_t SaveToHost(ChunkWriterC& writer);
  virtual int32_t LoadFromHost(ChunkReaderC& reader);
  virtual int32_t ResolveHostFiles(HostContext* context);
  virtual void CollectHostFiles(std::vector<FileHandleC*>& handles);
  virtual int32_t BindHostParameters(HostContext* context);

 protected:
  // Objects die only through their last reference (Release).
  virtual ~Object();

 public:
  virtual Object* FindByName(const char* name);
  virtual void FindAllByName(const char* name, std::vector<Object*>& found);
  // A new object with count 0, or null when the class cannot be cloned.
  virtual Object* Clone();
  // Called once on every registered object at the end of an import.
  virtual void PostLoad();
  // The field under the key with its width and element type (what writers check before they
  // write). The table's entry when there is one; otherwise GetKeyedValue's address with width
  // 0. Classes that hand out fields of their own override both.
  virtual KeyedValue DescribeKeyedValue(int32_t key);
  // The counted links of this object that a loop of references can run through, for the
  // holder of a load, which cuts the loops among its objects when the graph goes (see
  // LoadedObjects). The Object part gives its controller-list head and, for a controller, the
  // next one.
  virtual void ListLoopLinks(std::vector<Object*>& links);
  // Cuts the links of ListLoopLinks that lead to objects `on_loop` accepts (they lie on a loop
  // with this one), where a link of their kind can close a loop: a node's child slots never
  // do (the hierarchy is a tree), and a controller's next link closes one only with a
  // controller-list head, the link the Object part cuts.
  using LoopTest = std::function<bool(const Object*)>;
  virtual void CutLoopLinks(const LoopTest& on_loop);

  // Enters a typed field, recording its width and element type; true when the key was new.
  template <class T>
  bool AddKeyedValue(int32_t key, T* field) {
    return AddDescribedKeyedValue(key, DescribeField(field));
  }
  bool AddDescribedKeyedValue(int32_t key, const KeyedValue& value);

  // Reference counting (main thread only; plain integers).
  void IncrementReferences() { ++m_references; }
  // Decrements the count and deletes the object when it reaches zero. Objects that the deletion
  // frees in turn are deleted one after the other, not inside each other's destructors, so a
  // chain of any length is freed in constant stack depth.
  void Release();
  int32_t GetReferenceCount() const { return m_references; }

  const char* GetName() const { return m_name.get(); }
  // Stores a copy of the text; null clears the name.
  void SetName(const char* name);
  int32_t GetID() const { return m_id; }
  void SetID(int32_t id) { m_id = id; }
  bool GetHostLinked() const { return m_host_linked != 0; }
  void SetHostLinked(bool linked) { m_host_linked = linked ? 1 : 0; }

  // First controller of the list (a Controller; the controllers chain through their next link).
  Object* GetControllers() const { return m_controllers.Get(); }
  // Makes `controller` the head; false (and nothing changed) when it is not a controller.
  bool SetControllers(Object* controller);

  static bool DerivesFrom(const Object* object, const TypeRecord& type);
  static Object* CastTo(Object* object, const TypeRecord& type);
  // Derivation test by class key, for code that sits below the class it tests for.
  static bool DerivesFromKey(const Object* object, const char* key);
  // First track controller in the object's list saved with the parameter id, or null.
  static Object* FindVantController(Object* object, int32_t param_id);
  // The track controllers sit above this library; their unit hands over the list search.
  using VantControllerSearch = Object* (*)(Object* object, int32_t param_id);
  static void SetVantControllerSearch(VantControllerSearch search);
  // True once a list search has been handed over (the executable tests that it is).
  static bool HasVantControllerSearch();

  // The Controller class sits above this library; its unit hands over how to follow a
  // controller's next link, so the controller list can be walked here.
  using NextControllerLink = Object* (*)(Object* controller);
  static void SetNextControllerLink(NextControllerLink next);
  // True once the next link has been handed over.
  static bool HasNextControllerLink();
  // The controller after `controller` in its list, or null.
  static Object* NextController(Object* controller);

  // True when `from` is `target` or reaches it through counted controller links (controller-list
  // heads and next links). Such a link would close a reference loop, which would never be freed
  // and would make the list walks endless; the setters refuse it (a load cuts its loops once
  // every link is in place instead).
  static bool ReachesThroughControllerLinks(Object* from, const Object* target);

  // Enters "ZelObject" (abstract) in the factory map; always false.
  static bool RegisterStreamFactory();

  // The ID that the next constructed object takes. IDs run from 1 to INT32_MAX and then start
  // again at 1, so they stay positive and non-zero; only an object that outlives 2^31 - 1 later
  // constructions can share its ID with a new one. Tests use the setter to reach the wrap;
  // values below 1 restart the count at 1.
  static int32_t GetNextID();
  static void SetNextID(int32_t id);

 private:
  int32_t m_references = 0;
  std::unordered_map<int32_t, KeyedValue> m_keyed_values;
  uint8_t m_host_linked = 0;
  std::unique_ptr<char[]> m_name;
  int32_t m_id;
  ObjectRef m_controllers;
  // Link of the list of objects whose last reference went while another deletion ran.
  Object* m_next_to_delete = nullptr;
};

}  // namespace zel
