#pragma once

namespace zel {
class Node;
}  // namespace zel

// The 3D scene of the show: a fixed camera before a lit orange Bezier sail swaying about its
// upright axis, a turning panel showing one of the show's pictures, a lit tumbling cube with
// spikes at its corners and a lit metaball blob turning beside it, all moved by keyframe
// controllers that cycle every few seconds of scene time.
namespace machine_scene {

// The sail's diffuse colour, lit by the scene's light, and where it lies in the layer, in
// fractions of the layer's width and height from its upper-left corner: a point well inside
// it, and a point of the backdrop beside it that nothing of the scene ever covers.
constexpr float kSailRed = 0.9f, kSailGreen = 0.45f, kSailBlue = 0.08f;
constexpr float kSailInsideX = 0.225f, kSailInsideY = 0.68f;
constexpr float kBesideX = 0.225f, kBesideY = 0.22f;
// The sail turns from kSailSwayDegrees one way at scene time 0 to as far the other way at half
// the period and back, every kSailSwaySeconds.
constexpr float kSailSwayDegrees = 20.0f;
constexpr float kSailSwaySeconds = 4.0f;

// The middle of the unlit panel that shows a picture of the document as it is, which the
// panel's turn about the line of sight never uncovers.
constexpr float kPanelInsideX = 0.483f, kPanelInsideY = 0.676f;

// A new root (count zero) holding camera node "Cam" in slot 0; the panel shows the document's
// picture file of that name.
zel::Node* make(const char* panel_picture);

}  // namespace machine_scene
