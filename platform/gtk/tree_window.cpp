/*
 * Builds and drives a modal tree window on the calling thread's GTK. open takes GTK and builds a
 * window whose overlay places the page list and a scrolled tree view through place_child. It then
 * inserts the top row and connects the signals that TreeWindowSignals forwards into the window.
 * Each row stores its own id in a hidden column, and Rows maps ids back to tree store iterators;
 * ids are slot indices that are not reused until close clears everything. Expanding a pending row
 * calls the caller's callback once before it opens, and run_modal pumps until Esc or the close
 * button, then close tears everything down.
 */
#include "platform/gtk/tree_window.h"

#include <gtk/gtk.h>

#include <cstdlib>

#include "platform/gtk/gtk_owner.h"

namespace platform {

namespace {

// Matches the #tree_window selectors in kWindowCss.
constexpr const char* kWindowName = "tree_window";

// kColumnImage keeps the image index as the caller gave it, apart from the icon, which falls back
// to image 0's for indices outside the list.
enum Column : int {
  kColumnIcon = 0,
  kColumnText = 1,
  kColumnRow = 2,  // the row's id
  kColumnImage = 3,
  kColumnCount = 4,
};

// White behind the tree and the window; a page list no higher than its strip.
constexpr const char* kWindowCss =
    "#tree_window { background-color: #ffffff; }\n"
    "#tree_window treeview.view { background-color: #ffffff; }\n"
    "#tree_window combobox button { min-height: 0; padding-top: 0; padding-bottom: 0; }\n";

// Installed once per process for the default screen; the static flag is set only on success, so a
// call made without a screen is tried again on the next open.
void install_window_css() {
  static bool installed = false;
  if (installed) return;
  GdkScreen* screen = gdk_screen_get_default();
  if (screen == nullptr) return;
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, kWindowCss, -1, nullptr);
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The screen keeps its own reference to the provider.
  g_object_unref(provider);
  installed = true;
}

}  // namespace

// The rows by id; a tree store's iterators stay valid until their row is removed.
struct TreeWindow::Rows {
  // A row's id is its slot's index; live turns false when the row is removed, and pending is
  // cleared once the opening callback has run.
  struct Slot {
    GtkTreeIter iter;
    bool live = false;
    bool pending = false;
  };
  std::vector<Slot> slots;

  // Ids outside the vector and removed rows both answer null, for example kNoRow (-1) or an id
  // from before remove_children.
  Slot* find(int32_t row) {
    if (row < 0 || static_cast<size_t>(row) >= slots.size()) return nullptr;
    Slot& slot = slots[static_cast<size_t>(row)];
    return slot.live ? &slot : nullptr;
  }
};

// GTK calls these with its own signatures; they hand the signal to the window.
struct TreeWindowSignals {
  static gboolean ChildPosition(GtkOverlay* overlay, GtkWidget* child, GdkRectangle* allocation,
                                gpointer data) {
    TreeWindow::Rect rect;
    if (!static_cast<TreeWindow*>(data)->place_child(GTK_WIDGET(overlay), child, rect)) {
      return FALSE;
    }
    // GTK wants the sizes asked for before it hands any out.
    GtkRequisition minimum;
    gtk_widget_get_preferred_size(child, &minimum, nullptr);
    allocation->x = rect.x;
    allocation->y = rect.y;
    allocation->width = rect.width;
    allocation->height = rect.height;
    return TRUE;
  }

  static gboolean TestExpandRow(GtkTreeView*, GtkTreeIter* iter, GtkTreePath*, gpointer data) {
    auto* window = static_cast<TreeWindow*>(data);
    gint row = TreeWindow::kNoRow;
    gtk_tree_model_get(GTK_TREE_MODEL(window->store_), iter, kColumnRow, &row, -1);
    // Runs before GTK opens the row, so rows the callback adds are shown by this very opening.
    window->row_opening(row);
    return FALSE;  // the row opens
  }

  static void PageChanged(GtkComboBox* list, gpointer data) {
    static_cast<TreeWindow*>(data)->select_page(gtk_combo_box_get_active(list));
  }

  static gboolean Delete(GtkWidget*, GdkEvent*, gpointer data) {
    // Only flags the end; run_modal's loop sees the flag and calls close.
    static_cast<TreeWindow*>(data)->end_requested_ = true;
    return TRUE;  // close destroys the window
  }

  // Esc cancels the dialog.
  static gboolean Key(GtkWidget*, GdkEventKey* event, gpointer data) {
    if (event->keyval != GDK_KEY_Escape) return FALSE;
    static_cast<TreeWindow*>(data)->end_requested_ = true;
    return TRUE;
  }
};

