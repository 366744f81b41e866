/*
 * Serialises an object graph into a little-endian byte block and back, and runs passes over the
 * whole graph. Every whole-graph pass follows one pattern: RegisterTopLevel lets each top-level
 * object fill m_registered and m_registered_list, the pass walks that list in registration order,
 * and ClearRegistered empties it so the next pass starts fresh. Loading reads records up to the
 * end offset; each record's class key picks a factory that builds the object and its link record.
 * Linking by stored id and the global link check run only after every record is read. Every read
 * and write goes through ReadBytes or WriteBytes, which check bounds against m_size and set the
 * sticky failure flag.
 */
#include "engine/foundation/scene_stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/foundation/object.h"
#include "runtime/chunk_reader.h"
#include "runtime/chunk_writer.h"

namespace zel {

namespace {

// Written before each top-level record: a 4-byte length plus these 9 characters is 13 bytes, the
// TOP_LEVEL_MARK_SIZE that SaveToMemory counts.
constexpr char kTopLevelMark[] = "Top Level";
// Version given to each host chunk written by SaveHostChunks.
constexpr uint32_t kHostChunkVersion = 100;
// Size of the zeroed stack buffer that LoadHostChunks reads each chunk's class key into.
constexpr size_t kHostKeyBufferSize = 1024;

// File-static, so one table serves every SceneStream; indexed by the ObjectPass value, one slot
// per enumerator.
SceneStream::ObjectPassStep g_object_passes[3] = {nullptr, nullptr, nullptr};
SceneStream::LinkCheck g_link_check = nullptr;

// Null counts as empty, and very long texts are clamped so the length fits the int32 field that
// WriteString writes.
int32_t LengthOf(const char* text) {
  if (!text) return 0;
  size_t n = strlen(text);
  return n > static_cast<size_t>(std::numeric_limits<int32_t>::max())
             ? std::numeric_limits<int32_t>::max()
             : static_cast<int32_t>(n);
}

}  // namespace

SceneStream::SceneStream() = default;

// Drops the counted top-level references and this stream's share of the load holder; objects of
// the load live on while another owner keeps that holder.
SceneStream::~SceneStream() {
  m_top_level.clear();
  m_loaded.reset();
  ReleaseLoaded();
  delete[] m_write_buffer;
}

// ---------------------------------------------------------------- passes

void SceneStream::RegisterTopLevel() {
  // Register may not add to the top-level list, but index instead of iterating to be safe.
  for (size_t i = 0; i < m_top_level.size(); ++i) {
    // Empty references are skipped.
    if (Object* object = m_top_level[i].Get()) object->Register(*this);
  }
}

// Also drops objects still queued by RegisterChained.
void SceneStream::ClearRegistered() {
  m_registered.clear();
  m_registered_list.clear();
  m_chained.clear();
}

void SceneStream::RegisterChained(Object* object) {
  if (!object) return;
  m_chained.push_back(object);
  // A call made from inside a Register that this loop is draining only queues its object; the
  // outer loop picks it up, so the stack does not grow with the chain.
  if (m_draining_chained) return;
  m_draining_chained = true;
  while (!m_chained.empty()) {
    Object* next = m_chained.back();
    m_chained.pop_back();
    // Everything above mark was queued by this object's Register. Example: pop X with an empty
    // queue, mark 0; X queues B then C, giving [B, C]; reversing gives [C, B], so back() yields B
    // next, then C.
    const size_t mark = m_chained.size();
    next->Register(*this);
    // What this object queued is taken first, in the order it was queued, as a recursive
    // walk would have met it.
    std::reverse(m_chained.begin() + static_cast<std::ptrdiff_t>(mark), m_chained.end());
  }
  m_draining_chained = false;
}

// Results are OR-ed, so any bit set by any object survives, but which object set it is lost.
int32_t SceneStream::ResolveHostFiles(HostContext* context) {
  RegisterTopLevel();
  int32_t result = 0;
  for (size_t i = 0; i < m_registered_list.size(); ++i) {
    result |= m_registered_list[i]->ResolveHostFiles(context);
  }
  ClearRegistered();
  return result;
}

int32_t SceneStream::BindHostParameters(HostContext* context) {
  RegisterTopLevel();
  int32_t result = 0;
  for (size_t i = 0; i < m_registered_list.size(); ++i) {
    result |= m_registered_list[i]->BindHostParameters(context);
  }
  ClearRegistered();
  return result;
}

void SceneStream::CollectHostFiles(std::vector<FileHandleC*>& handles) {
  RegisterTopLevel();
  for (size_t i = 0; i < m_registered_list.size(); ++i) {
    m_registered_list[i]->CollectHostFiles(handles);
  }
  ClearRegistered();
}

// The chunk id is the object's 0-based place in registration order; LoadHostChunks finds the
// object again by that id, so both sides must register the same graph in the same order.
int32_t SceneStream::SaveHostChunks(ChunkWriterC& writer) {
  RegisterTopLevel();
  int32_t result = 0;
  for (size_t i = 0; i < m_registered_list.size(); ++i) {
    Object* object = m_registered_list[i];
    writer.begin_chunk(static_cast<uint32_t>(i), kHostChunkVersion);
    result |= writer.write_string(object->GetTypeRecord().GetName());
    result |= object->SaveToHost(writer);
    writer.end_chunk();
  }
  ClearRegistered();
  return result;
}

int32_t SceneStream::LoadHostChunks(ChunkReaderC& reader) {
  RegisterTopLevel();
  for (;;) {
    // Any status other than IO_OK, the end of the chunks included, ends the loop and is returned.
    int status = reader.open_chunk();
    if (status != IO_OK) {
      ClearRegistered();
      return status;
    }
    uint32_t index = reader.get_chunk_id();
    char buffer[kHostKeyBufferSize] = {0};
    int32_t result = reader.read_string(buffer, sizeof buffer);
    if (result == IO_OK) {
      std::string key(buffer);
      // Renamed before the comparison, so chunks written under old class names still match their
      // objects.
      RenameKey(key);
      // An id outside the list or a key that names another class leaves the chunk unread; it is
      // still closed and the loop goes on.
      Object* object = index < m_registered_list.size() ? m_registered_list[index] : nullptr;
      if (object && key == object->GetTypeRecord().Name) result |= object->LoadFromHost(reader);
    }
    // IO_END from an object's LoadFromHost counts as success for that chunk.
    if (result != IO_OK && result != IO_END) {
      // The registration of this pass must not outlive it, or the next pass would find every
      // object registered already and walk nothing.
      ClearRegistered();
      return result;
    }
    reader.close_chunk();
  }
}

void SceneStream::SetObjectPass(ObjectPass pass, ObjectPassStep step) {
  // Process-wide, affecting every stream.
  g_object_passes[static_cast<int>(pass)] = step;
}

bool SceneStream::HasObjectPass(ObjectPass pass) {
  return g_object_passes[static_cast<int>(pass)] != nullptr;
}

void SceneStream::SetLinkCheck(LinkCheck check) { g_link_check = check; }

bool SceneStream::HasLinkCheck() { return g_link_check != nullptr; }

// Uses whatever registration is current and neither makes nor clears one, so with nothing
// registered the pass does nothing.
void SceneStream::RunObjectPass(ObjectPass pass) {
  ObjectPassStep step = g_object_passes[static_cast<int>(pass)];
  if (!step) return;
  for (size_t i = 0; i < m_registered_list.size(); ++i) step(m_registered_list[i]);
}

void SceneStream::CreateBuffers() { RunObjectPass(ObjectPass::CREATE_BUFFER); }
void SceneStream::ReleaseBuffers() { RunObjectPass(ObjectPass::RELEASE_BUFFER); }
void SceneStream::ChooseBufferUsage() { RunObjectPass(ObjectPass::CHOOSE_BUFFER_USAGE); }

void SceneStream::FinishImport() {
  ChooseBufferUsage();
  for (size_t i = 0; i < m_registered_list.size(); ++i) m_registered_list[i]->PostLoad();
}

// Summed in 64 bits and clamped: two objects of 1.5e9 bytes give 3e9, reported as 2147483647.
int32_t SceneStream::GetDiskSize() {
  RegisterTopLevel();
  int64_t sum = 0;
  for (Object* object : m_registered_list) sum += object->GetDiskSize();
  ClearRegistered();
  return sum > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                    : static_cast<int32_t>(sum);
}

int32_t SceneStream::GetMemorySize() {
  RegisterTopLevel();
  int64_t sum = 0;
  for (Object* object : m_registered_list) sum += object->GetMemorySize();
  ClearRegistered();
  return sum > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                    : static_cast<int32_t>(sum);
}

// ---------------------------------------------------------------- top level

bool SceneStream::AddTopLevel(Object* object) {
  if (!object) return false;
  for (const ObjectRef& held : m_top_level) {
    if (held.Get() == object) return false;
  }
  m_top_level.emplace_back(object);
  return true;
}

Object* SceneStream::GetTopLevel(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_top_level.size()) return nullptr;
  return m_top_level[static_cast<size_t>(index)].Get();
}

