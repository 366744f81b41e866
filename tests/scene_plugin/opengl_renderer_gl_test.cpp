/*
 * Tests the renderer against a live context. It checks the type records and default size,
 * whole-name extension matching, and what the probe derives from the context. It also covers
 * binding vertex programs by version, clears limited to rectangles that leave state as found,
 * DrawPixels row and colour order, and texture release. It checks how many primitive units clears
 * and pixel draws take from the frame budget, and that work which does not fit is skipped.
 */
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/scene/pixel_shader.h"
#include "engine/scene/texture.h"
#include "engine/scene/vertex_shader.h"
#include "plugins/scene/opengl_extensions.h"
#include "plugins/scene/vant_ogl_renderer.h"
#include "runtime/frame_budget.h"
#include "tests/scene_plugin/opengl_context_fixture.h"
#include "tests/platform/frame_with_left.h"

namespace {

using zel::Pointer;

class OpenGLRendererGlTest : public scene_plugin_test::OpenGLContextTest {
 protected:
  static std::vector<std::string> ExtensionNames() {
    // The GL_EXTENSIONS string is a space-separated list; glGetString needs the context the
    // fixture made current.
    std::istringstream list(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
    std::vector<std::string> names;
    for (std::string name; list >> name;) names.push_back(name);
    return names;
  }
  static bool Listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  }
};

TEST_F(OpenGLRendererGlTest, TypeRecordsAndDefaultSize) {
  Pointer<zel::VantOGLRenderer> renderer(new zel::VantOGLRenderer());
  // The default constructor sizes the renderer at 320 x 200.
  EXPECT_EQ(renderer->Width, 320);
  EXPECT_EQ(renderer->Height, 200);
  EXPECT_STREQ(renderer->GetTypeRecord().GetName(), "ZelVantOGLRenderer");
  EXPECT_EQ(renderer->GetTypeRecord().GetBase(), &zel::OpenGLRenderer::TYPE);
  EXPECT_STREQ(zel::OpenGLRenderer::TYPE.GetName(), "ZelOpenGLRenderer");
  EXPECT_EQ(zel::OpenGLRenderer::TYPE.GetBase(), &zel::Renderer::TYPE);
}

TEST_F(OpenGLRendererGlTest, ExtensionNamesMatchWhole) {
  const std::vector<std::string> names = ExtensionNames();
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    EXPECT_TRUE(zel::HasGLExtension(name.c_str())) << name;
    // Every shorter start of a listed name is another (unlisted) name.
    const std::string prefix = name.substr(0, name.size() - 1);
    EXPECT_EQ(zel::HasGLExtension(prefix.c_str()), Listed(names, prefix)) << prefix;
  }
  EXPECT_FALSE(zel::HasGLExtension("GL_"));
  EXPECT_FALSE(zel::HasGLExtension(""));
  // An empty name and a null pointer both count as absent.
  EXPECT_FALSE(zel::HasGLExtension(nullptr));
}

TEST_F(OpenGLRendererGlTest, CapabilitiesAreOffUntilTheProbe) {
  Pointer<zel::VantOGLRenderer> renderer(new zel::VantOGLRenderer(4, 2));
  // Before the probe the renderer assumes one texture unit and no programs or buffer objects.
  EXPECT_EQ(renderer->TextureUnitCount, 1);
  EXPECT_FALSE(renderer->HasMultitexture);
  EXPECT_EQ(renderer->VertexProgramVersion, 0);
  EXPECT_FALSE(renderer->HasVertexBufferObjects);
  Pointer<zel::VertexShader> shader(new zel::VertexShader());
  shader->SetVersion(0, 0);
  // No program support yet: not even a shader claiming version 0 is taken.
  EXPECT_FALSE(renderer->SupportsVertexShader(shader.Get()));
  EXPECT_FALSE(renderer->SetVertexShader(shader.Get()));
}