TreeWindow::TreeWindow() : rows_(std::make_unique<Rows>()) {}

TreeWindow::~TreeWindow() { close(); }

bool TreeWindow::open(const Request& request) {
  // Reopening first tears down the previous window, rows and icons, so the new top row again gets
  // id 0.
  close();
  auto owner = std::make_unique<GtkOwner>();
  if (!owner->owns()) return false;
  // owner_ is set only once ownership is confirmed; on failure the object stays closed and is_open
  // is false.
  owner_ = std::move(owner);
  current_page_ = 0;
  end_requested_ = false;
  on_row_opening_ = request.on_row_opening;
  user_ = request.user;
  install_window_css();

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(window_, kWindowName);
  gtk_window_set_title(GTK_WINDOW(window_), request.title != nullptr ? request.title : "");
  gtk_window_set_modal(GTK_WINDOW(window_), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(window_), kDefaultWidth, kDefaultHeight);

  // The overlay places its children itself, so the window stays free to shrink below them.
  overlay_ = gtk_overlay_new();
  // The empty box is the overlay's main child; the page list and the tree sit on top as overlays,
  // placed by ChildPosition.
  gtk_container_add(GTK_CONTAINER(overlay_), gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  gtk_container_add(GTK_CONTAINER(window_), overlay_);

  page_list_ = gtk_combo_box_text_new();
  gtk_combo_box_text_insert_text(GTK_COMBO_BOX_TEXT(page_list_), 0,
                                 request.page_text != nullptr ? request.page_text : "");
  gtk_combo_box_set_active(GTK_COMBO_BOX(page_list_), 0);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), page_list_);

  // The icons must exist before the top row is inserted, since insert_row picks its icon from
  // icons_.
  build_icons(request.image_colours, request.image_count);
  store_ = gtk_tree_store_new(kColumnCount, GDK_TYPE_PIXBUF, G_TYPE_STRING, G_TYPE_INT,
                              G_TYPE_INT);
  tree_view_ = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store_));
  g_object_unref(store_);  // the view holds it
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(tree_view_), FALSE);
  gtk_tree_view_set_enable_tree_lines(GTK_TREE_VIEW(tree_view_), TRUE);
  gtk_tree_view_set_show_expanders(GTK_TREE_VIEW(tree_view_), TRUE);
  GtkTreeViewColumn* column = gtk_tree_view_column_new();
  GtkCellRenderer* icon = gtk_cell_renderer_pixbuf_new();
  gtk_tree_view_column_pack_start(column, icon, FALSE);
  gtk_tree_view_column_add_attribute(column, icon, "pixbuf", kColumnIcon);
  GtkCellRenderer* text = gtk_cell_renderer_text_new();
  gtk_tree_view_column_pack_start(column, text, TRUE);
  gtk_tree_view_column_add_attribute(column, text, "text", kColumnText);
  gtk_tree_view_append_column(GTK_TREE_VIEW(tree_view_), column);
  tree_scroller_ = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(tree_scroller_), tree_view_);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), tree_scroller_);

  // With the slots empty this row gets id 0, kTopRow.
  insert_row(nullptr, request.top_text, request.top_image, false);

  g_signal_connect(overlay_, "get-child-position", G_CALLBACK(TreeWindowSignals::ChildPosition),
                   this);
  g_signal_connect(tree_view_, "test-expand-row", G_CALLBACK(TreeWindowSignals::TestExpandRow),
                   this);
  g_signal_connect(page_list_, "changed", G_CALLBACK(TreeWindowSignals::PageChanged), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(TreeWindowSignals::Delete), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(TreeWindowSignals::Key), this);

  gtk_widget_show_all(window_);
  // Pumps once so that pending work for showing the window runs before open returns.
  GtkOwner::pump(false);
  return true;
}

void TreeWindow::build_icons(const uint32_t* colours, int32_t count) {
  // A null list or a negative count gives no icons, and every row then shows none.
  if (colours == nullptr || count < 0) count = 0;
  icons_.assign(static_cast<size_t>(count), nullptr);
  for (int32_t i = 0; i < count; ++i) {
    // Each 16 x 15 icon is filled white, then its 12 x 11 inside from (2,2) gets the colour,
    // leaving a two-pixel white frame. gdk_pixbuf_fill takes 0xRRGGBBAA, so 0x336699 becomes
    // 0x336699ff, fully opaque.
    GdkPixbuf* icon = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, kIconWidth, kIconHeight);
    if (icon == nullptr) continue;  // the slot stays empty
    gdk_pixbuf_fill(icon, 0xffffffffu);
    GdkPixbuf* inside = gdk_pixbuf_new_subpixbuf(icon, 2, 2, kIconWidth - 4, kIconHeight - 4);
    if (inside != nullptr) {
      gdk_pixbuf_fill(inside, (colours[i] << 8) | 0xffu);
      // The sub-pixbuf shares the icon's pixels, so dropping it keeps the colour in icon.
      g_object_unref(inside);
    }
    icons_[static_cast<size_t>(i)] = icon;
  }
}