// ---------------------------------------------------------------- loading

void SceneStream::RenameKey(std::string& key) {
  // The prefix is replaced first, so "KtoSmartVector3DataContainer" becomes
  // "ZelSmartVector3DataContainer" and then also meets the second rule.
  if (key.size() >= 3 && key.compare(0, 3, "Kto") == 0) key.replace(0, 3, "Zel");
  if (key == "ZelSmartVector3DataContainer") {
    key = "ZelSmartVector3fDataContainer";
  } else if (key == "ZelSmartVector2DataContainer") {
    key = "ZelSmartVector2fDataContainer";
  }
}

// The block belongs to the caller, so only the pointer is forgotten; later reads then fail because
// ReadBytes needs a block.
void SceneStream::ReleaseLoaded() {
  m_link_table.clear();
  m_link_records.clear();
  m_read_buffer = nullptr;
}

// A record is an optional top-level mark, the class key, then the object's own data, read by its
// factory; an unknown key or a factory without stream creation stops the whole load.
bool SceneStream::ReadRecord() {
  bool top_level = false;
  std::unique_ptr<char[]> key = ReadString();
  if (key && strcmp(key.get(), kTopLevelMark) == 0) {
    top_level = true;
    key = ReadString();
  }
  // ReadString gives null for a length below 1 or a failed read.
  if (!IsGood() || !key) return false;
  std::string name(key.get());
  RenameKey(name);
  const FactoryEntry* entry = FactoryMap::Find(name.c_str());
  if (!entry || !entry->CreateFromStream) return false;
  Object* object = entry->CreateFromStream(*this);
  if (!object) return false;
  // The factory made a link record for the object, so it is freed with the others on failure.
  if (!IsGood()) return false;
  // The counted reference taken here keeps a top-level object alive until the list is cleared,
  // also on failure.
  if (top_level) AddTopLevel(object);
  return true;
}

