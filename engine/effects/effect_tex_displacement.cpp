/*
 * Raises a grid of boxes from the target mesh's first texture: each cell's box is as high as the
 * alpha of the texel under it and coloured by its RGB times the effect colour. Draw reads the
 * texels once, using mid grey when there is no usable RGBA image, then for each cell builds the
 * faces with Box, weighs them against the frame's fill run with FacesWeight and sends them with
 * DrawFaces inside one glBegin/glEnd. Stored fields pass through one StreamFields walk for keys,
 * load, save and disk size.
 */
#include "engine/effects/effect_tex_displacement.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/effects/effect_family.h"
#include "engine/effects/parameter_keys.h"
#include "engine/foundation/stream_fields.h"
#include "engine/scene/effect_type.h"
#include "engine/scene/image.h"
#include "engine/scene/texture.h"
#include "engine/scene/texture_state.h"
#include "engine/scene/tri_mesh.h"
#include "runtime/fill_run.h"
#include "runtime/fill_weigher.h"

namespace zel {

namespace {

// The texels a draw reads: RGBA bytes, `width` pixels a row; none when `pixels` is null.
struct Texels {
  const uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
};

// The mesh's first texture's image when it is there, with pixels, 4 bytes a pixel.
Texels TexelsOf(TriMesh& mesh) {
  Texels texels;
  // A null state, from the lookup or the cast, or an empty first slot leaves the texels empty.
  auto* state = static_cast<TextureState*>(
      Object::CastTo(mesh.GetRenderState(RenderState::TEXTURE).Get(), TextureState::TYPE));
  if (!state || !state->Textures[0]) return texels;
  Image* image = state->Textures[0]->GetImage();
  // Only 4-byte pixels are kept, since Draw steps 4 bytes a texel and reads alpha at byte 3.
  if (!image || image->GetBytesPerPixel() != 4) return texels;
  const uint8_t* pixels = image->GetPixelData();
  const int32_t width = image->GetWidth();
  const int32_t height = image->GetHeight();
  // An image file may answer 4 bytes a pixel and still hold no pixels.
  if (!pixels || width < 1 || height < 1) return texels;
  texels.pixels = pixels;
  texels.width = width;
  texels.height = height;
  return texels;
}

// A box's faces as quads, each wound counter-clockwise seen from outside.
struct BoxFaces {
  int32_t count = 0;
  Vector3f normals[5];
  Vector3f corners[5][4];