int32_t TreeWindow::add_row(int32_t parent, const char* text, int32_t image, bool pending) {
  if (!is_open()) return kNoRow;
  Rows::Slot* slot = rows_->find(parent);
  if (slot == nullptr) return kNoRow;
  return insert_row(&slot->iter, text, image, pending);
}

int32_t TreeWindow::insert_row(GtkTreeIter* parent, const char* text, int32_t image,
                               bool pending) {
  // The next id is the slot count, so ids grow by one per row and removed ids leave gaps instead
  // of being reused.
  const int32_t row = static_cast<int32_t>(rows_->slots.size());
  GdkPixbuf* icon = nullptr;
  // With 3 icons, image 5 or -1 shows icons_[0] while kColumnImage still stores 5 or -1.
  if (image >= 0 && static_cast<size_t>(image) < icons_.size()) {
    icon = icons_[static_cast<size_t>(image)];
  } else if (!icons_.empty()) {
    icon = icons_[0];
  }
  Rows::Slot slot;
  slot.live = true;
  slot.pending = pending;
  // Position -1 appends after the parent's existing children; a null parent makes a root-level
  // row.
  gtk_tree_store_insert_with_values(store_, &slot.iter, parent, -1, kColumnIcon, icon,
                                    kColumnText, text != nullptr ? text : "", kColumnRow,
                                    static_cast<gint>(row), kColumnImage,
                                    static_cast<gint>(image), -1);
  rows_->slots.push_back(slot);
  return row;
}

void TreeWindow::remove_children(int32_t row) {
  if (!is_open()) return;
  Rows::Slot* slot = rows_->find(row);
  if (slot == nullptr) return;
  GtkTreeModel* model = GTK_TREE_MODEL(store_);
  // Every row below gives its id up first, without recursion, so a deep tree is no danger.
  std::vector<GtkTreeIter> below;
  GtkTreeIter child;
  // Each popped row pushes its next sibling and its first child, so every row below is visited
  // once, depth first.
  if (gtk_tree_model_iter_children(model, &child, &slot->iter)) below.push_back(child);
  while (!below.empty()) {
    GtkTreeIter current = below.back();
    below.pop_back();
    GtkTreeIter next = current;
    if (gtk_tree_model_iter_next(model, &next)) below.push_back(next);
    if (gtk_tree_model_iter_children(model, &child, &current)) below.push_back(child);
    gint id = kNoRow;
    gtk_tree_model_get(model, &current, kColumnRow, &id, -1);
    if (Rows::Slot* gone = rows_->find(id)) gone->live = false;
  }
  // A copy of the slot's iterator, which stays valid because only rows below it are removed.
  GtkTreeIter parent = slot->iter;
  // Removing a row from the tree store removes its whole subtree, so removing the first child
  // until none remain clears every level.
  while (gtk_tree_model_iter_children(model, &child, &parent)) {
    gtk_tree_store_remove(store_, &child);
  }
}

void TreeWindow::row_opening(int32_t row) {
  Rows::Slot* slot = rows_->find(row);
  // Fires at most once per pending row: pending is cleared before the call, so an expansion made
  // from inside the callback does not call again.
  if (slot == nullptr || !slot->pending) return;
  slot->pending = false;
  if (on_row_opening_ != nullptr) on_row_opening_(user_, row);
}

bool TreeWindow::place_child(GtkWidget* overlay, GtkWidget* child, Rect& rect) const {
  const int32_t width = gtk_widget_get_allocated_width(overlay);
  const int32_t height = gtk_widget_get_allocated_height(overlay);
  if (child == page_list_) {
    // With a 400 x 500 overlay the page list gets {0, 0, 400, 20} and the tree {0, 20, 401, 501},
    // reaching past the bottom edge.
    rect = {0, 0, width, kPageListHeight};
    return true;
  }
  if (child == tree_scroller_) {
    // The tree view's size is the whole client area's, one pixel more each way, below the
    // page list.
    rect = {0, kPageListHeight, width + 1, height + 1};
    return true;
  }
  // FALSE leaves any other child to GTK's own placement.
  return false;
}

