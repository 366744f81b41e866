/*
 * Draws textured, view-facing quads ("flares") in up to 16 threads. Each thread's origin comes
 * from a fixed table scaled by Radius. Per-flare random offsets come from the C runtime generator,
 * reseeded with m_seed on every generation, so the same offsets repeat each frame and only the
 * time stored by Update moves the flares along z, wrapping at Length. Draw picks up the target's
 * material diffuse and sets up GL colour material, then emits each flare that GenerateFlares
 * passes to its sink as immediate-mode quads. Five controllers are sampled per flare at a time
 * proportional to how far along the length that flare is.
 */
#include "engine/effects/effect_stream.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/animation/vant_controller.h"
#include "engine/effects/effect_family.h"
#include "engine/effects/parameter_keys.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/scene/effect_type.h"
#include "engine/scene/material_state.h"
#include "engine/scene/render_state.h"
#include "engine/scene/spatial.h"
#include "platform/system/crt_random.h"
#include "runtime/fill_run.h"
#include "runtime/fill_weigher.h"

namespace zel {

namespace {

constexpr float kPi = 3.1415927f;
// Dividing crt_rand by this maps each draw onto [0, 1].
constexpr float kRandMax = static_cast<float>(platform::kCrtRandMax);
// The five controllers looked up on keys 10250 through 10254 are the ones sampled per flare.
constexpr int32_t kFirstSampledKey = 10250;
constexpr int32_t kSampledKeyCount = 5;

// Thread origins in the x-z plane, in units of radius x 0.01.
constexpr float kThreadOrigins[EffectStream::MAX_THREADS][2] = {
    {-4, -3},  {18, 0},   {-22, -6}, {-2, -18},  {1, 8},    {-11, 17}, {10, 29},  {24, -18},
    {-31, 8},  {-15, -23}, {-9, 34}, {30, -6},   {-29, -21}, {27, 20}, {-24, 18}, {2, -31}};

// Truncation towards zero into 32 bits; values outside the range (huge times or lengths) are
// held at its ends and NaN gives 0, where a plain conversion is undefined.
int32_t TruncateToInt32(float value) {
  if (std::isnan(value)) return 0;
  // 2147483647.0f rounds to 2147483648 as a float, so this test catches every float the conversion
  // cannot represent.
  if (value >= 2147483647.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

Vector3f Corner(const Vector3f& c, const Vector3f& a, float sa, const Vector3f& b, float sb) {
  return Vector3f::Add(c, Vector3f::Add(Vector3f::Scale(a, sa), Vector3f::Scale(b, sb)));
}

}  // namespace

const TypeRecord EffectStream::TYPE("EffectStream", &EffectState::TYPE);

bool EffectStream::RegisterStreamFactory() {
  EffectFamily::Register<EffectStream>("ZelEffectStream");
  return false;
}

// The seed is drawn once at construction and is not among the streamed fields, so a loaded effect
// gets a fresh seed.
EffectStream::EffectStream() : m_seed(platform::crt_rand()) {
  ParameterKeys keys(*this);
  StreamFields(keys);
}

EffectStream::~EffectStream() = default;

const TypeRecord& EffectStream::GetTypeRecord() const { return TYPE; }

template <class Fields>
void EffectStream::StreamFields(Fields& fields) {
  // Stream order and key order are the same, so reordering these lines changes what Load reads
  // from stored data.
  fields.Value(FlareCount);
  fields.Value(Speed);
  fields.Value(SizeX);
  fields.Value(SizeY);
  fields.Value(Length);
  fields.Value(Radius);
  fields.Value(ThreadCount);
  fields.Value(Angle);
  fields.Value(TimeScale);
  fields.Value(TimeShift);
  fields.Value(WidthScale);
  fields.Value(HeightScale);
  fields.Value(SpreadScale);
  fields.Value(Colour);
  fields.Value(Alpha);
}

void EffectStream::Load(SceneStream& stream, LinkRecord& record) {
  EffectState::Load(stream, record);
  FieldReader fields(stream, record);
  StreamFields(fields);
}

void EffectStream::Save(SceneStream& stream) {
  EffectState::Save(stream);
  FieldWriter fields(stream);
  StreamFields(fields);
}

int32_t EffectStream::GetDiskSize() const {
  return EffectState::GetDiskSize() + FieldSizer::Of(*this);
}

int32_t EffectStream::GetMemorySize() const { return EffectFamily::MemorySize(152, GetName()); }

std::unique_ptr<TextTree> EffectStream::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<EffectStream>, TYPE);
  std::vector<OwnedText> lines;
  lines.push_back(FormatInt(FlareCount, "flares ="));
  lines.push_back(FormatFloat("speed =", Speed));
  lines.push_back(FormatFloat("size x =", SizeX));
  lines.push_back(FormatFloat("size y =", SizeY));
  lines.push_back(FormatFloat("length =", Length));
  lines.push_back(FormatFloat("radius =", Radius));
  lines.push_back(FormatInt(ThreadCount, "threads ="));
  lines.push_back(FormatFloat("angle =", Angle));
  lines.push_back(FormatFloat("time scale =", TimeScale));
  lines.push_back(FormatFloat("time shift =", TimeShift));
  return EffectFamily::BuildTree(this, TYPE, std::move(lines));
}

int32_t EffectStream::GetEffectType() { return EFFECT_STREAM; }

bool EffectStream::Update(float time) {
  EffectState::Update(time);
  // GenerateFlares reads this time; the base update runs first.
  m_last_update_time = time;
  return true;
}

bool EffectStream::CanDraw() const {
  // A length whose hundredfold truncates to 0 leaves no distance to wrap the flares into.
  if (TruncateToInt32(Length * 100.0f) == 0) return false;
  // Drawing also needs a Spatial target, whose material Draw reads.
  return EffectFamily::TargetAs<Spatial>(*this) != nullptr;
}

void EffectStream::GenerateFlares(const ViewAxes& view, const FillWeigherC& weigher,
                                  const ColorRGB& base, const FlareSink& sink) {
  if (!CanDraw()) return;
  Vector3f right = view.Right;
  Vector3f up = view.Up;
  // Rolling both screen axes about the facing direction turns every flare by Angle within the view
  // plane.
  if (Angle != 0.0f) {
    right = ViewAxes::Roll(right, view.Facing, Angle);
    up = ViewAxes::Roll(up, view.Facing, Angle);
  }
  // Half-size vectors: with SizeX 10 and WidthScale 1, each corner lies 5 to either side of the
  // centre.
  const Vector3f a = Vector3f::Scale(right, SizeX * 0.5f);
  const Vector3f b = Vector3f::Scale(up, SizeY * 0.5f);
  Controller* sampled[kSampledKeyCount];
  for (int32_t k = 0; k < kSampledKeyCount; ++k) {
    // A missing key or a non-controller gives null, and such entries are skipped in the sampling
    // loop.
    sampled[k] = static_cast<Controller*>(
        CastTo(FindVantController(this, kFirstSampledKey + k), Controller::TYPE));
  }

  // Restarting the sequence from m_seed gives the same ox, oy and along for every flare on each
  // call.
  platform::crt_srand(static_cast<uint32_t>(m_seed));
  const float origin_unit = Radius * 0.01f;
  const float t = TimeScale * m_last_update_time + TimeShift;
  // Distances are in hundredths; CanDraw has already made sure this is nonzero, so the remainder
  // below is defined.
  const int64_t wrap = TruncateToInt32(Length * 100.0f);
  // The origin table has 16 entries.
  const int32_t threads = std::min(ThreadCount, MAX_THREADS);
  const int32_t flares = std::min(FlareCount, MAX_FLARES);
  // Each flare weighs what it fills on screen; past the frame's budget the later threads draw
  // fewer flares or none.
  FillRunC run(weigher);
  // Once one flare does not fit, both loops stop, so no later flare or thread is drawn.
  bool room = true;
  for (int32_t thread = 0; thread < threads && room; ++thread) {
    const float px = kThreadOrigins[thread][0] * origin_unit;
    const float pz = kThreadOrigins[thread][1] * origin_unit;
    for (int32_t i = 0; i < flares && room; ++i) {
      // ox and oy fall in [-Radius, Radius] and along falls in [0, Length].
      const float ox = static_cast<float>(platform::crt_rand()) * Radius * 2.0f / kRandMax - Radius;
      const float oy = static_cast<float>(platform::crt_rand()) * Radius * 2.0f / kRandMax - Radius;
      const float along = static_cast<float>(platform::crt_rand()) * Length / kRandMax;
      const float x = ox + std::sin(along + t);
      // cos(i·π + t) alternates between cos t and -cos t for even and odd i, putting neighbouring
      // flares on opposite sides.
      const float y = oy + std::cos(static_cast<float>(i) * kPi + t);
      // The remainder keeps the sign of the distance travelled; 64 bits keep it defined.
      const int64_t travelled = TruncateToInt32((along + t * Speed) * 100.0f);
      // With Length 2 the wrap is 200: 3.5 travelled gives 350 % 200 = 150, so z = 1.5; -0.5 gives
      // -50, so z = -0.5 and f clamps to 0.
      const float z = static_cast<float>(travelled % wrap) * 0.01f;
      const float f = std::clamp(z / Length, 0.0f, 1.0f);
      for (Controller* controller : sampled) {
        if (!controller) continue;
        const float min = controller->GetMinTime();
        // f = 0 samples each controller at its minimum time and f = 1 at its maximum; the
        // controllers are left at the last flare's time.
        controller->Update(min + (controller->GetMaxTime() - min) * f);
      }
      // The thread origin sets x and z, the spread offsets move the flare in x and y, and z is its
      // wrapped travel.
      const Vector3f centre{px + SpreadScale * x, SpreadScale * y, pz + z};
      Flare flare;
      flare.Corners[0] = Corner(centre, a, -WidthScale, b, -HeightScale);
      flare.Corners[1] = Corner(centre, a, WidthScale, b, -HeightScale);
      flare.Corners[2] = Corner(centre, a, WidthScale, b, HeightScale);
      flare.Corners[3] = Corner(centre, a, -WidthScale, b, HeightScale);
      // The tint is the material diffuse times Colour, while alpha comes from Alpha alone.
      flare.Colour[0] = base.R * Colour.R;
      flare.Colour[1] = base.G * Colour.G;
      flare.Colour[2] = base.B * Colour.B;
      flare.Colour[3] = Alpha;
      // A flare reaches the sink only after its on-screen fill has been weighed and found to fit
      // the run.
      room = run.fits_by([&](const FillWeigherC& w) { return w.quad_of(flare.Corners); });
      if (room) sink(flare);
    }
  }
}

bool EffectStream::Draw() {
  // Returns before any GL state is touched.
  if (!CanDraw()) return false;
  glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_LINE_BIT);
  const ViewAxes view = ViewAxes::Current();
  const FillWeigherC weigher = FillWeigherC::current();
  // White is used when the target has no material state.
  ColorRGB base{1.0f, 1.0f, 1.0f};
  auto* spatial = EffectFamily::TargetAs<Spatial>(*this);
  Pointer<RenderState> state = spatial->GetRenderState(RenderState::MATERIAL);
  if (auto* material = static_cast<MaterialState*>(CastTo(state.Get(), MaterialState::TYPE))) {
    base = material->Diffuse;
  }
  // With colour material enabled, each flare's glColor4f sets both the ambient and diffuse
  // material.
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  const float uv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
  // All flares go into one glBegin/glEnd pair, and the sink issues only per-vertex calls inside
  // it.
  glBegin(GL_QUADS);
  GenerateFlares(view, weigher, base, [&](const Flare& flare) {
    glNormal3f(view.Facing.X, view.Facing.Y, view.Facing.Z);
    glColor4f(flare.Colour[0], flare.Colour[1], flare.Colour[2], flare.Colour[3]);
    for (int c = 0; c < 4; ++c) {
      // Texture coordinates follow the corner order, so corner 0 gets (0, 0).
      glTexCoord2f(uv[c][0], uv[c][1]);
      glVertex3f(flare.Corners[c].X, flare.Corners[c].Y, flare.Corners[c].Z);
    }
  });
  glEnd();
  // Restores the enable, lighting and line states saved before drawing.
  glPopAttrib();
  // True even when no flare fit.
  return true;
}

}  // namespace zel
