#pragma once

class FileHandleC;
class ShowDocumentC;
struct Media;

namespace zel {
class Node;
}  // namespace zel

// The show's opening 3D scene "sparks", shown for beats 0-8: over a dark backdrop, a glowing
// core bursts every two beats while sparks stream up out of it, two comets with trails circle
// it, a ring of particles spins about it, curves and textured sprites turn around it, all
// glowing additively, and a field of boxes raised from a picture lies below under a warm
// point light.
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

// The document keys two of the effects through the parameters the bind pass exposes: the
// white line's blend position (group kMorphGroup, parameter kMorphParameter) steps by
// kMorphStep within kMorphShare of every beat, from beat x kMorphStep, and holds; the
// beacon's billboard (group kBeaconGroup) is kBeaconLarge wide and high from every even beat
// for kBeaconShare of a beat and kBeaconSmall otherwise.
constexpr char kMorphGroup[] = "morph line";
constexpr char kMorphParameter[] = "blend";
constexpr int kMorphPositionKey = 10254;
constexpr float kMorphStep = 1.0f;
constexpr double kMorphShare = 0.25;
constexpr char kBeaconGroup[] = "beacon";
constexpr char kBeaconWidth[] = "width";
constexpr char kBeaconHeight[] = "height";
constexpr int kBillboardSizeXKey = 10240;
constexpr int kBillboardSizeYKey = 10241;
constexpr float kBeaconSmall = 0.15f;
constexpr float kBeaconLarge = 0.9f;
constexpr double kBeaconShare = 0.6;
// Where the beacon stands in the scene, and a point of the layer (fractions as above) inside
// it while it is large and outside it while small; its colour while large (the document's
// calm green picture, drawn as it is).
constexpr float kBeaconX = 2.0f, kBeaconY = 1.8f, kBeaconZ = 1.0f;
constexpr float kBeaconPointX = 0.72f, kBeaconPointY = 0.24f;
constexpr int kBeaconRed = 40, kBeaconGreen = 180, kBeaconBlue = 60;

// Beats at which the tests look: between two bursts, and on a burst.
constexpr double kCalmBeat = 3;
constexpr double kBurstBeat = 6;

// A new root (count zero) holding camera node "Cam" in slot 0; its images name pictures of
// the media.
zel::Node* make(const Media& m);

// The layers that show the scene file over the stretch, bottom first.
void add_layers(ShowDocumentC& doc, const Media& m, FileHandleC* scene);

}  // namespace sparks_scene
