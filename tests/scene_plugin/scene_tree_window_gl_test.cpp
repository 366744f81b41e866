// The scene-graph tree window on a real display: opened, a row opened, closed; and the
// importer's property command that shows it.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/scene/node.h"
#include "platform/gtk/gtk_owner.h"
#include "platform/x11/x11_display.h"
#include "plugins/scene/scene_tree_window.h"
#include "plugins/scene/ulk_scene_importer.h"
#include "runtime/device_context.h"
#include "runtime/opengl_device.h"
#include "runtime/time_context.h"
#include "tests/platform/display_required.h"
#include "tests/scene_plugin/ulk_scene_fixture.h"

namespace {

using Rect = SceneTreeWindow::Rect;

// Root "root" holding node "group" in slot 0, which holds node "leaf".
zel::Node* small_scene() {
  auto* root = new zel::Node(1, 1);
  root->SetName("root");
  auto* group = new zel::Node(1, 1);
  group->SetName("group");
  auto* leaf = new zel::Node(1, 1);
  leaf->SetName("leaf");
  group->SetChild(0, leaf);
  // The group gets its leaf before it goes into the root, giving root → group → leaf; the caller
  // takes the returned root into a Pointer, as root_ does below.
  root->SetChild(0, group);
  return root;
}

// Both numbers start at -1, so a row that GetRow did not fill still compares as unset.
struct Row {
  std::string text;
  int32_t image = -1;
  int32_t children = -1;
};

Row row_at(const SceneTreeWindow& window, const std::vector<int32_t>& path) {
  Row row;
  if (!window.GetRow(path, row.text, row.image, row.children)) row.text = "<none>";
  return row;
}

// Depth first, this is true as soon as any item in the subtree still has a pending node, meaning a
// row whose children are not built yet.
bool has_pending(const SceneTreeModel::Item& item) {
  if (item.pending != nullptr) return true;
  for (const auto& child : item.children) {
    if (has_pending(*child)) return true;
  }
  return false;
}

class SceneTreeWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipped before the window is opened, so no test here runs without an X server.
    if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
    // These tests wait for the window themselves.
    unsetenv("SORVANTE_UNATTENDED");
    // Each test starts with the window open on root_ and the top row named "scene.ulk".
    ASSERT_TRUE(window_.Open(root_.Get(), "scene.ulk"));
  }
  // Pumps GTK until the window has its size, or a deadline far beyond a busy machine's.
  bool wait_for_layout(Rect& client, Rect& list, Rect& tree) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      platform::GtkOwner::pump(false);
      // A width of 1 or less is taken as not laid out yet, and both the client area and the tree
      // must pass.
      if (window_.GetLayout(client, list, tree) && client.width > 1 && tree.width > 1) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // root_ is declared before window_, so it is built before SetUp opens the window on it and
  // destroyed after the window member.
  zel::Pointer<zel::Node> root_ = small_scene();
  SceneTreeWindow window_;
};

