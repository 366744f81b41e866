#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/effects/view_axes.h"
#include "engine/foundation/color_rgb.h"
#include "engine/foundation/vector3f.h"
#include "engine/scene/effect_state.h"

class FillWeigherC;

namespace zel {

// Streams of camera-facing flares: up to 16 parallel threads along the target's local z axis,
// each a column of quads that travel with time and wobble sideways. Track controllers on the
// flare scales, colour and alpha are sampled along the stream, once per flare, so one track
// gives a value per position on the stream. Every frame draws the same random pattern from the
// effect's seed.
class EffectStream : public EffectState {
 public:
  static const TypeRecord TYPE;

  static constexpr int32_t MAX_THREADS = 16;
  // Most flares a thread draws, whatever count is stored: a scene uses a few hundred, and each
  // flare samples up to five tracks and is four vertices sent one a call, so all threads full
  // are 128,000 vertices, a few tenths of a second a frame under a software rasteriser.
  static constexpr int32_t MAX_FLARES = 2000;

  // One flare: corners in the order (0, 0), (1, 0), (1, 1), (0, 1) of texture coordinate.
  struct Flare {
    Vector3f Corners[4];
    float Colour[4];
  };
  using FlareSink = std::function<void(const Flare&)>;

  // Draws the seed from the shared generator.
  EffectStream();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~EffectStream() override;

 public:
  int32_t GetEffectType() override;
  // Runs the effect's controllers at the time and keeps the time for the draw; true.
  bool Update(float time) override;
  // False, drawing nothing, without a length (magnitude below 0.01) or without a Spatial
  // target; true after drawing.
  bool Draw() override;

  // True when the draw has a stream to draw: a length of at least 0.01 and a Spatial target.
  bool CanDraw() const;
  // Generates the flares of the current parameters and last update time, thread by thread (at
  // most MAX_FLARES a thread, and no more than the frame's effect budget has left, each flare
  // weighed as a blended quad by `weigher`), facing the view's axes and tinted by the base
  // colour, reseeding the generator first; nothing when CanDraw is false. Leaves the sampled
  // parameters at the last flare's values.
  void GenerateFlares(const ViewAxes& view, const FillWeigherC& weigher, const ColorRGB& base,
                      const FlareSink& sink);

  int32_t GetSeed() const { return m_seed; }
  void SetSeed(int32_t seed) { m_seed = seed; }
  float GetLastUpdateTime() const { return m_last_update_time; }

  // The stored parameters, in stream order; the same order gives the parameter keys.
  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

  int32_t FlareCount = 100;     // key 10240, per thread
  float Speed = 20.0f;          // key 10241
  float SizeX = 5.0f;           // key 10242
  float SizeY = 5.0f;           // key 10243
  float Length = 100.0f;        // key 10244
  float Radius = 10.0f;         // key 10245
  int32_t ThreadCount = 8;      // key 10246
  float Angle = 0.0f;           // key 10247, degrees
  float TimeScale = 1.0f;       // key 10248
  float TimeShift = 0.0f;       // key 10249
  float WidthScale = 1.0f;      // key 10250, sampled per flare
  float HeightScale = 1.0f;     // key 10251, sampled per flare
  float SpreadScale = 1.0f;     // key 10252, sampled per flare
  ColorRGB Colour{1.0f, 1.0f, 1.0f};  // key 10253, sampled per flare
  float Alpha = 1.0f;           // key 10254, sampled per flare

 private:
  float m_last_update_time = 0.0f;
  int32_t m_seed = 0;
};

namespace {
[[maybe_unused]] const bool g_effect_stream_registered = EffectStream::RegisterStreamFactory();
}  // namespace

}  // namespace zel