bool SceneStream::LoadFromMemory(int32_t start, int32_t end, const uint8_t* block) {
  // Drops the previous top-level list and this stream's share of the previous holder before
  // anything is read.
  m_top_level.clear();
  m_loaded.reset();
  ReleaseLoaded();
  ClearRegistered();
  // Only a headerless body is given the current version; LoadFileFromMemory sets the version from
  // the header before calling with a nonzero start.
  if (start == 0) {
    m_version.Major = CURRENT_MAJOR;
    m_version.Minor = CURRENT_MINOR;
  }
  m_failed = false;
  // An empty range needs no block: LoadFromMemory(0, 0, nullptr) succeeds with an empty graph and
  // an empty holder.
  if (start < 0 || end < start || (end > 0 && !block)) {
    m_failed = true;
    return false;
  }
  m_read_buffer = block;
  m_position = start;
  // m_size holds the end offset, not a length; positions stay absolute offsets into the block.
  m_size = end;

  bool ok = true;
  while (m_position < m_size) {
    if (!ReadRecord()) {
      ok = false;
      break;
    }
  }

  if (!ok) {
    // Nothing was linked, so no object read holds another: every one that the top-level list
    // does not hold has count 0 and can go; the list then releases the rest.
    m_link_table.clear();
    for (auto& record : m_link_records) {
      Object* object = record->GetObject();
      if (object->GetReferenceCount() == 0) ObjectRef dispose(object);
    }
    m_top_level.clear();
    ReleaseLoaded();
    m_failed = true;
    return false;
  }

  // Kept in reading order for the link check.
  std::vector<Object*> loaded;
  loaded.reserve(m_link_records.size());
  for (auto& record : m_link_records) loaded.push_back(record->GetObject());
  // Held before the link pass and the loop check, either of which may drop the last counted
  // link to an object whose record is still to be visited. Records that lost their stored id
  // to an earlier one are linked by nothing, yet they were created by the load and go with the
  // rest of it.
  m_loaded = std::make_shared<LoadedObjects>(std::vector<ObjectRef>(loaded.begin(), loaded.end()));

  // The map orders the stored ids as unsigned values.
  for (auto& [id, record] : m_link_table) record->GetObject()->Link(*this, *record);
  // The check sees every object read, including records that lost their id and so were never
  // linked.
  if (g_link_check) g_link_check(loaded);
  // From here ResolveId finds nothing, since the link table is gone.
  ReleaseLoaded();
  ClearRegistered();
  return true;
}

