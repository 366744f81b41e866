/*
 * Implements the engine renderer on fixed-function OpenGL with ARB assembly programs.
 * ProbeExtensions fills the capability flags once a context is current, and the shader,
 * texture-unit and clear methods then consult those flags. Most enable and matrix-mode changes go
 * through the m_gl state shadow. Each shader keeps its GL program name in the first four bytes of
 * its user data; the program is compiled on first use and the name is cleared by ReleaseShader.
 * Clears and DrawPixels first weigh their fill and do nothing when it does not fit alone.
 */
#include "plugins/scene/opengl_renderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>

#include "engine/foundation/matrix4f.h"
#include "engine/scene/geometry.h"
#include "engine/scene/pixel_shader.h"
#include "engine/scene/shader.h"
#include "engine/scene/shader_const.h"
#include "engine/scene/shader_constants.h"
#include "engine/scene/texture.h"
#include "engine/scene/vertex_shader.h"
#include "plugins/scene/opengl_extensions.h"
#include "runtime/fill_run.h"
#include "runtime/fill_weigher.h"
#include "runtime/gl_entry_points.h"

namespace zel {

namespace {

using Shadow = OpenGLRendererStateShadow;

// Any target other than the vertex program, unknown ones included, maps to the fragment-program
// capability.
Shadow::Capability ProgramCapability(uint32_t target) {
  return target == GL_VERTEX_PROGRAM_ARB ? Shadow::VERTEX_PROGRAM : Shadow::FRAGMENT_PROGRAM;
}

}  // namespace

const TypeRecord OpenGLRenderer::TYPE("OpenGLRenderer", &Renderer::TYPE);

OpenGLRenderer::OpenGLRenderer(int32_t width, int32_t height) : Renderer(width, height) {
  // Until the probe has run, one unit is all that is known to exist.
  TextureUnitCount = 1;
}

OpenGLRenderer::~OpenGLRenderer() = default;

const TypeRecord& OpenGLRenderer::GetTypeRecord() const { return TYPE; }

bool OpenGLRenderer::ProbeExtensions() {
  // The entry points below come through GLEW, loaded once for the process.
  if (!load_gl_entry_points()) return false;
  // When loading the entry points fails, every flag keeps its earlier value and the constructor's
  // single texture unit stays. Otherwise core 1.2 or 1.3 stands in for an extension, so each flag
  // below is set by the version or by the extension string.
  const bool has12 = HasGLVersion(1, 2, 0);
  const bool has13 = HasGLVersion(1, 3, 0);

  HasSeparateSpecularColor = has12 || HasGLExtension("GL_EXT_separate_specular_color");

  if (has13 || HasGLExtension("GL_ARB_multitexture")) {
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    // The reported unit count is clamped into 1..MAX_TEXTURE_UNITS, so a driver that reports 0
    // still gives one unit.
    TextureUnitCount = std::clamp<int32_t>(units, 1, MAX_TEXTURE_UNITS);
    HasMultitexture = true;
  } else {
    TextureUnitCount = 1;
    HasMultitexture = false;
  }

  HasTextureBorderClamp = has13 || HasGLExtension("GL_ARB_texture_border_clamp");
  HasTextureEnvAdd = has13 || HasGLExtension("GL_ARB_texture_env_add");
  HasTextureEnvCombine = has13 || HasGLExtension("GL_ARB_texture_env_combine");
  // Dot3 counts only together with combine, and dot3 bump mapping also needs a second texture
  // unit.
  HasTextureEnvDot3 =
      HasTextureEnvCombine && (has13 || HasGLExtension("GL_ARB_texture_env_dot3"));
  CanDot3BumpMap = HasTextureEnvCombine && HasTextureEnvDot3 && TextureUnitCount > 1;

  GLint stencil_bits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencil_bits);
  HasStencilBuffer = stencil_bits > 0;
  // Blend color is claimed only when a stencil buffer exists, whatever the extension string says.
  HasBlendColor = HasStencilBuffer && HasGLExtension("GL_EXT_blend_color");

  // These versions are compared against a shader's GetVersion(0) in SupportsPixelShader,
  // SupportsVertexShader and SetProgram; 0 means no program support.
  PixelProgramVersion = HasGLExtension("GL_ARB_fragment_program") ? 10 : 0;
  VertexProgramVersion = HasGLExtension("GL_ARB_vertex_program") ? 9 : 0;

  HasVertexBufferObjects = HasGLExtension("GL_ARB_vertex_buffer_object");
  // The return value is only the vertex-buffer answer; the other flags are set either way.
  return HasVertexBufferObjects;
}

void OpenGLRenderer::BeginStateTracking() { m_gl.StartTracking(); }

void OpenGLRenderer::EndStateTracking() { m_gl.StopTracking(); }

