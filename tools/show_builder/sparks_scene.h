#pragma once

class FileHandleC;
class ShowDocumentC;
struct Media;

namespace zel {
class Node;
}  // namespace zel

// The show's 3D scene "sparks", shown for beats 0-8.
namespace sparks_scene {

constexpr double kFromBeat = 0;
constexpr double kToBeat = 8;

// A new root (count zero) holding camera node "Cam" in slot 0; its images name pictures of
// the media.
zel::Node* make(const Media& m);

// The layers that show the scene file over the stretch, bottom first.
void add_layers(ShowDocumentC& doc, const Media& m, FileHandleC* scene);

}  // namespace sparks_scene
