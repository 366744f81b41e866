#include "engine/scene/image.h"

#include <GL/gl.h>

#include <cstring>

#include "engine/foundation/exposed_param_container.h"
#include "engine/foundation/factory_map.h"
#include "engine/foundation/host_context.h"
#include "engine/foundation/host_context_stack.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/controller.h"
#include "runtime/class_id.h"
#include "runtime/file_handle.h"
#include "runtime/file_param.h"
#include "runtime/image_importable.h"
#include "runtime/importer_texture.h"
#include "runtime/opengl_device.h"
#include "runtime/param.h"
#include "runtime/vrk_class_ids.h"

namespace zel {

namespace {

// The filters under which an image names its file: any image importable.
const SuperClassIdC kImageFamily(SUPERCLASS_IMAGE_IMPORT);
const ClassIdC kAnyClass(CLASS_NONE);

const char* const kTypeNames[] = {nullptr, "RGBA4444", "RGB888", "RGBA5551", "RGBA8888"};

// What the parameter lookup found: the context it ran under and the file in force.
struct FileLookup {
  HostContext* context = nullptr;
  FileHandleC* handle = nullptr;
  int local_time = 0;
};

// The image's file parameter in the top context's exposed parameters, read at `host_time`.
// A parameter stored under the image's key but of another kind gives no file.
FileLookup LookUpFile(int32_t id, int32_t host_time) {
  FileLookup found;
  found.context = GetHostContext();
  if (!found.context || !found.context->ExposedParams) return found;
  ParamC* param = found.context->ExposedParams->FindParameter(id, 0);
  if (!param || param->get_type() != PARAM_TYPE_FILE) return found;
  static_cast<FileParamC*>(param)->get_file(host_time, found.handle, found.local_time);
  return found;
}

// The importable behind a handle when it is an image importable, else null.
ImageImportableC* ImageImportableOf(FileHandleC* handle) {
  if (!handle) return nullptr;
  ImportableC* importable = handle->get_importable();
  if (!importable || importable->get_super_class_id() != kImageFamily) return nullptr;
  return static_cast<ImageImportableC*>(importable);
}

}  // namespace

const TypeRecord Image::TYPE("Image", &Object::TYPE);

bool Image::RegisterStreamFactory() {
  FactoryMap::Register("ZelImage", FactoryEntry{&CreateFromStreamOf<Image>, &CreateNothing});
  return false;
}

Image::Image() { SetHostLinked(true); }

Image::~Image() = default;

const TypeRecord& Image::GetTypeRecord() const { return TYPE; }

Image::ImageType Image::GetType() const { return GetHostLinked() ? RGB888 : NONE; }

int32_t Image::GetWidth() const {
  if (!GetHostLinked()) return 0;
  ImageImportableC* importable = ImageImportableOf(LookUpFile(GetID(), m_host_time).handle);
  return importable ? importable->get_data_width() : 1;
}

int32_t Image::GetHeight() const {
  if (!GetHostLinked()) return 0;
  ImageImportableC* importable = ImageImportableOf(LookUpFile(GetID(), m_host_time).handle);
  return importable ? importable->get_data_height() : 1;
}

int32_t Image::GetBytesPerPixel() const {
  if (!GetHostLinked()) return 0;
  FileHandleC* handle = LookUpFile(GetID(), m_host_time).handle;
  if (!handle) return 0;
  ImageImportableC* importable = ImageImportableOf(handle);
  return importable ? importable->get_data_bpp() / 8 : 1;
}

const uint8_t* Image::GetPixelData() const {
  if (!GetHostLinked()) return nullptr;
  ImageImportableC* importable = ImageImportableOf(LookUpFile(GetID(), m_host_time).handle);
  return importable ? static_cast<const uint8_t*>(importable->get_data()) : nullptr;
}

int32_t Image::Bind(bool& uploaded, bool& importer_texture) {
  if (!GetHostLinked()) return 1;
  FileLookup found = LookUpFile(GetID(), m_host_time);
  if (!found.context || !found.handle) return 2;
  ImportableC* importable = found.handle->get_importable();
  if (!importable) return 2;
  HostContext& context = *found.context;

  const uint32_t class_word = importable->get_class_id().get_id_a();
  if (class_word != 0) m_file_handle = found.handle;
  if (class_word >= VRK_ID_IMAGE_RANGE_FIRST && class_word <= VRK_ID_IMAGE_RANGE_LAST) {
    // The group's importers keep one uploaded, mipmapped texture; binding it leaves its own
    // filter and wrap settings alone. An importable that claims an id of the range without
    // keeping such a texture is not one of theirs and goes the general way.
    if (auto* texture_importer = dynamic_cast<ImporterTextureC*>(importable)) {
      importable->eval_state(found.local_time, context.DeviceContext, context.TimeContext);
      bool made = false;
      // An importer without pixels has no texture to give: reporting it bound would leave the
      // unit enabled on no texture at all, so the caller is told to disable it instead.
      if (texture_importer->BindTextureOnly(context.GraphicsDevice, made) == 0) return 2;
      uploaded = made;
      importer_texture = true;
      return 0;
    }
  }
  ImageImportableC* image_importable = ImageImportableOf(found.handle);
  if (!image_importable) return 2;
  // Evaluating may draw into an off-screen buffer with matrices of its own.
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  image_importable->eval_state(found.local_time, context.DeviceContext, context.TimeContext);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  image_importable->bind_texture(context.GraphicsDevice, TEXTURE_CLAMP | TEXTURE_LINEAR);
  uploaded = true;
  importer_texture = false;
  return 0;
}

bool Image::CreateFileParameter(HostContext* context, int32_t group_id) {
  if (!context || !context->ExposedParams || !GetHostLinked()) return false;
  FileParamC* param = FileParamC::create(nullptr, "Image", kImageFamily, kAnyClass, 0, 8, true);
  if (!param) return false;
  if (!m_file_handle) m_file_handle = context->FindFileHandle(GetName(), kImageFamily, kAnyClass);
  if (m_file_handle) param->set_file(0, m_file_handle);
  if (context->ExposedParams->AddParameter(GetID(), 0, group_id, param, true) < 0) {
    // No such group: the container did not take the parameter, so nobody would free it.
    release_object(param);
    return false;
  }
  return true;
}

void Image::UpdateControllers(float time) {
  Controller::UpdateAll(GetControllers(), time);
  if (HostContext* context = GetHostContext()) m_host_time = context->SecondsToHostTime(time);
}

int32_t Image::SaveToHost(ChunkWriterC&) { return 0; }

int32_t Image::LoadFromHost(ChunkReaderC&) { return 0; }

int32_t Image::ResolveHostFiles(HostContext* context) {
  if (context) m_file_handle = context->FindFileHandle(GetName(), kImageFamily, kAnyClass);
  return 0;
}

void Image::CollectHostFiles(std::vector<FileHandleC*>&) {}

int32_t Image::BindHostParameters(HostContext*) { return 0; }

std::unique_ptr<TextTree> Image::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Image>, TYPE);
  const ImageType type = GetType();
  const bool has_type_line = type >= RGBA4444 && type <= RGBA8888;
  auto tree = std::make_unique<TextTree>(has_type_line ? 4 : 3, 0, 1, 0);
  int32_t line = 0;
  tree->SetString(line++, FormatHeader(TYPE.GetName(), GetName()));
  if (has_type_line) tree->SetString(line++, FormatPrintf("type = %s", kTypeNames[type]));
  tree->SetString(line++, FormatInt(GetWidth(), "width ="));
  tree->SetString(line++, FormatInt(GetHeight(), "height ="));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Object>, Object::TYPE));
  return tree;
}

int32_t Image::GetMemorySize() const {
  return static_cast<int32_t>(sizeof(Image)) +
         (GetName() ? static_cast<int32_t>(std::strlen(GetName())) + 1 : 0);
}

}  // namespace zel
