// Images: binding status without host, context, parameter or file; sizes through the exposed
// file parameter; host time; the file parameter the image creates; stream records and text.

#include "engine/scene/image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/exposed_param_group.h"
#include "engine/foundation/host_context_stack.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "runtime/file_handle.h"
#include "runtime/file_param.h"
#include "runtime/float_param.h"
#include "tests/foundation/stream_builder.h"
#include "tests/scene/host_image.h"

namespace {

using zel::Image;
using zel::Pointer;
using zel_test::FakeImageImportable;
using zel_test::PushedHost;

std::vector<std::string> Lines(zel::TextTree& tree) {
  std::vector<std::string> lines;
  for (int32_t i = 1; i < tree.GetStringCount(); ++i) lines.push_back(tree.GetString(i));
  return lines;
}

// An image with the given ID whose exposed parameter names `handle` (null: no file).
Pointer<Image> ImageWithParameter(PushedHost& host, int32_t id, FileHandleC* handle) {
  // Setting the handle before the parameter is created is the order every caller here relies on
  // when it later reads type and size through that parameter.
  Pointer<Image> image(new Image());
  image->SetID(id);
  image->SetFileHandle(handle);
  // The group is found or created by name, so repeated calls within one host reuse "tex". The
  // EXPECT_TRUE fails the calling test on a refusal instead of quietly returning an image without
  // a parameter.
  int32_t group = host.params.FindOrAddNamedGroup("tex");
  EXPECT_TRUE(image->CreateFileParameter(&host.context, group));
  return image;
}

// An image that is not host-linked returns 1 from Bind and leaves both out-flags as they were.
// Both start true here and stay true. The importable is never evaluated, and the image reports
// type NONE and a 0 by 0 size, though a 64 by 32 importable sits behind its parameter.
TEST(ImageTest, AnImageThatIsNotHostLinkedBindsNothing) {
  PushedHost host;
  FakeImageImportable importable(ClassIdC(0, 12), 64, 32);
  FileHandleC handle;
  handle.set_importable(&importable);
  Pointer<Image> image = ImageWithParameter(host, 5, &handle);
  image->SetHostLinked(false);
  bool uploaded = true;
  bool importer_texture = true;
  EXPECT_EQ(image->Bind(uploaded, importer_texture), 1);
  EXPECT_TRUE(uploaded);
  EXPECT_TRUE(importer_texture);
  EXPECT_TRUE(importable.eval_times.empty());
  EXPECT_EQ(image->GetType(), Image::NONE);
  EXPECT_EQ(image->GetWidth(), 0);
  EXPECT_EQ(image->GetHeight(), 0);
  // With no type known, the text tree holds only the width and height lines and no type line.
  auto tree = image->BuildTextTree(true);
  EXPECT_EQ(Lines(*tree), (std::vector<std::string>{"width = 0", "height = 0"}));
}

// Each case here fails to reach an importable, so Bind returns 2 and the image reports a 1 by 1
// size. This differs from the 0 by 0 of the not-linked case.
TEST(ImageTest, WithoutContextParameterOrFileThereIsNothingToBind) {
  Pointer<Image> image(new Image());
  image->SetID(5);
  bool uploaded = false;
  bool importer_texture = false;
  // No context on the stack.
  ASSERT_EQ(zel::GetHostContext(), nullptr);
  EXPECT_EQ(image->Bind(uploaded, importer_texture), 2);
  EXPECT_EQ(image->GetWidth(), 1);
  {
    // A context whose container has no parameter for the image.
    PushedHost host;
    EXPECT_EQ(image->Bind(uploaded, importer_texture), 2);
    EXPECT_EQ(image->GetHeight(), 1);
    // A parameter of another kind under the image's key gives no file either.
    int32_t group = host.params.FindOrAddNamedGroup("odd");
    // The float parameter goes under the image's ID 5 and sub-key 0, the key a file parameter
    // would use. Bind finds a parameter there, but it is not a file one, so it still returns 2.
    host.params.AddParameter(5, 0, group,
                             FloatParamC::create(nullptr, "f", 0, 0, 0, true, 0, 0, 0.01f), true);
    EXPECT_EQ(image->Bind(uploaded, importer_texture), 2);
    EXPECT_EQ(image->GetWidth(), 1);
  }
  {
    // A file parameter that holds no file.
    PushedHost host;
    Pointer<Image> unfiled = ImageWithParameter(host, 6, nullptr);
    EXPECT_EQ(unfiled->Bind(uploaded, importer_texture), 2);
    EXPECT_EQ(unfiled->GetWidth(), 1);
    EXPECT_EQ(unfiled->GetHeight(), 1);
  }
  {
    // A file without an importable.
    PushedHost host;
    FileHandleC empty;
    FakeImageImportable importable(ClassIdC(0, 12), 8, 8);
    // The importable is attached only while the parameter is created. It is removed right after,
    // so at Bind time the handle exists but reaches nothing.
    empty.set_importable(&importable);
    Pointer<Image> emptied = ImageWithParameter(host, 7, &empty);
    empty.set_importable(nullptr);
    EXPECT_EQ(emptied->Bind(uploaded, importer_texture), 2);
    EXPECT_EQ(emptied->GetWidth(), 1);
  }
  // None of the calls that returned 2 touched either flag, so both keep their starting value of
  // false.
  EXPECT_FALSE(uploaded);
  EXPECT_FALSE(importer_texture);
}

// Type and size are read through the exposed parameter's file handle from the fake importable,
// which is built as 64 by 32.
TEST(ImageTest, SizeComesFromTheImportableBehindTheParameter) {
  PushedHost host;
  FakeImageImportable importable(ClassIdC(0, 12), 64, 32);
  FileHandleC handle;
  handle.set_importable(&importable);
  Pointer<Image> image = ImageWithParameter(host, 9, &handle);
  image->SetName("card.png");
  EXPECT_EQ(image->GetType(), Image::RGB888);
  EXPECT_EQ(image->GetWidth(), 64);
  EXPECT_EQ(image->GetHeight(), 32);
  // The header names the class and the image's name. The single child is the inherited object
  // part, whose header starts with the same name.
  auto tree = image->BuildTextTree(true);
  EXPECT_STREQ(tree->GetString(0), "ZelImage <card.png>");
  EXPECT_EQ(Lines(*tree),
            (std::vector<std::string>{"type = RGB888", "width = 64", "height = 32"}));
  ASSERT_EQ(tree->GetChildCount(), 1);
  EXPECT_EQ(std::string(tree->GetChild(0)->GetString(0)).rfind("ZelObject <card.png>", 0), 0u);
}

// Host time is the seconds passed times the context's ticks per second, cut to an integer. For
// example 2.0 × 256 = 512 and 0.51 × 256 = 130.56, which becomes 130.
TEST(ImageTest, UpdateControllersTakesTheHostTimeInTicks) {
  Pointer<Image> image(new Image());
  image->SetHostTime(77);
  image->UpdateControllers(2.0f);
  EXPECT_EQ(image->GetHostTime(), 77);  // no context: unchanged
  {
    PushedHost host;  // 256 ticks per second
    image->UpdateControllers(2.0f);
    EXPECT_EQ(image->GetHostTime(), 512);
    image->UpdateControllers(0.51f);
    EXPECT_EQ(image->GetHostTime(), 130);  // 130.56 truncated
  }
  // A pushed context without a time context resets the host time to 0 instead of leaving it
  // unchanged. The pop afterwards keeps this context off the stack for later tests.
  zel::HostContext bare;
  zel::PushHostContext(&bare);
  image->UpdateControllers(2.0f);
  EXPECT_EQ(image->GetHostTime(), 0);  // a context without time context
  zel::PopHostContext();
}

// When the lookup by name finds nothing, the parameter is still added under key (21, 0) in the
// given group. It holds no file handle in slot 0.
TEST(ImageTest, CreateFileParameterWithoutAFileStillAddsTheParameter) {
  PushedHost host;
  Pointer<Image> image(new Image());
  image->SetID(21);
  image->SetName("missing.png");
  int32_t group = host.params.FindOrAddNamedGroup("wall");
  EXPECT_TRUE(image->CreateFileParameter(&host.context, group));
  ParamC* param = host.params.FindParameter(21, 0);
  ASSERT_NE(param, nullptr);
  ASSERT_EQ(param->get_type(), PARAM_TYPE_FILE);
  EXPECT_STREQ(param->get_name(), "Image");
  EXPECT_EQ(param->get_style(), 8);
  EXPECT_EQ(param->get_owner(), host.params.FindGroup(group));
  EXPECT_EQ(static_cast<FileParamC*>(param)->get_file_handle(0), nullptr);
  auto* file_param = static_cast<FileParamC*>(param);
  EXPECT_EQ(file_param->get_super_class_filter(), SUPERCLASS_IMAGE_IMPORT);
  EXPECT_EQ(file_param->get_class_filter(), CLASS_NONE);
  // The image looked its file up by name with the image filters.
  ASSERT_EQ(host.imports.requests.size(), 1u);
  EXPECT_EQ(host.imports.requests[0].name, "missing.png");
  EXPECT_EQ(host.imports.requests[0].super_class, 0x2000001u);
  EXPECT_EQ(host.imports.requests[0].class_filter, ClassIdC(0, 0));
}

TEST(ImageTest, CreateFileParameterSetsTheFileFoundByName) {
  PushedHost host;
  FakeImageImportable importable(ClassIdC(0, 12), 16, 16);
  FileHandleC handle;
  handle.set_importable(&importable);
  host.imports.name = "stone.png";
  host.imports.handle = &handle;
  Pointer<Image> image(new Image());
  image->SetID(22);
  image->SetName("stone.png.3");  // the lookup cuts at the second dot
  // The fake import answers only for "stone.png", so the handle comes back only because the suffix
  // was cut. The image keeps that handle, and the parameter holds the same one.
  EXPECT_TRUE(image->CreateFileParameter(&host.context, host.params.FindOrAddNamedGroup("g")));
  EXPECT_EQ(image->GetFileHandle(), &handle);
  auto* param = static_cast<FileParamC*>(host.params.FindParameter(22, 0));
  ASSERT_NE(param, nullptr);
  EXPECT_EQ(param->get_file_handle(0), &handle);
  // The width of 16 is read back through the parameter's handle from the 16 by 16 importable.
  EXPECT_EQ(image->GetWidth(), 16);
}

// Each call returns false in turn. The cases are a context with no parameter container, a null
// context, a group ID that does not exist, and an image that is not host-linked even with a valid
// context and group.
TEST(ImageTest, CreateFileParameterRefusals) {
  PushedHost host;
  Pointer<Image> image(new Image());
  image->SetID(23);
  int32_t group = host.params.FindOrAddNamedGroup("g");
  zel::HostContext no_params;
  EXPECT_FALSE(image->CreateFileParameter(&no_params, group));
  EXPECT_FALSE(image->CreateFileParameter(nullptr, group));
  // A group that is not there: the parameter is not kept (and not leaked).
  EXPECT_FALSE(image->CreateFileParameter(&host.context, 4711));
  image->SetHostLinked(false);
  EXPECT_FALSE(image->CreateFileParameter(&host.context, group));
  // After all four refusals nothing is kept under the image's key, and the group holds no
  // parameters.
  EXPECT_EQ(host.params.FindParameter(23, 0), nullptr);
  EXPECT_EQ(host.params.FindGroup(group)->get_parameter_count(), 0);
}

TEST(ImageTest, ResolveHostFilesLooksTheNameUp) {
  zel_test::FakeImportInterface imports;
  FakeImageImportable importable(ClassIdC(0x66600003, 0x10), 4, 4);
  FileHandleC handle;
  handle.set_importable(&importable);
  imports.name = "floor.png";
  imports.handle = &handle;
  // The context is built directly around the fake importer, without a pushed host.
  zel::HostContext context(&imports, nullptr);
  Pointer<Image> image(new Image());
  image->SetName("floor.png");
  // ResolveHostFiles returns 0 and takes the handle the fake gives for an exact name match.
  EXPECT_EQ(image->ResolveHostFiles(&context), 0);
  EXPECT_EQ(image->GetFileHandle(), &handle);
  // A name the fake does not know sets the handle to null rather than keeping the earlier one.
  image->SetName("other.png");
  image->ResolveHostFiles(&context);
  EXPECT_EQ(image->GetFileHandle(), nullptr);
  EXPECT_EQ(image->BindHostParameters(&context), 0);
}

// The loaded image takes its name, ID and host-linked flag from the record. Host time and file
// handle are not in the record, so they come back as 0 and null.
TEST(ImageTest, StreamRecordIsTheObjectPart) {
  // Bytes of the test's own builder: an image named "sky.png", host-linked flag 0, ID 31.
  zel_test::StreamBuilder b;
  b.TopLevel().ObjectPart("ZelImage", 1, "sky.png", 0, 31, 0);
  zel::SceneStream stream;
  ASSERT_TRUE(stream.LoadFromMemory(0, static_cast<int32_t>(b.bytes.size()), b.bytes.data()));
  auto* image = static_cast<Image*>(zel::Object::CastTo(stream.GetTopLevel(0), Image::TYPE));
  ASSERT_NE(image, nullptr);
  EXPECT_STREQ(image->GetName(), "sky.png");
  EXPECT_EQ(image->GetID(), 31);
  EXPECT_FALSE(image->GetHostLinked());
  EXPECT_EQ(image->GetHostTime(), 0);
  EXPECT_EQ(image->GetFileHandle(), nullptr);
  // "ZelImage" 8 + "sky.png" 7 + 21.
  EXPECT_EQ(image->GetDiskSize(), 36);

  // Saving the loaded image alone reproduces the builder's bytes exactly. The stream's disk size
  // plus the top-level mark size gives the saved length.
  zel::SceneStream out;
  out.AddTopLevel(image);
  std::vector<uint8_t> saved;
  ASSERT_TRUE(out.SaveToMemory(saved));
  EXPECT_EQ(saved, b.bytes);
  EXPECT_EQ(out.GetDiskSize() + zel::SceneStream::TOP_LEVEL_MARK_SIZE,
            static_cast<int32_t>(saved.size()));
}

// The name adds its length plus one to the memory size, so "abc" adds 4.
TEST(ImageTest, MemorySizeCountsTheName) {
  Pointer<Image> image(new Image());
  int32_t unnamed = image->GetMemorySize();
  image->SetName("abc");
  EXPECT_EQ(image->GetMemorySize(), unnamed + 4);
}

}  // namespace
