// The filter and wrap settings belong to a texture object, not to the unit that set them: the
// renderer leaves them out only when they are known to be on the texture it binds.

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/scene/camera.h"
#include "engine/scene/image.h"
#include "engine/scene/node.h"
#include "engine/scene/smart_data_container.h"
#include "engine/scene/smart_vector2f_data_container.h"
#include "engine/scene/texture.h"
#include "engine/scene/texture_state.h"
#include "plugins/image/decoded_image.h"
#include "plugins/image/png_image_importer.h"
#include "plugins/scene/vant_ogl_renderer.h"
#include "runtime/file_list.h"
#include "tests/scene/host_image.h"
#include "tests/scene_plugin/counting_renderer_fixture.h"
#include "tests/scene_plugin/gl_call_counter.h"
#include "tests/scene_plugin/mesh_field_fixture.h"
#include "tests/scene_plugin/opengl_context_fixture.h"

namespace {

using zel::Pointer;
using zel::RenderState;
using zel::Texture;

// The picture importer of the documents, its pixels (2 x 2 grey) given instead of decoded.
class GivenPictureImporter : public PngImageImporter {
 public:
  GivenPictureImporter() {
    const std::shared_ptr<uint8_t[]> bytes(new uint8_t[1]{0});
    set_stored(bytes, 1);
    m_loaded = DecodeStoredFile();
  }

 protected:
  bool DecodePixels(const uint8_t*, uint32_t, DecodedImage& image) override {
    image.width = 2;
    image.height = 2;
    image.bytes_per_pixel = 3;
    image.pixels.reset(new uint8_t[12]);
    std::memset(image.pixels.get(), 128, 12);
    return true;
  }
};

class TextureCacheGlTest : public scene_plugin_test::CountingRendererGlTest {
 protected:
  void SetUp() override {
    CountingRendererGlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_GE(renderer_->TextureUnitCount, 2);
    auto* importer = new GivenPictureImporter();
    ASSERT_TRUE(importer->is_loaded());
    host_.imports.name = "picture";
    host_.imports.handle = files_.add_file(importer, 0);
    ASSERT_NE(host_.imports.handle, nullptr);
    image_ = new zel::Image();
    image_->SetName("picture");
    image_->SetID(501);
  }

  // A texture of the one picture with its own settings.
  Pointer<Texture> Settings(int32_t filter, int32_t wrap) {
    Pointer<Texture> texture = new Texture();
    texture->SetImage(image_.Get());
    texture->Filter = filter;
    texture->UVMode = wrap;
    texture->BindHostParameters(&host_.context);
    return texture;
  }

  struct Squares {
    Pointer<zel::Node> root;
    std::vector<Pointer<zel::TextureState>> states;
  };
  // Squares with texture coordinates and these textures on units 0 and 1 (null: none).
  static Squares MakeSquares(const std::vector<std::vector<Texture*>>& textures) {
    Squares squares;
    squares.root = new zel::Node();
    for (size_t i = 0; i < textures.size(); ++i) {
      Pointer<zel::TriMesh> square = scene_plugin_test::MakeSquare(0.5f);
      Pointer<zel::SmartVector2fDataContainer> uv = new zel::SmartVector2fDataContainer(4);
      const zel::Vector2f corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      for (int32_t v = 0; v < 4; ++v) uv->Set(v, corners[v]);
      square->SetTextureContainer(0, uv.Get());
      square->SelectBufferUsage();
      zel::Spatial::UpdateRenderStates(square.Get(), nullptr);
      Pointer<zel::TextureState> state = new zel::TextureState();
      for (size_t unit = 0; unit < textures[i].size(); ++unit) {
        state->Textures[unit] = textures[i][unit];
      }
      square->GetResolvedStates()[RenderState::TEXTURE] = state.Get();
      squares.states.push_back(state);
      squares.root->SetChild(static_cast<int32_t>(i), square.Get());
    }
    squares.root->UpdateWorldState(0.0f);
    return squares;
  }
  // The frame of a 3D layer over the squares, inside the host's frame record.
  void DrawFrame(const Squares& squares) {
    renderer_->SetCamera(camera_.Get());
    renderer_->BeginStateTracking();
    renderer_->EnableVertexArray();
    renderer_->RestoreDefaultStates();
    renderer_->DrawScene(squares.root.Get());
    renderer_->DisableShaders();
    renderer_->EndStateTracking();
    renderer_->SetCamera(nullptr);
  }
  void DrawSquares(const std::vector<std::vector<Texture*>>& textures) {
    DrawFrame(MakeSquares(textures));
  }
  int64_t CountedFrame(const Squares& squares) {
    gl_call_counter::Counting counting;
    DrawFrame(squares);
    return counting.Calls();
  }

  // The picture's settings, read from the texture bound to unit 0.
  static std::vector<int> PictureSettings() {
    glActiveTextureARB(GL_TEXTURE0_ARB);
    GLint filter = 0;
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    return {filter, wrap};
  }

  Pointer<zel::Camera> camera_ = new zel::Camera();
  FileListC files_;
  zel_test::PushedHost host_;
  Pointer<zel::Image> image_;
};

TEST_F(TextureCacheGlTest, EachSquareDrawsWithItsOwnTexturesSettings) {
  const Pointer<Texture> sharp = Settings(Texture::FILTER_NEAREST, Texture::CLAMP_S_CLAMP_T);
  const Pointer<Texture> soft = Settings(Texture::FILTER_LINEAR, Texture::WRAP_S_WRAP_T);
  const std::vector<int> sharp_settings = {GL_NEAREST, GL_CLAMP};
  const std::vector<int> soft_settings = {GL_LINEAR, GL_REPEAT};
  DrawSquares({{sharp.Get()}});  // the first bind makes the texture
  ASSERT_EQ(PictureSettings(), sharp_settings);

  struct Case {
    const char* what;
    std::vector<std::vector<Texture*>> squares;
    std::vector<int> settings;  // of the last square's texture on unit 0
  };
  const Case cases[] = {
      {"the same texture again", {{sharp.Get()}, {sharp.Get()}}, sharp_settings},
      {"another texture of the picture", {{sharp.Get()}, {soft.Get()}}, soft_settings},
      // Unit 1 leaves the picture soft: unit 0's sharp settings of the first square no longer
      // hold when the second square binds the picture there again.
      {"the picture on two units", {{sharp.Get(), soft.Get()}, {sharp.Get()}}, sharp_settings},
  };
  for (const Case& c : cases) {
    DrawSquares(c.squares);
    EXPECT_EQ(PictureSettings(), c.settings) << c.what;
  }
}

TEST_F(TextureCacheGlTest, TexturedSquaresSharingTheirStatesCostAtMostFifteenCallsEach) {
  const Pointer<Texture> soft = Settings(Texture::FILTER_LINEAR, Texture::WRAP_S_WRAP_T);
  const Squares few = MakeSquares(std::vector<std::vector<Texture*>>(4, {soft.Get()}));
  const Squares many = MakeSquares(std::vector<std::vector<Texture*>>(20, {soft.Get()}));
  DrawFrame(many);  // the first bind makes the texture
  const int64_t small = CountedFrame(few);
  const int64_t large = CountedFrame(many);
  EXPECT_LE(static_cast<double>(large - small) / 16.0, 15.0);
}

}  // namespace