TEST_F(SceneTreeWindowTest, OpensWithTheFileRowAboveTheRootAndThePageListOnTop) {
  ASSERT_TRUE(window_.IsOpen());
  const Row top = row_at(window_, {});
  EXPECT_EQ(top.text, "scene.ulk");
  EXPECT_EQ(top.image, SceneTreeModel::IMAGE_FILE);
  // The file row holds only one child, the root's row.
  EXPECT_EQ(top.children, 1);
  const Row root = row_at(window_, {0});
  EXPECT_EQ(root.text, "Node <root>");
  EXPECT_EQ(root.image, SceneTreeModel::IMAGE_OBJECT);
  EXPECT_EQ(root.children, 5);  // base class, three lines, the group
  EXPECT_EQ(row_at(window_, {0, 0}).image, SceneTreeModel::IMAGE_BASE_CLASS);
  EXPECT_EQ(row_at(window_, {0, 1}).image, SceneTreeModel::IMAGE_LINE);
  // The root row has five children, so index 9 finds no row.
  EXPECT_EQ(row_at(window_, {0, 9}).text, "<none>");

  Rect client, list, tree;
  ASSERT_TRUE(wait_for_layout(client, list, tree));
  EXPECT_EQ(client.width, SceneTreeWindow::DEFAULT_WIDTH);
  EXPECT_EQ(client.height, SceneTreeWindow::DEFAULT_HEIGHT);
  EXPECT_EQ(list.x, 0);
  EXPECT_EQ(list.y, 0);
  EXPECT_EQ(list.width, client.width);
  EXPECT_EQ(list.height, SceneTreeWindow::PAGE_LIST_HEIGHT);
  EXPECT_EQ(tree.x, 0);
  EXPECT_EQ(tree.y, SceneTreeWindow::PAGE_LIST_HEIGHT);
  // The tree area is expected to start below the page list and to be one pixel wider and taller
  // than the client area.
  EXPECT_EQ(tree.width, client.width + 1);
  EXPECT_EQ(tree.height, client.height + 1);

  EXPECT_TRUE(window_.SelectPage(1));
  EXPECT_EQ(window_.GetCurrentPage(), 1);
  EXPECT_TRUE(window_.SelectPage(0));
  EXPECT_EQ(window_.GetCurrentPage(), 0);
}

TEST_F(SceneTreeWindowTest, OpeningARowReplacesItsPlaceholderOnce) {
  // Slot 4 of the root row comes after the base class and the three lines.
  const std::vector<int32_t> group{0, 4};
  const Row before = row_at(window_, group);
  EXPECT_EQ(before.text.rfind("Node <group> [", 0), 0u) << before.text;
  // Unopened, the group holds one child, the placeholder row checked next.
  EXPECT_EQ(before.children, 1);
  EXPECT_EQ(row_at(window_, {0, 4, 0}).text, SceneTreeModel::PLACEHOLDER_TEXT);

  ASSERT_TRUE(window_.ExpandRow({0}));
  ASSERT_TRUE(window_.ExpandRow(group));
  // Opening the group replaces the placeholder with its base class, three lines and the leaf.
  EXPECT_EQ(row_at(window_, group).children, 5);
  EXPECT_EQ(row_at(window_, {0, 4, 0}).text.rfind("Spatial <group> [", 0), 0u);
  EXPECT_EQ(row_at(window_, {0, 4, 1}).text, "quantity = 1");
  EXPECT_EQ(row_at(window_, {0, 4, 4}).text.rfind("Node <leaf> [", 0), 0u);

  // Closed and opened again: nothing more is built.
  ASSERT_TRUE(window_.ExpandRow({0, 4, 4}));
  ASSERT_TRUE(window_.ExpandRow(group));
  EXPECT_EQ(row_at(window_, group).children, 5);
  // The root row has no child at index 7, so there is nothing to open.
  EXPECT_FALSE(window_.ExpandRow({0, 7}));
}

TEST_F(SceneTreeWindowTest, ClosingWithRowsPendingLetsTheSceneGo) {
  // Right after opening, the group and leaf rows still wait to be built.
  ASSERT_TRUE(has_pending(*window_.GetModel().GetTop()));
  window_.Close();
  EXPECT_FALSE(window_.IsOpen());
  EXPECT_FALSE(has_pending(*window_.GetModel().GetTop()));
  EXPECT_EQ(window_.GetModel().GetSceneRoot(), nullptr);
  // With the window closed and the test's reference dropped, nothing holds the scene, so opening a
  // row must fail instead of reaching freed nodes.
  root_ = nullptr;
  EXPECT_FALSE(window_.ExpandRow({0, 4}));
  // A window can be opened again once closed.
  zel::Pointer<zel::Node> other = small_scene();
  ASSERT_TRUE(window_.Open(other.Get(), "other.ulk"));
  EXPECT_EQ(row_at(window_, {}).text, "other.ulk");
  window_.Close();
}