bool TreeWindow::select_page(int32_t index) {
  if (index == current_page_) return true;
  current_page_ = index;
  if (index != 0 || !is_open()) return true;
  // Only a switch to page 0 touches widgets; showing the scroller and queueing a resize makes the
  // overlay ask ChildPosition for its place again.
  gtk_widget_show(tree_scroller_);
  gtk_widget_queue_resize(tree_scroller_);
  return true;
}

namespace {

bool find_row(GtkTreeModel* model, const std::vector<int32_t>& path, GtkTreeIter* row) {
  // Starts at the top row and descends one child index per element: {1, 0} is the first child of
  // the top row's second child. A negative or too large index gives false.
  if (!gtk_tree_model_get_iter_first(model, row)) return false;
  for (int32_t index : path) {
    GtkTreeIter parent = *row;
    if (index < 0 || !gtk_tree_model_iter_nth_child(model, row, &parent, index)) return false;
  }
  return true;
}

}  // namespace

bool TreeWindow::expand_row(const std::vector<int32_t>& path) {
  if (!is_open()) return false;
  GtkTreeIter row;
  if (!find_row(GTK_TREE_MODEL(store_), path, &row)) return false;
  GtkTreePath* tree_path = gtk_tree_model_get_path(GTK_TREE_MODEL(store_), &row);
  // Expands every row above as well as the row itself.
  gtk_tree_view_expand_to_path(GTK_TREE_VIEW(tree_view_), tree_path);
  gtk_tree_path_free(tree_path);
  GtkOwner::pump(false);
  return true;
}

bool TreeWindow::get_row(const std::vector<int32_t>& path, std::string& text, int32_t& image,
                         int32_t& child_count) const {
  if (!is_open()) return false;
  GtkTreeModel* model = GTK_TREE_MODEL(store_);
  GtkTreeIter row;
  if (!find_row(model, path, &row)) return false;
  gchar* row_text = nullptr;
  gint row_image = 0;
  gtk_tree_model_get(model, &row, kColumnText, &row_text, kColumnImage, &row_image, -1);
  // gtk_tree_model_get hands out a copy of the string, freed here after it is copied into text.
  text = row_text != nullptr ? row_text : "";
  g_free(row_text);
  image = row_image;
  // Counts direct children only.
  child_count = gtk_tree_model_iter_n_children(model, &row);
  return true;
}

bool TreeWindow::get_layout(Rect& client, Rect& page_list, Rect& tree_view) const {
  if (!is_open()) return false;
  GtkWidget* overlay = overlay_;
  client = {0, 0, gtk_widget_get_allocated_width(overlay),
            gtk_widget_get_allocated_height(overlay)};
  // Each placed child has a window of its own, so its place is read through the overlay.
  auto place = [overlay](GtkWidget* child) {
    Rect rect;
    gtk_widget_translate_coordinates(child, overlay, 0, 0, &rect.x, &rect.y);
    rect.width = gtk_widget_get_allocated_width(child);
    rect.height = gtk_widget_get_allocated_height(child);
    return rect;
  };
  page_list = place(page_list_);
  tree_view = place(tree_scroller_);
  return true;
}

void TreeWindow::run_modal() {
  if (!is_open()) return;
  // Read once before the loop: when set the loop never runs, so the window, already pumped once by
  // open, is closed at once. The loop also ends when the window is closed while pumping.
  const bool unattended = std::getenv("SORVANTE_UNATTENDED") != nullptr;
  while (is_open() && !end_requested_ && !unattended) GtkOwner::pump(true);
  close();
}

void TreeWindow::close() {
  if (window_ != nullptr) {
    // No handler may reach the window while its widgets go.
    g_signal_handlers_disconnect_by_data(window_, this);
    g_signal_handlers_disconnect_by_data(overlay_, this);
    g_signal_handlers_disconnect_by_data(page_list_, this);
    g_signal_handlers_disconnect_by_data(tree_view_, this);
    // The fields are cleared before the destroy, so is_open is false during it and public calls
    // made meanwhile return early.
    GtkWidget* window = window_;
    window_ = nullptr;
    overlay_ = nullptr;
    page_list_ = nullptr;
    tree_view_ = nullptr;
    tree_scroller_ = nullptr;
    store_ = nullptr;
    gtk_widget_destroy(window);
    // Let the server see the window go.
    GtkOwner::pump(false);
  }
  // Each icon holds the reference gdk_pixbuf_new gave it.
  for (GdkPixbuf* icon : icons_) {
    if (icon != nullptr) g_object_unref(icon);
  }
  icons_.clear();
  // Clearing the slots restarts ids at 0 for the next open.
  rows_->slots.clear();
  on_row_opening_ = nullptr;
  user_ = nullptr;
  // GTK ownership is given up last, after every widget is gone.
  owner_.reset();
}

}  // namespace platform
