#pragma once

namespace zel {
class Node;
}  // namespace zel

// The 3D scene of the show: a fixed camera before a slowly swaying orange Bezier sail, a lit
// tumbling cube and a lit metaball blob turning beside it, all moved by keyframe controllers
// that cycle every few seconds of scene time.
namespace machine_scene {

// The sail's colour (unlit vertex colours) and where it lies in the layer, in fractions of
// the layer's width and height from its upper-left corner: a point well inside it, and a
// point of the backdrop beside it that nothing of the scene ever covers.
constexpr float kSailRed = 1.0f, kSailGreen = 0.55f, kSailBlue = 0.1f;
constexpr float kSailInsideX = 0.225f, kSailInsideY = 0.68f;
constexpr float kBesideX = 0.225f, kBesideY = 0.22f;

// A new root (count zero) holding camera node "Cam" in slot 0.
zel::Node* make();

}  // namespace machine_scene