// The importer holding the small scene, loaded from a document as the player loads it.
class PropertyCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
    const int32_t timing[4] = {25, 0, 0, 10};
    zel::Pointer<zel::Node> scene = small_scene();
    // The scene is stored as a body, wrapped in importer chunks named "scene.ulk" with the timing
    // values as given, and loaded into importer_; a load result of 0 is required.
    const ulk_fixture::Bytes body = ulk_fixture::scene_body(scene.Get());
    ulk_fixture::ChunkBuilder b;
    ulk_fixture::importer_chunks(b, "scene.ulk", timing, static_cast<int32_t>(body.size()), body);
    ASSERT_EQ(ulk_fixture::load_object(b.object_document(), importer_), 0);
    ASSERT_TRUE(importer_.GetRoot());
    // Only with_device_ gets the OpenGL device; without_device_ stays empty for the failing case.
    with_device_.add_device(new OpenGLDeviceC());
  }

  UlkSceneImporter importer_;
  DeviceContextC without_device_;
  DeviceContextC with_device_;
};

TEST_F(PropertyCommand, NeedsASceneAndTheOpenGLDevice) {
  // Unattended, so the call below cannot wait for a person.
  setenv("SORVANTE_UNATTENDED", "window", 1);
  EXPECT_TRUE(importer_.has_properties());
  EXPECT_FALSE(importer_.edit_properties(nullptr, nullptr, nullptr));
  EXPECT_FALSE(importer_.edit_properties(&without_device_, nullptr, nullptr));
  // Unattended, the window is shown and closed at once.
  EXPECT_TRUE(importer_.edit_properties(&with_device_, nullptr, nullptr));
  // A fresh importer has loaded no scene, so it has nothing to show even with the device.
  UlkSceneImporter empty;
  EXPECT_FALSE(empty.edit_properties(&with_device_, nullptr, nullptr));
}

// What xdotool prints, run with its arguments.
std::string run_xdotool(const std::vector<std::string>& args) {
  int out[2];
  // The pipe carries the child's standard output to the parent. If the pipe fails, the result is
  // empty text.
  if (::pipe(out) != 0) return std::string();
  const pid_t pid = ::fork();
  // The child points its output at the pipe and runs xdotool. If exec fails, _exit(127) ends the
  // child so it never runs test code.
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    std::vector<char*> argv{const_cast<char*>("xdotool")};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv("/usr/bin/xdotool", argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  // The parent closed its write end first, so read reaches end of file once the child exits.
  std::string text;
  char buffer[256];
  ssize_t count;
  while ((count = ::read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, count);
  ::close(out[0]);
  int status = 0;
  // The child is reaped only if fork succeeded. A failed fork or exec still yields whatever text
  // was read, possibly none.
  if (pid > 0) ::waitpid(pid, &status, 0);
  return text;
}

TEST_F(PropertyCommand, WaitsForThePersonToCloseTheWindowWithEsc) {
  unsetenv("SORVANTE_UNATTENDED");
  // A person's Esc, from outside, whenever the window is there, until it has gone.
  std::atomic<bool> closed{false};
  // Every 100 ms for up to 30 s, this looks for a visible window titled exactly "scene.ulk" and
  // sends it Esc, stopping once closed is set.
  std::thread person([&closed] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!closed && std::chrono::steady_clock::now() < deadline) {
      std::string id = run_xdotool({"search", "--onlyvisible", "--name", "^scene\\.ulk$"});
      const size_t end = id.find('\n');
      // No output, or an empty first line, means the window is not there yet. Otherwise the first
      // line is taken as the window id.
      if (end != std::string::npos && end > 0) {
        id.resize(end);
        // Focus, then a key through the server, as a keyboard gives it.
        run_xdotool({"windowfocus", id});
        run_xdotool({"key", "Escape"});
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  // edit_properties returns only after the window is closed. Then closed stops the thread, and
  // join waits for it before the check.
  const bool shown = importer_.edit_properties(&with_device_, nullptr, nullptr);
  closed = true;
  person.join();
  EXPECT_TRUE(shown);
}

}  // namespace
