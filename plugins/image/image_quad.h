#pragma once

#include "runtime/matrix2x3.h"
#include "runtime/vector2.h"

class ImageImportableC;
class ImageMapImportableC;
class ParamC;
class ParamListGroupC;

// Pieces the two image effects share: the layout transform of the "Transform" group, the
// crossing test on a drawn quad and the texture coordinates of an image map.

// The transform parameters of both effects, by id.
inline constexpr int TRANSFORM_POSITION = 0;
inline constexpr int TRANSFORM_PIVOT = 1;
inline constexpr int TRANSFORM_ROTATION = 2;
inline constexpr int TRANSFORM_SCALE = 3;

// Degrees to radians as the effects have always converted them.
inline constexpr float DEGREES_TO_RADIANS = 0.017453292f;

// Adds "Position", "Pivot", "Rotation" and "Scale" to the group.
void add_transform_parameters(ParamListGroupC* group);

// The group's parameter that a default kind names: 1 "Position", 2 "Rotation", 3 "Scale",
// 4 "Pivot"; null for any other kind.
ParamC* find_transform_default(ParamListGroupC* group, int kind);

// Pivot, then rotation, then scale, then position, all read from the group at time.
Matrix2x3C read_layout_transform(ParamListGroupC* group, int time);

// Even-odd crossing test of the point against the quad's four corners.
bool quad_contains(const Vector2C corners[4], const Vector2C& point);

// Texture coordinates of the image map's rectangle `selection` on the image: each corner's
// pixel position over the image's size.
void image_map_coords(ImageMapImportableC* maps, int selection, ImageImportableC* image,
                      Vector2C coords[4]);
