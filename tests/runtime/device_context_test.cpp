/*
 * Unit tests of the device context's device list and of the OpenGL device, viewport, GUI draw
 * interface and buffer, none of which need a window: their ids and names, the interfaces each
 * hands out, their empty save and load, the viewport's layout-to-pixel mapping and the device's
 * refit of the layout on resize. Fake devices share a counter, so tests can see when the context
 * destroys them. Mapping and fit cases are tables run under SCOPED_TRACE, each on a fresh object.
 */
#include "runtime/device_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/box2.h"
#include "runtime/chunk_reader.h"
#include "runtime/class_desc.h"
#include "runtime/class_id.h"
#include "runtime/device_interface.h"
#include "runtime/mem_chunk_reader.h"
#include "runtime/opengl_buffer.h"
#include "runtime/opengl_device.h"
#include "runtime/opengl_device_desc.h"
#include "runtime/opengl_gui_draw_interface.h"
#include "runtime/opengl_viewport.h"

namespace {

// A device that counts its destruction and answers a class id of the test's choosing.
class FakeDevice : public DeviceInterfaceC {
 public:
  // Every fake, including those made by create(), increments the same caller-owned counter when
  // destroyed, so that counter must outlive every fake the test makes.
  FakeDevice(ClassIdC class_id, SuperClassIdC super_class, int* destroyed)
      : m_class_id(class_id), m_super_class(super_class), m_destroyed(destroyed) {}
  ~FakeDevice() override { ++*m_destroyed; }
  CoreObjectC* create() override { return new FakeDevice(m_class_id, m_super_class, m_destroyed); }
  SuperClassIdC get_super_class_id() override { return m_super_class; }
  ClassIdC get_class_id() override { return m_class_id; }
  const char* get_name() override { return "fake"; }
  int save(ChunkWriterC*) override { return IO_OK; }
  int load(ChunkReaderC*) override { return IO_OK; }

