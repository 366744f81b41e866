#pragma once

class FileHandleC;
class ShowDocumentC;
struct Media;

namespace zel {
class Node;
}  // namespace zel

// The show's 3D scene "garden", shown for beats 40-48: the camera flies low over a fogged
// terrain page under the meadow picture toward a sand plaza where a lit cube turns above its
// own shadow, past a hill whose detail grows as the camera nears it and rows of billboard
// trees that pulse on the beat.
namespace garden_scene {

constexpr double kFromBeat = 40;
constexpr double kToBeat = 48;

// Colours are 0-255 as read back; points are fractions of the layer's width and height from
// its upper-left corner, where the named thing lies from beat 45.5 to the stretch's end. The
// camera still drifts nearer then, tilting down, but slowly (the plaza's near edge sinks some 40
// pixels of 600; the near trees move farther): each point lies far enough inside its thing to
// stay on it.
// The sky of the backdrop above the horizon.
constexpr int kSkyRed = 71, kSkyGreen = 42, kSkyBlue = 50;
constexpr float kSkyX = 0.5f, kSkyY = 0.02f;
// The unlit sand plaza (its vertex colour, too near the camera for the fog) and the middle of
// the cube's shadow on it, which the renderer darkens to half.
constexpr float kPlazaRed = 0.9f, kPlazaGreen = 0.8f, kPlazaBlue = 0.55f;
constexpr float kPlazaX = 0.5f, kPlazaY = 0.8f;
constexpr float kShadowX = 0.525f, kShadowY = 0.645f;
// Grass of the meadow picture on the land right of the plaza, too near for the fog. The
// picture varies, so the land is judged by kind: green leads red and blue by these margins,
// and red stays above its floor, olive grass rather than a tree's bright crown.
constexpr int kLandGreenOverRed = 20, kLandGreenOverBlue = 40, kLandLeastRed = 40;
constexpr float kLandX = 0.83f, kLandY = 0.875f;
// The lit top of the cube the switch shows, which its turn about the upright leaves alone.
constexpr int kCubeRed = 239, kCubeGreen = 51, kCubeBlue = 55;
constexpr float kCubeX = 0.5f, kCubeY = 0.503f;
// A point of the cube's side a little above its foot, in front of the plaza's far edge: the
// side in one of its shades of the cube's red, whichever way the cube has turned.
constexpr float kCubeSideX = 0.5f, kCubeSideY = 0.585f;

// A new root (count zero) holding camera node "Cam" in slot 0; its images name pictures of
// the media.
zel::Node* make(const Media& m);

// The layers that show the scene file over the stretch, bottom first.
void add_layers(ShowDocumentC& doc, const Media& m, FileHandleC* scene);

}  // namespace garden_scene
