#pragma once

#include "tools/show_builder/picture_writer.h"

// A trail of copies of a picture, as the Extended Image effect's blur group draws it with
// additive blending, baked into one picture: every copy moved, then scaled, by its frame's
// values, tinted by the fill colour at the copies' mean alpha, the sum clamped as the frame
// buffer clamps it. Drawn once additively in place of the copies it shows what they show
// wherever they saturate and their mean elsewhere, for a tenth or less of their fill.
namespace trail_picture {

// One of the blur group's sub-groups: frames, start, end and step type ("LINEAR" 1,
// "QUADRATIC" 2, "KUBIC" 3, "EXPONENTIAL" 4). One frame stands for a sub-group that is off.
struct Axis {
  int frames = 1;
  float start = 0.0f;
  float end = 0.0f;
  int step_type = 1;
};

struct Trail {
  Axis move_x;
  Axis move_y;
  Axis scale_x{1, 1.0f, 1.0f, 1};
  Axis scale_y{1, 1.0f, 1.0f, 1};
  float fill[3] = {1.0f, 1.0f, 1.0f};
  float alpha = 1.0f;  // every copy's alpha: the mean of the random alpha steps
};

// The baked trail: its picture, how many of its pixels make one unit of the source
// picture's, and where its centre lies in those units (the source picture centred on 0).
struct Baked {
  show_pictures::Picture picture;
  float pixels_per_unit = 1.0f;
  float centre_x = 0.0f;
  float centre_y = 0.0f;
};

// Bakes the trail of the source picture (drawn as a texture with linear filtering and a
// black border, as the image effects draw it) into a picture `width` pixels wide, at the
// resolution that fits the whole trail across it.
Baked bake(const show_pictures::Picture& source, const Trail& trail, int width);

}  // namespace trail_picture