 private:
  ClassIdC m_class_id;
  SuperClassIdC m_super_class;
  int* m_destroyed;
};

// Insertion order matters: lookups return the first match, so with two OpenGL devices both
// get_device and get_device_by_super_class give first, never second.
TEST(DeviceContext, FindsTheFirstDeviceOfAClassOrFamily) {
  int destroyed = 0;
  DeviceContextC context;
  auto* viewport_like = new FakeDevice(ClassIdC(5, 1), SUPERCLASS_VIEWPORT, &destroyed);
  auto* first = new FakeDevice(CLASS_OPENGL_DEVICE, SUPERCLASS_GRAPHICS_DEVICE, &destroyed);
  auto* second = new FakeDevice(CLASS_OPENGL_DEVICE, SUPERCLASS_GRAPHICS_DEVICE, &destroyed);
  context.add_device(viewport_like);
  context.add_device(first);
  context.add_device(second);
  context.add_device(nullptr);  // ignored

  // The null add is not counted, so the three devices sit at indexes 0 to 2.
  EXPECT_EQ(context.get_device_count(), 3);
  EXPECT_EQ(context.get_device(CLASS_OPENGL_DEVICE), first);
  EXPECT_EQ(context.get_device(ClassIdC(0, 10001)), nullptr);
  EXPECT_EQ(context.get_device_by_super_class(SUPERCLASS_GRAPHICS_DEVICE), first);
  EXPECT_EQ(context.get_device_by_super_class(SUPERCLASS_GRAPHICS_BUFFER), nullptr);
  EXPECT_EQ(context.get_device_at(0), viewport_like);
  EXPECT_EQ(context.get_device_at(2), second);
  // Indexes outside 0 to count-1 give null on either side instead of failing.
  EXPECT_EQ(context.get_device_at(-1), nullptr);
  EXPECT_EQ(context.get_device_at(3), nullptr);
}

TEST(DeviceContext, RemoveReleasesTheFirstMatchAndDestructionReleasesTheRest) {
  int destroyed = 0;
  {
    DeviceContextC context;
    auto* first = new FakeDevice(CLASS_OPENGL_DEVICE, SUPERCLASS_GRAPHICS_DEVICE, &destroyed);
    auto* second = new FakeDevice(CLASS_OPENGL_DEVICE, SUPERCLASS_GRAPHICS_DEVICE, &destroyed);
    context.add_device(first);
    context.add_device(second);
    context.remove_device(ClassIdC(9, 9));  // none: nothing happens
    EXPECT_EQ(context.get_device_count(), 2);
    EXPECT_EQ(destroyed, 0);
    // Only the first of the two matching devices goes, and it is destroyed at once, which shows
    // that the context owns the devices it is given.
    context.remove_device(CLASS_OPENGL_DEVICE);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(context.get_device_count(), 1);
    EXPECT_EQ(context.get_device(CLASS_OPENGL_DEVICE), second);
  }
  // Leaving the scope destroys the context, which destroys the one device it still held.
  EXPECT_EQ(destroyed, 2);
}

TEST(DeviceInterfaces, AnswerTheirIdsNamesAndDefaults) {
  OpenGLDeviceC device;
  EXPECT_EQ(device.get_class_id(), CLASS_OPENGL_DEVICE);
  EXPECT_EQ(device.get_super_class_id(), SUPERCLASS_GRAPHICS_DEVICE);
  EXPECT_STREQ(device.get_name(), "OpenGL Device Driver");
  EXPECT_TRUE(device.is_device_driver());
  EXPECT_EQ(device.get_window(), nullptr);

  // The device hands out a viewport for SUPERCLASS_VIEWPORT, but the viewport answers nothing for
  // the same id.
  auto* viewport = static_cast<ViewportC*>(device.query_interface(SUPERCLASS_VIEWPORT));
  ASSERT_NE(viewport, nullptr);
  EXPECT_EQ(viewport->get_class_id(), CLASS_OPENGL_VIEWPORT);
  EXPECT_EQ(viewport->get_super_class_id(), SUPERCLASS_VIEWPORT);
  EXPECT_STREQ(viewport->get_name(), "OpenGL Viewport");
  EXPECT_FALSE(viewport->is_device_driver());
  EXPECT_EQ(viewport->query_interface(SUPERCLASS_VIEWPORT), nullptr);
  EXPECT_FLOAT_EQ(viewport->get_pixel_aspect(), 1.0f);

  DeviceInterfaceC* gui = device.query_interface(SUPERCLASS_GUI_DRAW_INTERFACE);
  ASSERT_NE(gui, nullptr);
  EXPECT_EQ(gui->get_class_id(), CLASS_OPENGL_GUI_DRAW_INTERFACE);
  EXPECT_STREQ(gui->get_name(), "OpenGL GUIDI");
  // The device answers no buffer interface; buffers come from create_buffer instead.
  EXPECT_EQ(device.query_interface(SUPERCLASS_GRAPHICS_BUFFER), nullptr);

  // A buffer made without a window has no surface: status 1, and its init fails.
  GraphicsBufferC* buffer = device.create_buffer();
  EXPECT_EQ(buffer->get_class_id(), CLASS_OPENGL_BUFFER);
  EXPECT_EQ(buffer->get_super_class_id(), SUPERCLASS_GRAPHICS_BUFFER);
  EXPECT_STREQ(buffer->get_name(), "OpenGLBuffer");
  EXPECT_EQ(buffer->get_status(), 1);
  // init returns false and leaves the status at 1, and activate then gives 0.
  EXPECT_FALSE(buffer->init(1, 64, 64));
  EXPECT_EQ(buffer->get_status(), 1);
  EXPECT_EQ(buffer->activate(), 0);
  ASSERT_NE(buffer->query_interface(SUPERCLASS_VIEWPORT), nullptr);
  // The buffer answers a viewport of its own, a different object from the device's viewport.
  EXPECT_NE(buffer->query_interface(SUPERCLASS_VIEWPORT), viewport);
  // The buffer is ended with release(), as is the object made by create() below.
  buffer->release();

  // Objects made through create() are of the same class.
  CoreObjectC* copy = device.create();
  EXPECT_EQ(static_cast<DeviceInterfaceC*>(copy)->get_class_id(), CLASS_OPENGL_DEVICE);
  copy->release();
}

TEST(DeviceInterfaces, StoreNothingAndLoadNothing) {
  // A device chunk as the document loader meets it: after the class id and name comes the
  // device's own data, of which the OpenGL classes have none; their load reads no byte.
  const unsigned char block[] = {'V', 'O', 'L', 'K', 'E', '|', 'S', 'O', 'R', 'V', 'A', 'N', 'T', 'E',
                                 0x00, 0x50, 0, 0, 1, 0, 0, 0, 16, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD};
  // The reader checks the block's opening bytes against the 14-byte magic given here; open_chunk
  // then enters the one chunk, and the position inside it is kept to compare after the loads.
  MemChunkReaderC reader(nullptr);
  ASSERT_EQ(reader.open_memory(block, sizeof block, "VOLKE|SORVANTE", 14), IO_OK);
  ASSERT_EQ(reader.open_chunk(), IO_OK);
  const int64_t position = reader.tell();
  OpenGLDeviceC device;
  OpenGLViewportC viewport;
  OpenGLGUIDrawInterfaceC gui;
  OpenGLBufferC buffer;
  EXPECT_EQ(device.load(&reader), IO_OK);
  EXPECT_EQ(viewport.load(&reader), IO_OK);
  EXPECT_EQ(gui.load(&reader), IO_OK);
  EXPECT_EQ(buffer.load(&reader), IO_OK);
  // The position is unchanged after all four loads, so none of the classes read a byte.
  EXPECT_EQ(reader.tell(), position);
  // save gets a null writer and still returns IO_OK, so it writes nothing through it.
  EXPECT_EQ(device.save(nullptr), IO_OK);
  EXPECT_EQ(viewport.save(nullptr), IO_OK);
}

TEST(OpenGLDeviceDesc, DescribesTheDriver) {
  PluginClass::ClassDescC* desc = get_opengl_device_desc();
  EXPECT_EQ(desc->get_class_type(), 3);
  EXPECT_EQ(desc->get_class_id(), CLASS_OPENGL_DEVICE);
  EXPECT_EQ(desc->get_super_class_id(), SUPERCLASS_GRAPHICS_DEVICE);
  EXPECT_STREQ(desc->get_name(), "OpenGL Device Driver");
  EXPECT_STREQ(desc->get_long_name(), "OpenGL Device Driver");
  EXPECT_STREQ(desc->get_help_url(), "res://OpenGLDeviceHelp.html");
  EXPECT_EQ(desc->get_extension_count(), 0);
  EXPECT_EQ(desc->get_extension(0), nullptr);
  EXPECT_EQ(desc->get_required_interface_count(), 0);
  // Any index, even past the count of zero, yields a pointer to CLASS_NONE, not null.
  EXPECT_EQ(*desc->get_required_interface(0), CLASS_NONE);
  EXPECT_EQ(*desc->get_required_interface(5), CLASS_NONE);
  CoreObjectC* object = desc->create();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(static_cast<DeviceInterfaceC*>(object)->get_class_id(), CLASS_OPENGL_DEVICE);
  object->release();
}

// Layout-to-pixel mapping of the viewport; none of it touches OpenGL.
struct MappingCase {
  const char* name;
  Box2C layout;
  int width;
  int height;
  Vector2C layout_point;
  // expected_client is layout_point mapped to pixels; client_point and expected_layout check the
  // reverse mapping on their own values.
  Vector2C expected_client;
  Vector2C client_point;
  Vector2C expected_layout;
};

TEST(OpenGLViewport, MapsLayoutToPixelsAndBack) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // In "bars at the sides" the layout is 800 units wide over 800 pixels, scale 1, with its minimum
  // at -80, so layout x 0 lands on pixel 80 and pixel 80 maps back to 0; in "half scale" 1280
  // units over 640 pixels give 0.5 pixels a unit, so 640 becomes 320 and pixel 1 becomes layout 2.
  const MappingCase cases[] = {
      {"one to one", Box2C({0, 0}, {640, 480}), 640, 480, {100, 50}, {100, 50}, {320, 240}, {320, 240}},
      {"bars at the sides", Box2C({-80, 0}, {720, 480}), 800, 480, {0, 0}, {80, 0}, {80, 480}, {0, 480}},
      {"half scale", Box2C({0, 0}, {1280, 960}), 640, 480, {640, 480}, {320, 240}, {1, 1}, {2, 2}},
      {"offset layout", Box2C({100, 200}, {300, 400}), 200, 200, {150, 250}, {50, 50}, {0, 0}, {100, 200}},
      // Degenerate: all scales are 0; pixels map to the layout minimum, layout points to 0.
      {"width one", Box2C({0, 0}, {640, 480}), 1, 480, {100, 50}, {0, 0}, {5, 5}, {0, 0}},
      {"height zero", Box2C({10, 20}, {640, 480}), 640, 0, {100, 50}, {0, 0}, {5, 5}, {10, 20}},
      {"zero-width layout", Box2C({30, 0}, {30, 480}), 640, 480, {100, 50}, {0, 0}, {5, 5}, {30, 0}},
      {"zero-height layout", Box2C({0, 7}, {640, 7}), 640, 480, {100, 50}, {0, 0}, {5, 5}, {0, 7}},
  };
  for (const MappingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh viewport for each case keeps one case's dimension and layout from carrying into the
    // next.
    OpenGLViewportC viewport;
    viewport.set_dimension(0, 0, c.width, c.height);
    viewport.set_layout(c.layout);
    const Vector2C client = viewport.layout_to_client(c.layout_point);
    EXPECT_FLOAT_EQ(client.x, c.expected_client.x);
    EXPECT_FLOAT_EQ(client.y, c.expected_client.y);
    const Vector2C layout = viewport.client_to_layout(c.client_point);
    EXPECT_FLOAT_EQ(layout.x, c.expected_layout.x);
    EXPECT_FLOAT_EQ(layout.y, c.expected_layout.y);
  }

