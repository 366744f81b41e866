/*
 * Bakes a trail into one picture. values() expands each axis into one value per frame, and bake()
 * makes one copy for every combination of the four axes' values. It bounds the copies'
 * moved-then-scaled quads and picks a scale that fits them across the given width inside a
 * one-pixel black border. For each output pixel it undoes every copy's transform, samples the
 * source bilinearly, and sums the tinted samples before clamping.
 */
#include "tools/show_builder/trail_picture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "plugins/image/blur_param_group.h"

namespace trail_picture {

namespace {

std::vector<float> values(const Axis& axis) {
  std::vector<float> result;
  // An axis with zero or fewer frames still gives one value, at index 0.
  for (int i = 0; i < std::max(1, axis.frames); ++i) {
    result.push_back(BlurParamGroup::steady_step_value(axis.step_type, axis.start, axis.end,
                                                       axis.frames, i));
  }
  return result;
}

// The source as a texture sampled at (u, v), v = 0 at its bottom row: bilinear, with the
// black border beyond its edge texels that a clamped texture filters in. Channels 0 to 1.
void sample(const show_pictures::Picture& source, float u, float v, float out[3]) {
  // Texel centres fall on whole numbers here. For example, width 4 and u = 0.5 give s = 1.5, which
  // blends texels 1 and 2 equally.
  const float s = u * static_cast<float>(source.width) - 0.5f;
  const float t = v * static_cast<float>(source.height) - 0.5f;
  const int i0 = static_cast<int>(std::floor(s));
  const int j0 = static_cast<int>(std::floor(t));
  const float fs = s - static_cast<float>(i0);
  const float ft = t - static_cast<float>(j0);
  out[0] = out[1] = out[2] = 0.0f;
  for (int dj = 0; dj < 2; ++dj) {
    for (int di = 0; di < 2; ++di) {
      const int i = i0 + di;
      const int j = j0 + dj;
      // Neighbours beyond the edge add nothing, which is the black border.
      if (i < 0 || j < 0 || i >= source.width || j >= source.height) continue;
      const float weight = (di != 0 ? fs : 1.0f - fs) * (dj != 0 ? ft : 1.0f - ft);
      // v counts up from the bottom, but rgb rows run top first, so the row is flipped.
      const size_t row = static_cast<size_t>(source.height - 1 - j);
      const uint8_t* texel = &source.rgb[(row * source.width + i) * 3];
      for (int c = 0; c < 3; ++c) out[c] += weight * static_cast<float>(texel[c]) / 255.0f;
    }
  }
}

}  // namespace

Baked bake(const show_pictures::Picture& source, const Trail& trail, int width) {
  struct Copy {
    float x, y, sx, sy;
  };
  // The copy count is the product of the four frame counts; for example, 3 × 2 × 1 × 1 gives 6.
  std::vector<Copy> copies;
  for (float x : values(trail.move_x)) {
    for (float y : values(trail.move_y)) {
      for (float sx : values(trail.scale_x)) {
        for (float sy : values(trail.scale_y)) copies.push_back({x, y, sx, sy});
      }
    }
  }
  // Each copy is the picture's quad moved, then scaled.
  const float hw = static_cast<float>(source.width) / 2.0f;
  const float hh = static_cast<float>(source.height) / 2.0f;
  float min_x = 1e30f, max_x = -1e30f, min_y = 1e30f, max_y = -1e30f;
  for (const Copy& c : copies) {
    // Both corners are tried, so a negative scale still gives the right min and max.
    for (float corner_x : {-hw, hw}) {
      min_x = std::min(min_x, (corner_x + c.x) * c.sx);
      max_x = std::max(max_x, (corner_x + c.x) * c.sx);
    }
    for (float corner_y : {-hh, hh}) {
      min_y = std::min(min_y, (corner_y + c.y) * c.sy);
      max_y = std::max(max_y, (corner_y + c.y) * c.sy);
    }
  }
  // A black pixel on every side, so the baked picture's own border adds nothing either.
  Baked baked;
  // r lets width − 2 pixels span the x range; for example, width 102 over 50 units gives r = 2.
  // Height uses the same r plus two border pixels.
  const float r = static_cast<float>(width - 2) / (max_x - min_x);
  const int height = static_cast<int>(std::ceil((max_y - min_y) * r)) + 2;
  baked.pixels_per_unit = r;
  // Pushing the edges out by 1/r units adds the border pixel.
  const float left = min_x - 1.0f / r;
  const float top = max_y + 1.0f / r;
  baked.centre_x = left + static_cast<float>(width) / (2.0f * r);
  baked.centre_y = top - static_cast<float>(height) / (2.0f * r);
  show_pictures::Picture& out = baked.picture;
  out.width = width;
  out.height = height;
  out.rgb.assign(static_cast<size_t>(width) * height * 3, 0);
  for (int py = 0; py < height; ++py) {
    for (int px = 0; px < width; ++px) {
      const float qx = left + (static_cast<float>(px) + 0.5f) / r;
      const float qy = top - (static_cast<float>(py) + 0.5f) / r;
      float sum[3] = {0.0f, 0.0f, 0.0f};
      for (const Copy& c : copies) {
        // Inverse of the copy's transform: divide out the scale, then subtract the move.
        const float x = qx / c.sx - c.x;
        const float y = qy / c.sy - c.y;
        if (x < -hw || x > hw || y < -hh || y > hh) continue;
        float texel[3];
        sample(source, (x + hw) / (2.0f * hw), (y + hh) / (2.0f * hh), texel);
        for (int k = 0; k < 3; ++k) sum[k] += trail.alpha * trail.fill[k] * texel[k];
      }
      uint8_t* pixel = &out.rgb[(static_cast<size_t>(py) * width + px) * 3];
      for (int k = 0; k < 3; ++k) {
        // Clamps at 1 and rounds to the nearest byte.
        pixel[k] = static_cast<uint8_t>(std::min(1.0f, sum[k]) * 255.0f + 0.5f);
      }
    }
  }
  return baked;
}

}  // namespace trail_picture