TEST_F(OpenGLRendererGlTest, ProbeReadsTheContext) {
  Pointer<zel::VantOGLRenderer> renderer(new zel::VantOGLRenderer(4, 2));
  const bool buffers = renderer->ProbeExtensions();
  const std::vector<std::string> names = ExtensionNames();
  const bool has13 = zel::HasGLVersion(1, 3, 0);
  EXPECT_EQ(buffers, Listed(names, "GL_ARB_vertex_buffer_object"));
  EXPECT_EQ(renderer->HasVertexBufferObjects, buffers);
  // The probe records 9 for ARB vertex programs and 10 for ARB fragment programs, and 0 when they
  // are absent.
  EXPECT_EQ(renderer->VertexProgramVersion, Listed(names, "GL_ARB_vertex_program") ? 9 : 0);
  EXPECT_EQ(renderer->PixelProgramVersion, Listed(names, "GL_ARB_fragment_program") ? 10 : 0);
  const bool multitexture = has13 || Listed(names, "GL_ARB_multitexture");
  EXPECT_EQ(renderer->HasMultitexture, multitexture);
  if (multitexture) {
    // The driver's count, used as four at most.
    EXPECT_EQ(renderer->TextureUnitCount, std::min(GetInt(GL_MAX_TEXTURE_UNITS_ARB), 4));
  }
  EXPECT_EQ(renderer->HasStencilBuffer, GetInt(GL_STENCIL_BITS) > 0);
  // Blend colour is also reported off when there are no stencil bits.
  EXPECT_EQ(renderer->HasBlendColor,
            renderer->HasStencilBuffer && Listed(names, "GL_EXT_blend_color"));
  EXPECT_EQ(renderer->HasTextureEnvCombine, has13 || Listed(names, "GL_ARB_texture_env_combine"));
  // Dot3 bump mapping needs combine, dot3 and at least two texture units.
  EXPECT_EQ(renderer->CanDot3BumpMap, renderer->HasTextureEnvCombine &&
                                          renderer->HasTextureEnvDot3 &&
                                          renderer->TextureUnitCount > 1);
}

const char* const kRendererVertexProgram =
    "!!ARBvp1.0\n"
    "MOV result.position, vertex.position;\n"
    "END\n";

TEST_F(OpenGLRendererGlTest, VertexProgramsByVersion) {
  Pointer<zel::VantOGLRenderer> renderer(new zel::VantOGLRenderer(4, 2));
  renderer->ProbeExtensions();
  if (renderer->VertexProgramVersion == 0) GTEST_SKIP() << "no ARB vertex programs";
  Pointer<zel::VertexShader> newer(new zel::VertexShader());
  newer->SetProgram(0, kRendererVertexProgram);  // version 11: above what is supported
  EXPECT_FALSE(renderer->SupportsVertexShader(newer.Get()));
  EXPECT_FALSE(renderer->SetVertexShader(newer.Get()));
  EXPECT_FALSE(IsOn(GL_VERTEX_PROGRAM_ARB));
  // A refused shader gets no program name.
  EXPECT_EQ(zel::OpenGLRenderer::GetProgramName(*newer), 0u);

  Pointer<zel::VertexShader> shader(new zel::VertexShader());
  shader->SetProgram(0, kRendererVertexProgram);
  shader->SetVersion(0, 9);
  EXPECT_TRUE(renderer->SetVertexShader(shader.Get()));
  EXPECT_TRUE(IsOn(GL_VERTEX_PROGRAM_ARB));
  const uint32_t name = zel::OpenGLRenderer::GetProgramName(*shader);
  EXPECT_NE(name, 0u);
  EXPECT_EQ(renderer->CurrentVertexShader, shader.Get());
  GLint bound = 0;
  glGetProgramivARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &bound);
  EXPECT_EQ(static_cast<uint32_t>(bound), name);

  // Passing null returns false but still turns vertex programs off and clears the current shader.
  EXPECT_FALSE(renderer->SetVertexShader(nullptr));
  EXPECT_FALSE(IsOn(GL_VERTEX_PROGRAM_ARB));
  EXPECT_EQ(renderer->CurrentVertexShader, nullptr);

  renderer->ReleaseShader(shader.Get());
  EXPECT_EQ(zel::OpenGLRenderer::GetProgramName(*shader), 0u);
  // Releasing deletes the GL program and sets the shader's name back to 0.
  EXPECT_EQ(glIsProgramARB(name), GL_FALSE);
}