// The whole file is read into memory; files shorter than the header or longer than int32 offsets
// can address are refused, and a failed ftell (-1) fails the size test.
bool SceneStream::LoadFile(const char* path) {
  if (!path) return false;
  FILE* file = fopen(path, "rb");
  if (!file) return false;
  std::vector<uint8_t> data;
  bool ok = fseek(file, 0, SEEK_END) == 0;
  long length = ok ? ftell(file) : -1;
  ok = ok && length >= HEADER_SIZE && length <= std::numeric_limits<int32_t>::max() &&
       fseek(file, 0, SEEK_SET) == 0;
  if (ok) {
    data.resize(static_cast<size_t>(length));
    ok = fread(data.data(), 1, data.size(), file) == data.size();
  }
  fclose(file);
  if (!ok) return false;
  return LoadFileFromMemory(data.data(), static_cast<int32_t>(data.size()));
}

bool SceneStream::LoadFileFromMemory(const uint8_t* data, int32_t size) {
  if (!data || size < HEADER_SIZE) return false;
  // The body then starts at HEADER_SIZE, so positions stay absolute offsets into the whole file.
  StreamVersion version = StreamVersion::FromHeader(reinterpret_cast<const char*>(data), HEADER_SIZE);
  if (!version.IsValid()) return false;
  m_version = version;
  return LoadFromMemory(HEADER_SIZE, size, data);
}

// ---------------------------------------------------------------- saving

bool SceneStream::SaveToMemory(std::vector<uint8_t>& block) {
  // Sizing and writing walk the same registration. Example: a top-level object of disk size 40 and
  // another of 20 need 13 + 40 + 20 = 73 bytes.
  block.clear();
  RegisterTopLevel();
  int64_t size = 0;
  for (Object* object : m_registered_list) {
    if (IsTopLevelObject(object)) size += TOP_LEVEL_MARK_SIZE;
    size += object->GetDiskSize();
  }
  if (size > std::numeric_limits<int32_t>::max()) {
    ClearRegistered();
    return false;
  }
  delete[] m_write_buffer;
  // Zero-filled.
  m_write_buffer = new uint8_t[static_cast<size_t>(size)]();
  m_size = static_cast<int32_t>(size);
  m_position = 0;
  m_failed = false;
  for (Object* object : m_registered_list) {
    if (IsTopLevelObject(object)) WriteString(kTopLevelMark);
    object->Save(*this);
  }
  // A class whose disk size differs from what it writes makes the block unusable.
  bool ok = !m_failed && m_position == m_size;
  // On failure the block stays empty, as it was cleared at the start.
  if (ok) block.assign(m_write_buffer, m_write_buffer + m_size);
  delete[] m_write_buffer;
  m_write_buffer = nullptr;
  m_size = 0;
  m_position = 0;
  ClearRegistered();
  return ok;
}

// A linear search, run once per registered object during a save.
bool SceneStream::IsTopLevelObject(const Object* object) const {
  for (const ObjectRef& held : m_top_level) {
    if (held.Get() == object) return true;
  }
  return false;
}

// ---------------------------------------------------------------- registration

bool SceneStream::AddRegistered(Object* object) {
  if (!object) return false;
  // The id is the list size before the push plus 1: the first object gets 1, the third 3, and 0
  // stays free for null.
  auto [it, inserted] =
      m_registered.emplace(object, static_cast<uint32_t>(m_registered_list.size() + 1));
  if (!inserted) return false;
  m_registered_list.push_back(object);
  return true;
}

bool SceneStream::IsRegistered(const Object* object) const {
  return object && m_registered.count(object) != 0;
}

Object* SceneStream::GetRegistered(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_registered_list.size()) return nullptr;
  return m_registered_list[static_cast<size_t>(index)];
}

uint32_t SceneStream::GetStoredId(const Object* object) const {
  if (!object) return 0;
  auto it = m_registered.find(object);
  return it == m_registered.end() ? 0 : it->second;
}

// ---------------------------------------------------------------- links

void SceneStream::EnterLink(uint32_t stored_id, LinkRecord* record) {
  if (!record) return;
  // emplace keeps the first record entered under an id; later ones live on only in m_link_records.
  m_link_table.emplace(stored_id, record);
}

Object* SceneStream::ResolveId(uint32_t stored_id) const {
  // 0 is what GetStoredId gives a null link.
  if (stored_id == 0) return nullptr;
  auto it = m_link_table.find(stored_id);
  return it == m_link_table.end() ? nullptr : it->second->GetObject();
}

LinkRecord& SceneStream::NewLinkRecord(Object* object) {
  m_link_records.push_back(std::make_unique<LinkRecord>(object));
  return *m_link_records.back();
}

// ---------------------------------------------------------------- reading

