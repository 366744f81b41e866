#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plugins/scene/scene_tree_model.h"

struct _GdkPixbuf;
struct _GtkTreeIter;
struct _GtkTreeStore;
struct _GtkWidget;

namespace platform {
class GtkOwner;
}  // namespace platform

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
  // Height of the page list along the top; the tree view starts below it.
  static constexpr int32_t PAGE_LIST_HEIGHT = 20;
  // Client size at opening; the window can be resized.
  static constexpr int32_t DEFAULT_WIDTH = 400;
  static constexpr int32_t DEFAULT_HEIGHT = 500;
  static constexpr int32_t ICON_WIDTH = 16;
  static constexpr int32_t ICON_HEIGHT = 15;

  struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
  };

  SceneTreeWindow();
  // Closes the window when it is still open.
  ~SceneTreeWindow();
  SceneTreeWindow(const SceneTreeWindow&) = delete;
  SceneTreeWindow& operator=(const SceneTreeWindow&) = delete;

  // Builds the rows of the scene root under the name and shows the window, titled with the
  // name. False, with nothing shown, when there is no display or GTK belongs to another thread.
  bool Open(zel::Object* scene_root, const char* name);
  bool IsOpen() const { return m_dialog != nullptr; }
  // Waits until the person closes the window (Esc or the close button), then closes it. When
  // SORVANTE_UNATTENDED is set nobody waits: the window is closed once it has been shown.
  void RunModal();
  // Releases the rows, the text tree and the widgets; the scene is not reached afterwards.
  void Close();

  // Shows the page; only page 0 (the tree) exists, other indices are only stored. True.
  bool SelectPage(int32_t index);
  // Opens the row at the path of child indices below the top row ({} is the top row itself),
  // with the rows above it, as clicks on their expanders do; false when there is no such row.
  bool ExpandRow(const std::vector<int32_t>& path);
  // What the row at the path shows; false when there is no such row.
  bool GetRow(const std::vector<int32_t>& path, std::string& text, int32_t& image,
              int32_t& child_count) const;
  // Where the page list and the tree view lie in the client area, and its size; false when
  // closed.
  bool GetLayout(Rect& client, Rect& page_list, Rect& tree_view) const;

  const SceneTreeModel& GetModel() const { return m_model; }
  int32_t GetCurrentPage() const { return m_current_page; }

 private:
  // Places the page list and the tree view in the client area (the overlay's allocation).
  bool PlaceChild(_GtkWidget* overlay, _GtkWidget* child, Rect& rect) const;
  // The rows of the item's children under the row (null: at the top level).
  void AddRows(_GtkTreeIter* parent_row, const SceneTreeModel::Item& item);
  // Lazy expansion: the row's pending node is built and its rows replace the placeholder.
  void ExpandPending(_GtkTreeIter* row);
  bool FindRow(const std::vector<int32_t>& path, _GtkTreeIter* row) const;
  void BuildIcons();

  // The GTK signal handlers, which call back into the window.
  friend struct SceneTreeWindowSignals;

  std::unique_ptr<platform::GtkOwner> m_owner;
  _GtkWidget* m_dialog = nullptr;
  _GtkWidget* m_page_list = nullptr;
  _GtkWidget* m_tree_view = nullptr;  // inside m_tree_scroller, which is what gets placed
  _GtkWidget* m_tree_scroller = nullptr;
  _GtkWidget* m_second_page = nullptr;  // never created: only the tree page exists
  _GtkTreeStore* m_store = nullptr;     // owned by the tree view
  _GdkPixbuf* m_icons[SceneTreeModel::IMAGE_COUNT] = {};
  // Name, text tree, rows and the scene root shown (not owned).
  SceneTreeModel m_model;
  int32_t m_current_page = 0;
  bool m_has_second_page = false;
  bool m_created = false;
  bool m_end_requested = false;
};
