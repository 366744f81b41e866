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
// follows it, and a lantern turning on its cord in the upper left whose glow and swing the
// document keys through the player's exposed parameters: bright on each beat, dim on each
// off-beat, swung out to the left on each bar and to the right on the bar's third beat.
namespace puppet_scene {

constexpr double kFromBeat = 96;
constexpr double kToBeat = 104;

// The lantern's glow (its only colour, emitted, so light does not change it) on the beat and
// off it.
constexpr float kGlowOnRed = 1.0f, kGlowOnGreen = 0.85f, kGlowOnBlue = 0.2f;
constexpr float kGlowOffRed = 0.35f, kGlowOffGreen = 0.1f, kGlowOffBlue = 0.55f;
// The exposed group (the hook's name) and parameter of the lantern's swing, and the swing in
// degrees about the line of sight: minus on each bar (out to the left), plus on the bar's
// third beat (out to the right), eased in between.
constexpr char kSwingGroup[] = "lantern hook";
constexpr char kSwingParam[] = "lantern swing Z";
constexpr float kSwingDegrees = 30.0f;
constexpr double kSwingRightBeat = 2;
// The middle of the lantern swung out to the left and to the right, in fractions of the
// layer's width and height from its upper-left corner: each lies far enough out that the
// lantern swung the other way leaves it to the backdrop, and its turn about the cord never
// uncovers it.
constexpr float kLanternLeftX = 0.1f, kLanternLeftY = 0.183f;
constexpr float kLanternRightX = 0.28f, kLanternRightY = 0.183f;
// A point low on the lit body, near the hips where the sway moves it least, and the colour the
// light gives it there (the ambient share alone would be a dark brown).
constexpr float kBodyInsideX = 0.5075f, kBodyInsideY = 0.717f;
constexpr float kBodyLitRed = 0.72f, kBodyLitGreen = 0.31f, kBodyLitBlue = 0.23f;
// The glow holds its beat colour for the first half of each beat, the off-beat one for the
// second half.
constexpr double kGlowOnShare = 0.5;

// A new root (count zero) holding camera node "Cam" in slot 0.
zel::Node* make(const Media& m);

// The layers that show the scene file over the stretch, bottom first; the player's exposed
// glow parameter is keyed on the beats.
void add_layers(ShowDocumentC& doc, const Media& m, FileHandleC* scene);

}  // namespace puppet_scene
