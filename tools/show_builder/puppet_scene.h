#pragma once

class FileHandleC;
class ShowDocumentC;
struct Media;

namespace zel {
class Node;
}  // namespace zel

// The show's 3D scene "puppet", shown for beats 96-104: a lit figure whose skinned body sways
// on three bones, one bar a swing, its head squashed on each beat by a morph, an arm posed by
// inverse kinematics reaching for a ball that circles before it in a pale spot light that
// follows it, and a lantern turning in the upper left whose glow the document keys through
// the player's exposed parameters: bright on each beat, dim on each off-beat.
namespace puppet_scene {

constexpr double kFromBeat = 96;
constexpr double kToBeat = 104;

// The lantern's glow (its only colour, emitted, so light does not change it) on the beat and
// off it, and the middle of the lantern in the layer, in fractions of the layer's width and
// height from its upper-left corner; its turn about the upright never uncovers that point.
constexpr float kGlowOnRed = 1.0f, kGlowOnGreen = 0.85f, kGlowOnBlue = 0.2f;
constexpr float kGlowOffRed = 0.35f, kGlowOffGreen = 0.1f, kGlowOffBlue = 0.55f;
constexpr float kLanternInsideX = 0.15f, kLanternInsideY = 0.208f;
// A point low on the lit body, near the hips where the sway moves it least, and the colour the
// light gives it there (the ambient share alone would be a dark brown).
constexpr float kBodyInsideX = 0.5125f, kBodyInsideY = 0.717f;
constexpr float kBodyLitRed = 0.8f, kBodyLitGreen = 0.35f, kBodyLitBlue = 0.26f;
// The glow holds its beat colour for the first half of each beat, the off-beat one for the
// second half.
constexpr double kGlowOnShare = 0.5;

// A new root (count zero) holding camera node "Cam" in slot 0.
zel::Node* make(const Media& m);

// The layers that show the scene file over the stretch, bottom first; the player's exposed
// glow parameter is keyed on the beats.
void add_layers(ShowDocumentC& doc, const Media& m, FileHandleC* scene);

}  // namespace puppet_scene
