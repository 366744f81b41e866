/*
 * Connects the toolkit-free SceneTreeModel to platform::TreeWindow. Open shows a window with one
 * tree page, builds the model and mirrors its items as rows, while m_row_items records which item
 * each row id shows. When a collapsed row is opened, the window calls RowOpening with this object
 * as user data; the model builds that item once and its rows replace the placeholder. Close shuts
 * the window, empties the row table and releases the model, in that order.
 */
#include "plugins/scene/scene_tree_window.h"

namespace {

constexpr const char* PAGE_TREE_TEXT = "Scene Graph Tree";

// The image list, in its order (0xRRGGBB).
constexpr uint32_t IMAGE_COLOURS[SceneTreeModel::IMAGE_COUNT] = {
    0x5078b4,  // the file
    0x3ca03c,  // an engine object
    0xa0a03c, 0x3ca0a0, 0xa03ca0,
    0xe08c28,  // a base-class section
    0x808080,
    0xe0c03c,  // a group
    0x3c3ca0,
    0xb4b4b4,  // a text line
};

}  // namespace

SceneTreeWindow::SceneTreeWindow() = default;

SceneTreeWindow::~SceneTreeWindow() { Close(); }

bool SceneTreeWindow::Open(zel::Object* scene_root, const char* name) {
  // Closing first means a second Open starts from no rows and a released model.
  Close();
  platform::TreeWindow::Request request;
  request.title = name != nullptr ? name : "";
  request.page_text = PAGE_TREE_TEXT;
  request.top_image = SceneTreeModel::IMAGE_FILE;
  request.image_colours = IMAGE_COLOURS;
  request.image_count = SceneTreeModel::IMAGE_COUNT;
  request.on_row_opening = &SceneTreeWindow::RowOpening;
  request.user = this;
  request.top_text = request.title;
  // When the window cannot open, the model is not built and the row table is left empty.
  if (!m_window.open(request)) return false;

  m_model.Build(scene_root, name);
  m_row_items.assign(1, m_model.GetTop());
  AddRows(platform::TreeWindow::kTopRow, *m_model.GetTop());
  return true;
}

void SceneTreeWindow::AddRows(int32_t row, const SceneTreeModel::Item& item) {
  for (const auto& child : item.children) {
    const int32_t child_row =
        m_window.add_row(row, child->text.c_str(), child->image, child->pending != nullptr);
    // A negative id means the window added no row, so that child's whole subtree is skipped.
    if (child_row < 0) continue;
    if (static_cast<size_t>(child_row) >= m_row_items.size()) {
      // Ids may skip ahead; the gap is filled with null, which RowOpening ignores.
      m_row_items.resize(static_cast<size_t>(child_row) + 1, nullptr);
    }
    m_row_items[static_cast<size_t>(child_row)] = child.get();
    AddRows(child_row, *child);
  }
}

void SceneTreeWindow::RowOpening(void* window, int32_t row) {
  auto* self = static_cast<SceneTreeWindow*>(window);
  if (row < 0 || static_cast<size_t>(row) >= self->m_row_items.size()) return;
  SceneTreeModel::Item* item = self->m_row_items[static_cast<size_t>(row)];
  // Expand refuses an item already built, so opening the same row again changes nothing.
  if (item == nullptr || !self->m_model.Expand(item)) return;
  // The placeholder goes; the item's new content takes its place.
  self->m_window.remove_children(row);
  self->AddRows(row, *item);
}

void SceneTreeWindow::RunModal() {
  if (!IsOpen()) return;
  m_window.run_modal();
  Close();
}

void SceneTreeWindow::Close() {
  m_window.close();
  m_row_items.clear();
  m_model.Release();
}
