// Every call of the product's code that draws or fills pixels is in the table of draw paths
// below, with how it is weighed: a draw added anywhere, or a file that stops weighing through
// the frame's weigher, fails here until it is weighed and listed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace {

// The OpenGL calls that send primitives or fill, clear, copy or blit pixels.
const std::regex kDrawCall(
    R"(\b(glBegin|glDrawArrays|glDrawElements|glDrawRangeElements|glMultiDrawArrays|)"
    R"(glMultiDrawElements|glClear|glDrawPixels|glCopyPixels|glCallList|glCallLists|glBitmap|)"
    R"(glRect[dfis]v?|glCopyTexImage2D|glCopyTexSubImage2D|glBlitFramebuffer)\s*\()");

struct PathT {
  int calls;
  // The file whose FillRunC weighs them, when it is not the file itself.
  const char* weighed_by;
};

// Each file that draws, its draw calls, and where they are weighed.
const std::map<std::string, PathT>& draw_paths() {
  static const std::map<std::string, PathT> paths = {
      {"engine/effects/effect_billboard_with_trail.cpp", {1, nullptr}},  // trail segments
      {"engine/effects/effect_metaballs.cpp", {2, nullptr}},  // surface triangles, grid points
      {"engine/effects/effect_model.cpp", {1, nullptr}},      // counted mesh triangles
      {"engine/effects/effect_stream.cpp", {1, nullptr}},     // flares
      {"engine/effects/effect_tex_displacement.cpp", {1, nullptr}},  // boxes
      {"engine/effects/fading_strips.cpp", {1, nullptr}},     // curve strips
      {"engine/effects/interleaved_quads.cpp", {1, nullptr}},  // billboards, spikes
      // The blur module links a runtime of its own: it weighs through the player's device.
      {"plugins/blur/screen_blur.cpp", {1, "runtime/frame_budget_interface.cpp"}},
      {"plugins/image/extended_image_effect.cpp", {2, nullptr}},  // borders, samples
      {"plugins/image/render_param_group.cpp", {1, nullptr}},     // the group's clear
      {"plugins/image/simple_image_effect.cpp", {1, nullptr}},    // the quad
      {"plugins/scene/opengl_renderer.cpp", {6, nullptr}},        // clears, pixels
      {"runtime/opengl_device.cpp", {1, nullptr}},                // the device's clear
      {"runtime/opengl_gui_draw_interface.cpp", {8, nullptr}},    // shapes, text
      // The copy of a nested scene's buffer, weighed with its pass.
      {"runtime/opengl_buffer.cpp", {1, "runtime/scene_to_image_import.cpp"}},
      // Glyph bitmaps compiled into display lists, weighed where the text is drawn.
      {"platform/x11/x11_font.cpp", {1, "runtime/opengl_gui_draw_interface.cpp"}},
  };
  return paths;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DrawPathsTest, EveryDrawOfTheProductIsListedAndWeighed) {
  const std::filesystem::path root(SORVANTE_SOURCE_ROOT);
  std::map<std::string, int> found;
  for (const char* folder : {"engine", "plugins", "runtime", "platform"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
      std::istringstream text(read_file(entry.path()));
      int calls = 0;
      for (std::string line; std::getline(text, line);) {
        if (line.find("gl") == std::string::npos) continue;
        calls += static_cast<int>(std::distance(
            std::sregex_iterator(line.begin(), line.end(), kDrawCall), std::sregex_iterator()));
      }
      if (calls > 0) {
        found[entry.path().lexically_relative(root).generic_string()] = calls;
      }
    }
  }
  for (const auto& [file, calls] : found) {
    SCOPED_TRACE(file);
    const auto path = draw_paths().find(file);
    ASSERT_NE(path, draw_paths().end()) << "a draw path that is not in the table";
    EXPECT_EQ(calls, path->second.calls) << "draw calls added or gone: weigh them and list them";
    const char* weighed_by = path->second.weighed_by != nullptr ? path->second.weighed_by : "";
    const std::string weighing = read_file(root / (*weighed_by != '\0' ? weighed_by : file));
    EXPECT_NE(weighing.find("FillRunC"), std::string::npos) << "weighed through no FillRunC";
  }
  for (const auto& [file, path] : draw_paths()) {
    EXPECT_EQ(found.count(file), 1u) << file << " is listed but draws nothing";
  }
}

}  // namespace