void OpenGLRenderer::RestoreDefaultStates() {
  Renderer::RestoreDefaultStates();
  // The base defaults come first, then the GL-only ones: a black ambient light model, no line
  // stipple and normalized normals.
  m_gl.LightModelAmbient({0.0f, 0.0f, 0.0f, 1.0f});
  m_gl.Enable(Shadow::LINE_STIPPLE, false);
  m_gl.Enable(Shadow::NORMALIZE, true);
}

void OpenGLRenderer::SetBackgroundColor(const ColorRGB& color) {
  Renderer::SetBackgroundColor(color);
  // The clear alpha is always 1, whatever the color.
  glClearColor(color.R, color.G, color.B, 1.0f);
}

bool OpenGLRenderer::BeginClear(int32_t x, int32_t y, int32_t width, int32_t height) {
  // The rectangle's pixels, taken against the 0,0,Width,Height frame, are weighed as a quad fill.
  // When that fill does not fit alone, nothing is changed and false is returned, so callers skip
  // both the clear and EndClear.
  if (!FillRunC::fits_alone(FillWeigherC::plain_fill(
          FillWeigherC::get_rectangle_pixels(x, y, width, height, 0, 0, Width, Height),
          FillWeigherC::QUAD_WEIGHT))) {
    return false;
  }
  // The scissor limits glClear to the rectangle. Dithering is off during the clear, and EndClear
  // turns both back.
  m_gl.Enable(Shadow::DITHER, false);
  m_gl.Enable(Shadow::SCISSOR_TEST, true);
  glScissor(x, y, width, height);
  return true;
}

void OpenGLRenderer::EndClear() {
  m_gl.Enable(Shadow::SCISSOR_TEST, false);
  m_gl.Enable(Shadow::DITHER, true);
}

void OpenGLRenderer::ClearColorBuffer(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!BeginClear(x, y, width, height)) return;
  glClear(GL_COLOR_BUFFER_BIT);
  EndClear();
}

void OpenGLRenderer::ClearColorBuffer() { ClearColorBuffer(0, 0, Width, Height); }

void OpenGLRenderer::ClearDepthBuffer(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!BeginClear(x, y, width, height)) return;
  m_gl.Enable(Shadow::DEPTH_TEST, true);
  // glClear honours the depth write mask, so the mask is opened first; the depth test is left
  // enabled afterwards.
  m_gl.DepthMask(true);
  glClear(GL_DEPTH_BUFFER_BIT);
  EndClear();
}

void OpenGLRenderer::ClearDepthBuffer() { ClearDepthBuffer(0, 0, Width, Height); }

void OpenGLRenderer::ClearStencilBuffer(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!BeginClear(x, y, width, height)) return;
  // In the same way, the stencil write mask is opened to all bits, and it stays so after the
  // clear.
  glStencilMask(~0u);
  glClear(GL_STENCIL_BUFFER_BIT);
  EndClear();
}

void OpenGLRenderer::ClearStencilBuffer() { ClearStencilBuffer(0, 0, Width, Height); }

void OpenGLRenderer::ClearAllBuffers(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!BeginClear(x, y, width, height)) return;
  m_gl.Enable(Shadow::DEPTH_TEST, true);
  m_gl.DepthMask(true);
  glStencilMask(~0u);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  EndClear();
}

void OpenGLRenderer::ClearAllBuffers() { ClearAllBuffers(0, 0, Width, Height); }

bool OpenGLRenderer::SupportsPixelShader(PixelShader* shader) {
  return shader != nullptr && PixelProgramVersion > 0 &&
         PixelProgramVersion >= shader->GetVersion(0);
}

bool OpenGLRenderer::SupportsVertexShader(VertexShader* shader) {
  return shader != nullptr && VertexProgramVersion > 0 &&
         VertexProgramVersion >= shader->GetVersion(0);
}

void OpenGLRenderer::DrawPixels(const uint8_t* pixels) {
  if (pixels == nullptr || Width <= 0 || Height <= 0) return;
  if (!FillRunC::fits_alone(FillWeigherC::plain_fill(static_cast<double>(Width) * Height,
                                                      FillWeigherC::QUAD_WEIGHT))) {
    return;
  }
  // Shaders are unbound and both matrices are set so that 0..Width and 0..Height span the view,
  // with the origin at the bottom left.
  SetShaders(nullptr);
  m_gl.MatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  m_gl.MatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0.0, Width, 0.0, Height, 0.0, 1.0);
  glRasterPos3f(0.0f, 0.0f, 0.0f);
  // A raster position at the top edge would be clipped (and the draw dropped); an empty bitmap
  // moves it there without the test.
  glBitmap(0, 0, 0.0f, 0.0f, 0.0f, static_cast<GLfloat>(Height), nullptr);
  // The raster position is already in window coordinates, so popping the matrices does not move
  // it.
  glPopMatrix();
  m_gl.MatrixMode(GL_MODELVIEW);
  glPopMatrix();
  // A zoom of -1 draws rows downwards from the top edge, so the first row of pixels lands at the
  // top. The pixels are Width x Height BGR byte triples.
  glPixelZoom(1.0f, -1.0f);
  glDrawPixels(Width, Height, GL_BGR, GL_UNSIGNED_BYTE, pixels);
  glPixelZoom(1.0f, 1.0f);
}