  // A NaN layout counts as degenerate: nothing NaN comes out of the deltas.
  OpenGLViewportC broken;
  broken.set_dimension(0, 0, 640, 480);
  // A NaN layout minimum makes the layout width NaN; the test expects exact zero deltas, as for
  // the degenerate cases in the table.
  broken.set_layout(Box2C({nan, 0}, {640, 480}));
  const Vector2C delta = broken.layout_to_client_delta(Vector2C(10, 10));
  EXPECT_EQ(delta.x, 0.0f);
  EXPECT_EQ(delta.y, 0.0f);
}

TEST(OpenGLViewport, DeltasUseTheScalesOnly) {
  OpenGLViewportC viewport;
  viewport.set_dimension(5, 7, 800, 600);
  viewport.set_layout(Box2C({-100, -50}, {300, 250}));  // 0.5 layout units a pixel
  EXPECT_EQ(viewport.get_width(), 800);
  EXPECT_EQ(viewport.get_height(), 600);
  // A layout 400 units wide over 800 pixels: a layout delta of 10 is 20 pixels and a pixel delta
  // of 10 is 5 units, and neither the origin 5, 7 nor the layout minimum enters.
  const Vector2C to_client = viewport.layout_to_client_delta(Vector2C(10, 20));
  EXPECT_FLOAT_EQ(to_client.x, 20.0f);
  EXPECT_FLOAT_EQ(to_client.y, 40.0f);
  const Vector2C to_layout = viewport.client_to_layout_delta(Vector2C(10, 20));
  EXPECT_FLOAT_EQ(to_layout.x, 5.0f);
  EXPECT_FLOAT_EQ(to_layout.y, 10.0f);
  // The frame is stored as given, the layout stays as set.
  viewport.set_frame(Box2C({0, 0}, {400, 300}));
  EXPECT_EQ(viewport.get_frame().max.x, 400.0f);
  EXPECT_EQ(viewport.get_layout().min.x, -100.0f);
}

}  // namespace