TEST_F(OpenGLRendererGlTest, ClearsStayInsideTheRectangle) {
  Pointer<zel::VantOGLRenderer> renderer(new zel::VantOGLRenderer(kWidth, kHeight));
  renderer->SetBackgroundColor(zel::ColorRGB(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(renderer->BackgroundColor.B, 1.0f);
  std::vector<float> clear(4);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.data());
  EXPECT_EQ(clear, (std::vector<float>{0, 0, 1, 1}));
  // With no rectangle the whole 16 x 16 buffer is cleared, corners included.
  renderer->ClearColorBuffer();
  EXPECT_EQ(Pixel(0, 0), (std::vector<uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(Pixel(15, 15), (std::vector<uint8_t>{0, 0, 255, 255}));

  renderer->SetBackgroundColor(zel::ColorRGB(1.0f, 0.0f, 0.0f));
  renderer->ClearColorBuffer(4, 2, 3, 5);  // x 4..6, y 2..6
  EXPECT_EQ(Pixel(4, 2), (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(Pixel(6, 6), (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(Pixel(7, 6), (std::vector<uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(Pixel(6, 7), (std::vector<uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(Pixel(3, 2), (std::vector<uint8_t>{0, 0, 255, 255}));
  // The rectangle clear leaves the scissor test off and dithering on afterwards.
  EXPECT_FALSE(IsOn(GL_SCISSOR_TEST));
  EXPECT_TRUE(IsOn(GL_DITHER));

  glClearDepth(1.0);
  renderer->ClearDepthBuffer();
  // Depth writes are turned off before the rectangle clear; the renderer must turn them on for the
  // clear and leave them on.
  glDepthMask(GL_FALSE);
  glClearDepth(0.25);
  renderer->ClearDepthBuffer(0, 0, 1, 1);
  EXPECT_TRUE(IsOn(GL_DEPTH_TEST));
  EXPECT_EQ(GetInt(GL_DEPTH_WRITEMASK), GL_TRUE);
  float depth = 0.0f;
  glReadPixels(0, 0, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  EXPECT_NEAR(depth, 0.25f, 1e-3f);
  glReadPixels(1, 0, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  // Pixel 1 keeps the 1.0 from the earlier whole-buffer clear.
  EXPECT_NEAR(depth, 1.0f, 1e-3f);  // outside the rectangle: the whole-viewport clear

  glClearStencil(0);
  renderer->ClearStencilBuffer();
  // The stencil write mask is set to 0; the clear below must still write 5, and the mask is left
  // at 0xff afterwards.
  glStencilMask(0);
  glClearStencil(5);
  renderer->ClearAllBuffers(0, 0, 2, 2);
  EXPECT_EQ(GetInt(GL_STENCIL_WRITEMASK) & 0xff, 0xff);
  GLubyte stencil = 0;
  glReadPixels(1, 1, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
  EXPECT_EQ(stencil, 5);
  EXPECT_EQ(Pixel(1, 1), (std::vector<uint8_t>{255, 0, 0, 255}));
  glClearStencil(9);
  renderer->ClearStencilBuffer(1, 1, 1, 1);
  glReadPixels(1, 1, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
  EXPECT_EQ(stencil, 9);
  glReadPixels(0, 1, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
  EXPECT_EQ(stencil, 5);
  glReadPixels(2, 2, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
  // (2, 2) lies outside the 2 x 2 rectangle at the origin and the 1 x 1 one at (1, 1), so it keeps
  // the first clear's 0.
  EXPECT_EQ(stencil, 0);  // outside both rectangles
}

TEST_F(OpenGLRendererGlTest, DrawPixelsTopRowFirstInBlueGreenRed) {
  Pointer<zel::VantOGLRenderer> renderer(new zel::VantOGLRenderer(2, 2));
  glViewport(0, 0, 2, 2);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Top row: red, green; bottom row: blue, white. Stored as blue, green, red.
  const uint8_t pixels[] = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};
  // Each row is 6 bytes, not a multiple of 4, so the unpack alignment must be 1 for the rows to be
  // read packed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  renderer->DrawPixels(pixels);
  EXPECT_EQ(Pixel(0, 1), (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(Pixel(1, 1), (std::vector<uint8_t>{0, 255, 0, 255}));
  EXPECT_EQ(Pixel(0, 0), (std::vector<uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(Pixel(1, 0), (std::vector<uint8_t>{255, 255, 255, 255}));
  // DrawPixels leaves the modelview matrix mode and a y zoom of 1 behind.
  EXPECT_EQ(GetInt(GL_MATRIX_MODE), GL_MODELVIEW);
  float zoom_y = 0.0f;
  glGetFloatv(GL_ZOOM_Y, &zoom_y);
  EXPECT_EQ(zoom_y, 1.0f);
}

TEST_F(OpenGLRendererGlTest, DrawPixelsWithoutDataChangesNothing) {
  Pointer<zel::VantOGLRenderer> renderer(new zel::VantOGLRenderer(2, 2));
  glMatrixMode(GL_PROJECTION);
  glPixelZoom(2.0f, 3.0f);
  // Null data returns before touching any state, so the projection mode and the zoom of 3 remain.
  renderer->DrawPixels(nullptr);
  EXPECT_EQ(GetInt(GL_MATRIX_MODE), GL_PROJECTION);
  float zoom_y = 0.0f;
  glGetFloatv(GL_ZOOM_Y, &zoom_y);
  EXPECT_EQ(zoom_y, 3.0f);
}

TEST_F(OpenGLRendererGlTest, ClearsAndPixelDrawsWeighWhatTheyCoverOfTheRenderer) {
  // A renderer of 1024 x 512 (524,288 pixels: 4,096) over the small window.
  Pointer<zel::VantOGLRenderer> renderer(new zel::VantOGLRenderer(1024, 512));
  // One byte of 255 per colour channel for every pixel of the renderer, in the
  // three-bytes-per-pixel form DrawPixels reads.
  const std::vector<uint8_t> pixels(1024 * 512 * 3, 255);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  struct Row {
    const char* name;
    std::function<void()> draw;
    int64_t weight;
  };
  const Row rows[] = {
      {"the whole colour buffer", [&] { renderer->ClearColorBuffer(); }, 4096},
      {"all buffers", [&] { renderer->ClearAllBuffers(); }, 4096},
      // 512 x 256 of it on the renderer: 1,024.
      {"half a rectangle off the left", [&] { renderer->ClearDepthBuffer(-512, 0, 1024, 256); },
       1024},
      // 24 x 12 on the renderer weigh less than the least a clear does.
      {"a corner", [&] { renderer->ClearStencilBuffer(1000, 500, 100, 100); }, 32},
      {"the pixels", [&] { renderer->DrawPixels(pixels.data()); }, 4096},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh frame for each row, so the used count holds only that row's draw.
    const FrameBudgetC::FrameC frame;
    row.draw();
    // Weights scale with pixels covered on the renderer, one unit per 128: 1024 x 512 / 128 =
    // 4,096 and 512 x 256 / 128 = 1,024, while the 288-pixel corner is raised to 32.
    EXPECT_EQ(FrameBudgetC::get_used(FrameBudgetC::PRIMITIVES), row.weight);
  }
  // What does not fit is not done.
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  renderer->SetBackgroundColor(zel::ColorRGB(1.0f, 0.0f, 0.0f));
  {
    // One unit less than the 4,096 a full clear or full pixel draw needs, so neither may run.
    const gl_test::FrameWithLeft frame(4095);
    renderer->ClearColorBuffer();
    // Still the black of the glClear above: the red clear was skipped.
    EXPECT_EQ(Pixel(0, 0), (std::vector<uint8_t>{0, 0, 0, 255}));
    // A skipped clear must not leave the scissor test on.
    EXPECT_FALSE(IsOn(GL_SCISSOR_TEST));
    renderer->DrawPixels(pixels.data());
    EXPECT_EQ(Pixel(0, 0), (std::vector<uint8_t>{0, 0, 0, 255}));
    // Nothing is charged for skipped work, so all 4,095 units are still left.
    EXPECT_EQ(FrameBudgetC::get_left(FrameBudgetC::PRIMITIVES), 4095);
  }
}

TEST_F(OpenGLRendererGlTest, ReleaseTextureDeletesTheName) {
  Pointer<zel::VantOGLRenderer> renderer(new zel::VantOGLRenderer(2, 2));
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // Binding once makes the name a texture object, so glIsTexture reports it before the release.
  glBindTexture(GL_TEXTURE_2D, 0);
  ASSERT_EQ(glIsTexture(name), GL_TRUE);
  Pointer<zel::Texture> texture(new zel::Texture());
  texture->RendererTextureName = name;
  renderer->ReleaseTexture(texture.Get());
  // The texture's name is reset to 0 and the GL texture deleted.
  EXPECT_EQ(texture->RendererTextureName, 0u);
  EXPECT_EQ(glIsTexture(name), GL_FALSE);
  // A null texture is accepted.
  renderer->ReleaseTexture(nullptr);
}

}  // namespace