void OpenGLRenderer::ReleaseTexture(Texture* texture) {
  if (texture == nullptr) return;
  if (texture->RendererTextureName != 0) {
    const GLuint name = texture->RendererTextureName;
    glDeleteTextures(1, &name);
    // ForgetTextures runs only when a texture was actually deleted. The name is cleared in every
    // case, so a second release does nothing.
    m_gl.ForgetTextures();
  }
  texture->RendererTextureName = 0;
}

uint32_t OpenGLRenderer::GetProgramName(const Shader& shader) {
  uint32_t name = 0;
  // memcpy reads the name without relying on the user data's alignment; 0 means no program has
  // been compiled yet.
  std::memcpy(&name, shader.GetUserData(), sizeof(name));
  return name;
}

void OpenGLRenderer::SetProgramName(Shader& shader, uint32_t name) {
  std::memcpy(shader.GetUserData(), &name, sizeof(name));
}

Shader* OpenGLRenderer::SetProgram(Shader* shader, uint32_t target, int32_t supported_version,
                                   Shader* current) {
  if (shader == nullptr) {
    // The capability is disabled only when a program was current, so GL is left alone when none
    // was set; the caller then stores null.
    if (current != nullptr) m_gl.Enable(ProgramCapability(target), false);
    return nullptr;
  }
  // Without program support the entry points are not loaded, whatever version the shader
  // claims.
  if (supported_version == 0 || supported_version < shader->GetVersion(0)) return current;
  // The capability is enabled on every call, even when the same shader stays bound. Only a change
  // of shader binds, and a shader whose name is 0 is compiled first.
  m_gl.Enable(ProgramCapability(target), true);
  if (shader != current) {
    if (GetProgramName(*shader) == 0) CompileProgram(*shader);
    glBindProgramARB(target, GetProgramName(*shader));
  }
  return shader;
}

bool OpenGLRenderer::SetVertexShader(VertexShader* shader) {
  Shader* now = SetProgram(shader, GL_VERTEX_PROGRAM_ARB, VertexProgramVersion,
                           CurrentVertexShader);
  CurrentVertexShader = static_cast<VertexShader*>(now);
  // True only when the requested shader is the one now bound. With VertexProgramVersion 9 and a
  // shader of version 10, SetProgram returns the old shader, so this gives false.
  return shader != nullptr && now == shader;
}

bool OpenGLRenderer::SetPixelShader(PixelShader* shader) {
  Shader* now = SetProgram(shader, GL_FRAGMENT_PROGRAM_ARB, PixelProgramVersion,
                           CurrentPixelShader);
  CurrentPixelShader = static_cast<PixelShader*>(now);
  return shader != nullptr && now == shader;
}

void OpenGLRenderer::ReleaseShader(Shader* shader) {
  if (shader == nullptr) return;
  const GLuint name = GetProgramName(*shader);
  if (name == 0) return;
  // The delete entry point can be null when program entry points were never loaded. The name is
  // cleared regardless, so a later SetProgram compiles the shader again.
  if (glDeleteProgramsARB != nullptr) glDeleteProgramsARB(1, &name);
  SetProgramName(*shader, 0);
}

void OpenGLRenderer::CompileProgram(Shader& shader) {
  const GLenum target =
      shader.GetShaderType() == 2 ? GL_FRAGMENT_PROGRAM_ARB : GL_VERTEX_PROGRAM_ARB;
  GLuint name = 0;
  glGenProgramsARB(1, &name);
  glBindProgramARB(target, name);
  // The name is stored before the text is handed to GL, so the shader keeps its name whatever GL
  // makes of the text.
  SetProgramName(shader, name);
  const char* text = shader.GetProgram(0);
  // A null program text is sent as an empty string of length 0.
  const GLsizei length = text ? static_cast<GLsizei>(std::strlen(text)) : 0;
  glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, length, text ? text : "");
}

void OpenGLRenderer::EnableVertexArray() { m_gl.EnableClientState(Shadow::VERTEX_ARRAY, true); }