bool SceneStream::CheckCount(int32_t count, int32_t element_size) {
  // Once the stream has failed, every later check fails without looking at the count.
  if (m_failed || count < 0 || element_size < 0) {
    m_failed = true;
    return false;
  }
  // Multiplied in 64 bits: a count of 2^30 with element size 4 would overflow int32.
  int64_t bytes = static_cast<int64_t>(count) * static_cast<int64_t>(element_size);
  if (bytes > static_cast<int64_t>(m_size) - m_position) {
    m_failed = true;
    return false;
  }
  return true;
}

bool SceneStream::ReadBytes(void* destination, int32_t count) {
  // A zero-length read moves nothing and succeeds only while the stream is still good.
  if (count == 0) return !m_failed;
  if (!m_read_buffer || !CheckCount(count, 1)) {
    m_failed = true;
    // Zero-filling lets callers that ignore the result see zeros rather than stale bytes.
    if (destination && count > 0) memset(destination, 0, static_cast<size_t>(count));
    return false;
  }
  memcpy(destination, m_read_buffer + m_position, static_cast<size_t>(count));
  m_position += count;
  return true;
}

uint32_t SceneStream::ReadUInt32() {
  uint8_t b[4];
  ReadBytes(b, 4);
  // Little-endian: bytes 01 00 00 00 give 1.
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
         static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

int32_t SceneStream::ReadInt32() { return static_cast<int32_t>(ReadUInt32()); }

uint16_t SceneStream::ReadUInt16() {
  uint8_t b[2];
  ReadBytes(b, 2);
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

uint8_t SceneStream::ReadByte() {
  uint8_t b = 0;
  ReadBytes(&b, 1);
  return b;
}

float SceneStream::ReadFloat() {
  uint32_t bits = ReadUInt32();
  float value;
  // Copied bit for bit, the inverse of WriteFloat.
  memcpy(&value, &bits, sizeof value);
  return value;
}

bool SceneStream::ReadInt32s(int32_t* destination, int32_t count) {
  // The whole array is checked first, so an oversized count fails before any element is read.
  if (!CheckCount(count, 4)) return false;
  for (int32_t i = 0; i < count; ++i) destination[i] = ReadInt32();
  return !m_failed;
}

bool SceneStream::ReadFloats(float* destination, int32_t count) {
  if (!CheckCount(count, 4)) return false;
  for (int32_t i = 0; i < count; ++i) destination[i] = ReadFloat();
  return !m_failed;
}

std::unique_ptr<char[]> SceneStream::ReadString() {
  int32_t length = ReadInt32();
  // A string written with length 0 (null or empty) reads back as null.
  if (m_failed || length < 1) return nullptr;
  if (!CheckCount(length, 1)) return nullptr;
  // One extra byte for the terminator.
  auto text = std::make_unique<char[]>(static_cast<size_t>(length) + 1);
  ReadBytes(text.get(), length);
  text[static_cast<size_t>(length)] = 0;
  return text;
}

// ---------------------------------------------------------------- writing

bool SceneStream::WriteBytes(const void* source, int32_t count) {
  if (count == 0) return !m_failed;
  // The same bounds as reading: no write may run past m_size, and a failed stream writes nothing
  // more.
  if (m_failed || !m_write_buffer || count < 0 ||
      static_cast<int64_t>(count) > static_cast<int64_t>(m_size) - m_position) {
    m_failed = true;
    return false;
  }
  memcpy(m_write_buffer + m_position, source, static_cast<size_t>(count));
  m_position += count;
  return true;
}

bool SceneStream::WriteUInt32(uint32_t value) {
  // Little-endian, matching ReadUInt32.
  uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                  static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  return WriteBytes(b, 4);
}

bool SceneStream::WriteInt32(int32_t value) { return WriteUInt32(static_cast<uint32_t>(value)); }

bool SceneStream::WriteUInt16(uint16_t value) {
  uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  return WriteBytes(b, 2);
}

bool SceneStream::WriteByte(uint8_t value) { return WriteBytes(&value, 1); }

bool SceneStream::WriteFloat(float value) {
  uint32_t bits;
  memcpy(&bits, &value, sizeof bits);
  return WriteUInt32(bits);
}

bool SceneStream::WriteString(const char* text) {
  // For null text the length is 0, and a zero-length WriteBytes returns before touching the
  // source.
  int32_t length = LengthOf(text);
  if (!WriteInt32(length)) return false;
  return WriteBytes(text, length);
}

// For example, "Top Level" takes 4 + 9 = 13 bytes.
int32_t SceneStream::StringDiskSize(const char* text) { return 4 + LengthOf(text); }

}  // namespace zel