namespace {

// The fit of a framed or fullscreen device, without a window: resize() only refits the layout.
struct FitCase {
  const char* name;
  Box2C frame;
  Box2C layout_before;
  int width;
  int height;
  Box2C expected;
};

TEST(OpenGLDeviceResize, FitsTheFrameCentredWithBars) {
  const Box2C frame(Vector2C(0, 0), Vector2C(640, 480));
  const Box2C before(Vector2C(1, 2), Vector2C(3, 4));
  // For "wide" the layout keeps the frame's height 480 and takes the pixels' aspect: 480 * 1600 /
  // 900 = 853.33 units wide, 213.33 more than the frame, 106.67 on each side; "tall" keeps the
  // width 640 with height 640 * 640 / 480 = 853.33, so 186.67 above and below.
  const FitCase cases[] = {
      {"same aspect", frame, before, 1280, 960, Box2C({0, 0}, {640, 480})},
      // 16:9 pixels: the layout is wider than the frame, the frame centred horizontally.
      {"wide", frame, before, 1600, 900, Box2C({-106.666664f, 0}, {746.666687f, 480})},
      {"tall", frame, before, 480, 640, Box2C({0, -186.666672f}, {640, 666.666687f})},
      // Nothing to fit: the layout stays as it was rather than becoming NaN.
      {"zero frame", Box2C({0, 0}, {0, 0}), before, 640, 480, before},
      {"zero width", frame, before, 0, 480, before},
      {"zero height", frame, before, 640, 0, before},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    OpenGLDeviceC device;
    // The viewport belongs to the device; its frame and layout are set through it before resize
    // reads them.
    auto* viewport = static_cast<ViewportC*>(device.query_interface(SUPERCLASS_VIEWPORT));
    viewport->set_frame(c.frame);
    viewport->set_layout(c.layout_before);
    // The viewport's width and height must match the size given here afterwards, even in the zero
    // cases, where the layout is left as it was.
    device.resize(0, 0, c.width, c.height);
    const Box2C& layout = viewport->get_layout();
    // A tolerance of 1e-3 absorbs float rounding in the thirds of the expected bounds.
    EXPECT_NEAR(layout.min.x, c.expected.min.x, 1e-3);
    EXPECT_NEAR(layout.min.y, c.expected.min.y, 1e-3);
    EXPECT_NEAR(layout.max.x, c.expected.max.x, 1e-3);
    EXPECT_NEAR(layout.max.y, c.expected.max.y, 1e-3);
    EXPECT_EQ(viewport->get_width(), c.width);
    EXPECT_EQ(viewport->get_height(), c.height);
  }
}

}  // namespace