void OpenGLRenderer::SetFragmentProgramParameters(int32_t first, const float* data,
                                                  int32_t count) {
  // Each register takes four floats. With first 3 and count 2, data[0..3] goes to local parameter
  // 3 and data[4..7] to 4, so data must hold 4*count floats.
  for (int32_t i = 0; i < count; ++i) {
    glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, static_cast<GLuint>(first + i),
                                  data + 4 * i);
  }
}

void OpenGLRenderer::SetVertexProgramParameters(int32_t first, const float* data,
                                                int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    glProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, static_cast<GLuint>(first + i),
                                  data + 4 * i);
  }
}

void OpenGLRenderer::SetPixelShaderConstants(ShaderConstants* constants, Geometry& geometry) {
  SendShaderConstants(constants, geometry, &OpenGLRenderer::SetFragmentProgramParameters);
}

void OpenGLRenderer::SetVertexShaderConstants(ShaderConstants* constants, Geometry& geometry) {
  SendShaderConstants(constants, geometry, &OpenGLRenderer::SetVertexProgramParameters);
}

void OpenGLRenderer::SendShaderConstants(ShaderConstants* constants, Geometry& geometry,
                                         ProgramParameterSetter send) {
  if (constants == nullptr) return;
  for (int32_t i = 0; i < constants->GetQuantity(); ++i) {
    const Pointer<ShaderConst> constant = constants->GetConstant(i);
    // Null entries and constants marked NOT_UPLOADED are skipped. The rest are recomputed from the
    // geometry's resolved states and then sent through the setter member pointer.
    if (!constant || constant->GetType() == ShaderConst::NOT_UPLOADED) continue;
    // Stored constants come back unchanged; a constant smaller than its type's value keeps
    // only what fits.
    constant->ComputeFromState(*this, geometry.GetResolvedStates());
    (this->*send)(constant->GetRegister(), constant->GetData(), constant->GetSize());
  }
}

void OpenGLRenderer::ComputeStateConstant(float* out, const StateArray& states, int32_t type,
                                          int32_t index) {
  // Every matrix here is read in OpenGL's column-major order, so it holds the transpose of the
  // transformation; the engine product modelview x projection is then the transpose of
  // projection x modelview, the combined transformation.
  Matrix4f matrix;
  switch (type) {
    case ShaderConst::MODELVIEW_PROJECTION_MATRIX: {
      Matrix4f modelview;
      Matrix4f projection;
      glGetFloatv(GL_MODELVIEW_MATRIX, modelview.Data());
      glGetFloatv(GL_PROJECTION_MATRIX, projection.Data());
      matrix = Matrix4f::Multiply(modelview, projection);
      break;
    }
    case ShaderConst::MODELVIEW_MATRIX:
      glGetFloatv(GL_MODELVIEW_MATRIX, matrix.Data());
      break;
    case ShaderConst::WORLD_MATRIX:
      // The world matrix comes from the renderer's own 16 floats, not from GL.
      std::copy(CurrentWorldMatrix, CurrentWorldMatrix + 16, matrix.Data());
      break;
    case ShaderConst::PROJECTION_MATRIX:
      glGetFloatv(GL_PROJECTION_MATRIX, matrix.Data());
      break;
    default:
      // Any other type goes to the base renderer, which writes out itself. The forms below apply
      // only to the four matrices.
      Renderer::ComputeStateConstant(out, states, type, index);
      return;
  }
  switch (index) {
    case 0:  // the rows of the transformation, one register each
      matrix = Matrix4f::Transpose(matrix);
      break;
    case 2:
      matrix = Matrix4f::Transpose(Matrix4f::Inverse(matrix));
      break;
    case 3:
      matrix = Matrix4f::Inverse(matrix);
      break;
    default:  // 1 and unknown forms: as OpenGL holds it
      break;
  }
  std::copy(matrix.Data(), matrix.Data() + 16, out);
}

void OpenGLRenderer::ChooseTextureUnit(int32_t unit) {
  // Before each unit change, the shadow is told from the probed unit count whether multitexture
  // applies. Until ProbeExtensions runs the count is 1, so this is false.
  m_gl.SetMultitexture(TextureUnitCount > 1);
  m_gl.ChooseTextureUnit(unit);
}

void OpenGLRenderer::SelectTextureUnit(int32_t unit) {
  m_gl.SetMultitexture(TextureUnitCount > 1);
  m_gl.SelectTextureUnit(unit);
}

void OpenGLRenderer::ChooseClientTextureUnit(int32_t unit) {
  m_gl.SetMultitexture(TextureUnitCount > 1);
  m_gl.ChooseClientTextureUnit(unit);
}

void OpenGLRenderer::SelectClientTextureUnit(int32_t unit) {
  m_gl.SetMultitexture(TextureUnitCount > 1);
  m_gl.SelectClientTextureUnit(unit);
}

}  // namespace zel
