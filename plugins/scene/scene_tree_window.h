#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gtk/tree_window.h"
#include "plugins/scene/scene_tree_model.h"

namespace zel {
class Object;
}  // namespace zel

// The scene importer's property window: the scene graph as a tree under its file name, a
// debugging view that changes nothing in the scene. A page list runs along the top (one page,
// "Scene Graph Tree"); the tree view sits below it. Collapsed objects are built when their row
// is opened. The window holds GTK, on the calling thread, for as long as it is open, and reads
// the scene until it is closed: close it before the scene goes.
class SceneTreeWindow {
 public:
  static constexpr int32_t PAGE_LIST_HEIGHT = platform::TreeWindow::kPageListHeight;
  static constexpr int32_t DEFAULT_WIDTH = platform::TreeWindow::kDefaultWidth;
  static constexpr int32_t DEFAULT_HEIGHT = platform::TreeWindow::kDefaultHeight;

  using Rect = platform::TreeWindow::Rect;

  SceneTreeWindow();
  // Closes the window when it is still open.
  ~SceneTreeWindow();
  SceneTreeWindow(const SceneTreeWindow&) = delete;
  SceneTreeWindow& operator=(const SceneTreeWindow&) = delete;

  // Builds the rows of the scene root under the name and shows the window, titled with the
  // name. False, with nothing shown, when there is no display or GTK belongs to another thread.
  bool Open(zel::Object* scene_root, const char* name);
  bool IsOpen() const { return m_window.is_open(); }
  // Waits until the person closes the window (Esc or the close button), then closes it. When
  // SORVANTE_UNATTENDED is set nobody waits: the window is closed once it has been shown.
  void RunModal();
  // Releases the rows, the text tree and the widgets; the scene is not reached afterwards.
  void Close();

  // Shows the page; only page 0 (the tree) exists, other indices are only stored. True.
  bool SelectPage(int32_t index) { return m_window.select_page(index); }
  // Opens the row at the path of child indices below the top row ({} is the top row itself),
  // with the rows above it, as clicks on their expanders do; false when there is no such row.
  bool ExpandRow(const std::vector<int32_t>& path) { return m_window.expand_row(path); }
  // What the row at the path shows; false when there is no such row.
  bool GetRow(const std::vector<int32_t>& path, std::string& text, int32_t& image,
              int32_t& child_count) const {
    return m_window.get_row(path, text, image, child_count);
  }
  // Where the page list and the tree view lie in the client area, and its size; false when
  // closed.
  bool GetLayout(Rect& client, Rect& page_list, Rect& tree_view) const {
    return m_window.get_layout(client, page_list, tree_view);
  }

  const SceneTreeModel& GetModel() const { return m_model; }
  int32_t GetCurrentPage() const { return m_window.current_page(); }

 private:
  // The rows of the item's children under the row.
  void AddRows(int32_t row, const SceneTreeModel::Item& item);
  // Lazy expansion: the row's pending node is built and its rows replace the placeholder.
  static void RowOpening(void* window, int32_t row);

  // Name, text tree, rows and the scene root shown (not owned).
  SceneTreeModel m_model;
  // The item each window row shows, by row id. Ids of removed rows keep stale entries, which
  // are never read: the window reports live rows only.
  std::vector<SceneTreeModel::Item*> m_row_items;
  platform::TreeWindow m_window;
};