  void Add(const Vector3f& normal, const Vector3f (&quad)[4]) {
    normals[count] = normal;
    std::copy(quad, quad + 4, corners[count]);
    ++count;
  }
};

// The faces Box draws for a height: five for a raised or sunk box the direction shows, the top
// and bottom of a flat one, none otherwise.
BoxFaces Box(float x, float y, float w, float d, float h, int32_t direction) {
  const float x1 = x + w;
  const float y1 = y + d;
  BoxFaces faces;
  // Raised is top plus four sides, sunk is a bottom at h plus four sides, flat shows both faces
  // whatever the direction. A height the direction excludes gives no faces: h = 3 with SUNK_ONLY
  // fails all three tests.
  if (h > 0.0f && direction != EffectTexDisplacement::SUNK_ONLY) {
    faces.Add({0, 0, 1}, {{x, y, h}, {x1, y, h}, {x1, y1, h}, {x, y1, h}});
    faces.Add({0, -1, 0}, {{x, y, h}, {x, y, 0}, {x1, y, 0}, {x1, y, h}});
    faces.Add({0, 1, 0}, {{x1, y1, h}, {x1, y1, 0}, {x, y1, 0}, {x, y1, h}});
    faces.Add({-1, 0, 0}, {{x, y1, h}, {x, y1, 0}, {x, y, 0}, {x, y, h}});
    faces.Add({1, 0, 0}, {{x1, y, h}, {x1, y, 0}, {x1, y1, 0}, {x1, y1, h}});
  } else if (h < 0.0f && direction != EffectTexDisplacement::RAISED_ONLY) {
    // h is negative here, so the side quads list their corners in the other order to keep the same
    // outward normals counter-clockwise.
    faces.Add({0, 0, -1}, {{x, y, h}, {x, y1, h}, {x1, y1, h}, {x1, y, h}});
    faces.Add({0, -1, 0}, {{x, y, h}, {x1, y, h}, {x1, y, 0}, {x, y, 0}});
    faces.Add({0, 1, 0}, {{x1, y1, h}, {x, y1, h}, {x, y1, 0}, {x1, y1, 0}});
    faces.Add({-1, 0, 0}, {{x, y1, h}, {x, y, h}, {x, y, 0}, {x, y1, 0}});
    faces.Add({1, 0, 0}, {{x1, y, h}, {x1, y1, h}, {x1, y1, 0}, {x1, y, 0}});
  } else if (h == 0.0f) {
    faces.Add({0, 0, 1}, {{x, y, 0}, {x1, y, 0}, {x1, y1, 0}, {x, y1, 0}});
    faces.Add({0, 0, -1}, {{x, y, 0}, {x, y1, 0}, {x1, y1, 0}, {x1, y, 0}});
  }
  return faces;
}

// What the faces fill on screen, each at least a face's least weight.
int64_t FacesWeight(const BoxFaces& faces, const FillWeigherC& weigher) {
  // The faces lie inside the box: when its bound on screen weighs the least, each does.
  float low[3] = {HUGE_VALF, HUGE_VALF, HUGE_VALF};
  float high[3] = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
  for (int32_t f = 0; f < faces.count; ++f) {
    for (const Vector3f& c : faces.corners[f]) {
      const float p[3] = {c.X, c.Y, c.Z};
      for (int32_t axis = 0; axis < 3; ++axis) {
        low[axis] = std::min(low[axis], p[axis]);
        high[axis] = std::max(high[axis], p[axis]);
      }
    }
  }
  // When the cheap bound test passes, each face counts FACE_WEIGHT without projecting it;
  // otherwise every quad is weighed on its own.
  if (weigher.weighs_least_within(low, high)) return faces.count * FillWeigherC::FACE_WEIGHT;
  int64_t weight = 0;
  for (int32_t f = 0; f < faces.count; ++f) weight += weigher.face_of(faces.corners[f], 4);
  return weight;
}

void DrawFaces(const BoxFaces& faces, const float colour[3]) {
  // With colour material on, this colour sets ambient and diffuse for every face; the calls must
  // fall inside Draw's glBegin(GL_QUADS), four vertices to a quad.
  glColor3fv(colour);
  for (int32_t f = 0; f < faces.count; ++f) {
    glNormal3f(faces.normals[f].X, faces.normals[f].Y, faces.normals[f].Z);
    for (const Vector3f& c : faces.corners[f]) glVertex3f(c.X, c.Y, c.Z);
  }
}

}  // namespace

const TypeRecord EffectTexDisplacement::TYPE("EffectTexDisplacement", &EffectState::TYPE);

bool EffectTexDisplacement::RegisterStreamFactory() {
  EffectFamily::Register<EffectTexDisplacement>("ZelEffectTexDisplacement");
  return false;
}

EffectTexDisplacement::EffectTexDisplacement() {
  ParameterKeys keys(*this);
  StreamFields(keys);
}

EffectTexDisplacement::~EffectTexDisplacement() = default;

const TypeRecord& EffectTexDisplacement::GetTypeRecord() const { return TYPE; }

// Stream order is file order and key order: a field put in the middle moves every later field's
// key and place in the file.
template <class Fields>
void EffectTexDisplacement::StreamFields(Fields& fields) {
  fields.Value(FieldSizeX);
  fields.Value(FieldSizeY);
  fields.Value(CellsX);
  fields.Value(CellsY);
  fields.Value(HeightOffset);
  fields.Value(HeightScale);
  fields.Value(Colour);
  fields.Value(ColourKeyEnabled);
  fields.Value(KeyColour);
  fields.Value(BoxDirection);
}

void EffectTexDisplacement::Load(SceneStream& stream, LinkRecord& record) {
  EffectState::Load(stream, record);
  FieldReader fields(stream, record);
  StreamFields(fields);
}

void EffectTexDisplacement::Save(SceneStream& stream) {
  EffectState::Save(stream);
  FieldWriter fields(stream);
  StreamFields(fields);
}

std::unique_ptr<TextTree> EffectTexDisplacement::BuildTextTree(bool expanded) {
  if (!expanded) {
    return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<EffectTexDisplacement>, TYPE);
  }
  return EffectFamily::BuildTree(this, TYPE, {});
}

int32_t EffectTexDisplacement::GetMemorySize() const {
  return EffectFamily::MemorySize(132, GetName());
}

