#pragma once

class FileHandleC;
class ShowDocumentC;
struct Media;

namespace zel {
class Node;
}  // namespace zel

// The show's opening 3D scene "sparks", shown for beats 0-8: over a dark backdrop, a glowing
// core bursts every two beats while sparks stream up out of it, two comets with trails circle
// it, a ring of particles spins about it, curves and textured sprites turn around it and a
// field of boxes raised from a picture glows below under a point light.
namespace sparks_scene {

constexpr double kFromBeat = 0;
constexpr double kToBeat = 8;

// The core's colour (unlit vertex colours, drawn over everything else) and where its middle
// lies in the layer, in fractions of the layer's width and height from its upper-left corner;
// a point of the backdrop beside it that nothing of the scene ever covers, and the backdrop's
// colour there (the document's deep picture).
constexpr float kCoreRed = 1.0f, kCoreGreen = 0.8f, kCoreBlue = 0.25f;
constexpr float kCoreInsideX = 0.5f, kCoreInsideY = 0.5f;
constexpr float kBesideX = 0.06f, kBesideY = 0.08f;
constexpr int kBackdropRed = 16, kBackdropGreen = 24, kBackdropBlue = 48;

// Beats at which the tests look: between two bursts, and on a burst.
constexpr double kCalmBeat = 3;
constexpr double kBurstBeat = 6;

// A new root (count zero) holding camera node "Cam" in slot 0; its images name pictures of
// the media.
zel::Node* make(const Media& m);

// The layers that show the scene file over the stretch, bottom first.
void add_layers(ShowDocumentC& doc, const Media& m, FileHandleC* scene);

}  // namespace sparks_scene
