#pragma once

namespace zel {
class Node;
}  // namespace zel

// The 3D scene of the show: a fixed camera before a slowly swaying orange Bezier sail, a
// turning panel showing a picture, a lit tumbling cube with spikes at its corners and a lit
// metaball blob turning beside it, all moved by keyframe controllers that cycle every few
// seconds of scene time.
namespace machine_scene {

// The sail's colour (unlit vertex colours) and where it lies in the layer, in fractions of
// the layer's width and height from its upper-left corner: a point well inside it, and a
// point of the backdrop beside it that nothing of the scene ever covers.
constexpr float kSailRed = 1.0f, kSailGreen = 0.55f, kSailBlue = 0.1f;
constexpr float kSailInsideX = 0.225f, kSailInsideY = 0.68f;
constexpr float kBesideX = 0.225f, kBesideY = 0.22f;

// The middle of the unlit panel that shows a picture of the document, which the panel's turn
// about the line of sight never uncovers.
constexpr float kPanelInsideX = 0.483f, kPanelInsideY = 0.676f;

// A new root (count zero) holding camera node "Cam" in slot 0; the panel shows the document's
// picture file of that name.
zel::Node* make(const char* panel_picture);

}  // namespace machine_scene