int32_t EffectTexDisplacement::GetDiskSize() const {
  return EffectState::GetDiskSize() + FieldSizer::Of(*this);
}

int32_t EffectTexDisplacement::GetEffectType() { return EFFECT_TEX_DISPLACEMENT; }

bool EffectTexDisplacement::Draw() {
  // A count below 1 returns false before any GL state changes, and keeps the divisions below off
  // zero.
  if (CellsX < 1 || CellsY < 1) return false;
  TriMesh* mesh = EffectFamily::TargetAs<TriMesh>(*this);
  if (!mesh) return true;
  const Texels texels = TexelsOf(*mesh);
  // Without texels every cell uses this grey: with default scale 10 and offset 0 each box is 128 /
  // 255 x 10, about 5.02 high.
  static const uint8_t kGrey[4] = {128, 128, 128, 128};

  // Whole boxes in order, each weighing what its faces fill, as far as the frame's primitives
  // hold them.
  FillRunC run;
  // Texturing off and colour material on make each box take its texel colour from glColor.
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glBegin(GL_QUADS);
  // The field is divided by the clamped count, so more cells than MAX_CELLS keep the field's size
  // with cells no finer.
  const int32_t cells_x = std::min(CellsX, MAX_CELLS);
  const int32_t cells_y = std::min(CellsY, MAX_CELLS);
  const float cw = FieldSizeX / static_cast<float>(cells_x);
  const float cd = FieldSizeY / static_cast<float>(cells_y);
  // Centres the grid: 64 one-unit cells run x from -32 to 32; with 5 one-unit cells hx is 2 and
  // boxes span -2 to 3, half a cell off.
  const int32_t hx = cells_x / 2;
  const int32_t hy = cells_y / 2;
  // Texels per cell: a 256-wide texture over 64 cells reads column 4 x i, one texel a cell.
  const float sx = static_cast<float>(texels.width) / static_cast<float>(cells_x);
  const float sy = static_cast<float>(texels.height) / static_cast<float>(cells_y);
  // A box that does not fit is skipped; both loops end once the run reports cut.
  for (int32_t j = 0; j < cells_y && !run.is_cut(); ++j) {
    for (int32_t i = 0; i < cells_x && !run.is_cut(); ++i) {
      const uint8_t* texel = kGrey;
      if (texels.pixels) {
        // Rounding could carry i x sx to the width itself; the last texel is the bound.
        const int32_t column =
            std::min(static_cast<int32_t>(static_cast<float>(i) * sx), texels.width - 1);
        const int32_t row =
            std::min(static_cast<int32_t>(static_cast<float>(j) * sy), texels.height - 1);
        texel = texels.pixels +
                4 * (static_cast<size_t>(row) * static_cast<size_t>(texels.width) +
                     static_cast<size_t>(column));
      }
      // Height from alpha: alpha 255 with defaults gives 10 and alpha 0 gives a flat box; an
      // offset of -5 turns alpha 0 into a box sunk by 5.
      const float h = static_cast<float>(texel[3]) / 255.0f * HeightScale + HeightOffset;
      const float red = static_cast<float>(texel[0]) / 255.0f;
      const float green = static_cast<float>(texel[1]) / 255.0f;
      const float blue = static_cast<float>(texel[2]) / 255.0f;
      // Exact float match: the default key (1, 0, 1) takes texels of red 255, green 0, blue 255.
      // Keyed cells are left before weighing, costing nothing.
      if (ColourKeyEnabled && red == KeyColour.R && green == KeyColour.G &&
          blue == KeyColour.B) {
        continue;
      }
      const BoxFaces faces = Box(static_cast<float>(i - hx) * cw, static_cast<float>(j - hy) * cd,
                                 cw, cd, h, BoxDirection);
      if (faces.count == 0 ||
          !run.fits_by([&](const FillWeigherC& weigher) { return FacesWeight(faces, weigher); })) {
        continue;
      }
      const float colour[3] = {static_cast<float>(texel[0]) * Colour.R / 255.0f,
                               static_cast<float>(texel[1]) * Colour.G / 255.0f,
                               static_cast<float>(texel[2]) * Colour.B / 255.0f};
      DrawFaces(faces, colour);
    }
  }
  glEnd();
  glDisable(GL_COLOR_MATERIAL);
  return true;
}

}  // namespace zel
