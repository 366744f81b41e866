#include "plugins/scene/scene_tree_window.h"

#include <gtk/gtk.h>

#include <cstdlib>

#include "platform/gtk_owner.h"

namespace {

constexpr const char* WINDOW_NAME = "scene_tree_window";
constexpr const char* PAGE_TREE_TEXT = "Scene Graph Tree";

enum Column : int {
  COLUMN_ICON = 0,
  COLUMN_TEXT = 1,
  COLUMN_ITEM = 2,  // the model's item the row shows
  COLUMN_IMAGE = 3,
  COLUMN_COUNT = 4,
};

// The icons of the image list, in its order: a coloured square in a white frame each.
struct IconColour {
  guint8 red;
  guint8 green;
  guint8 blue;
};
constexpr IconColour ICON_COLOURS[SceneTreeModel::IMAGE_COUNT] = {
    {0x50, 0x78, 0xb4},  // the file
    {0x3c, 0xa0, 0x3c},  // an engine object
    {0xa0, 0xa0, 0x3c}, {0x3c, 0xa0, 0xa0}, {0xa0, 0x3c, 0xa0},
    {0xe0, 0x8c, 0x28},  // a base-class section
    {0x80, 0x80, 0x80},
    {0xe0, 0xc0, 0x3c},  // a group
    {0x3c, 0x3c, 0xa0},
    {0xb4, 0xb4, 0xb4},  // a text line
};

guint32 PackColour(const IconColour& colour) {
  return (static_cast<guint32>(colour.red) << 24) | (static_cast<guint32>(colour.green) << 16) |
         (static_cast<guint32>(colour.blue) << 8) | 0xffu;
}

// White behind the tree and the window; a page list no higher than its strip.
constexpr const char* WINDOW_CSS =
    "#scene_tree_window { background-color: #ffffff; }\n"
    "#scene_tree_window treeview.view { background-color: #ffffff; }\n"
    "#scene_tree_window combobox button { min-height: 0; padding-top: 0; padding-bottom: 0; }\n";

void InstallWindowCss() {
  static bool installed = false;
  if (installed) return;
  GdkScreen* screen = gdk_screen_get_default();
  if (screen == nullptr) return;
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, WINDOW_CSS, -1, nullptr);
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
  installed = true;
}

}  // namespace

// GTK calls these with its own signatures; they hand the signal to the window.
struct SceneTreeWindowSignals {
  static gboolean ChildPosition(GtkOverlay* overlay, GtkWidget* child, GdkRectangle* allocation,
                                gpointer data) {
    SceneTreeWindow::Rect rect;
    if (!static_cast<SceneTreeWindow*>(data)->PlaceChild(GTK_WIDGET(overlay), child, rect)) {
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

  static gboolean TestExpandRow(GtkTreeView*, GtkTreeIter* row, GtkTreePath*, gpointer data) {
    static_cast<SceneTreeWindow*>(data)->ExpandPending(row);
    return FALSE;  // the row opens
  }

  static void PageChanged(GtkComboBox* list, gpointer data) {
    static_cast<SceneTreeWindow*>(data)->SelectPage(gtk_combo_box_get_active(list));
  }

  static gboolean Delete(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<SceneTreeWindow*>(data)->m_end_requested = true;
    return TRUE;  // Close destroys the window
  }

  // Esc cancels the dialog.
  static gboolean Key(GtkWidget*, GdkEventKey* event, gpointer data) {
    if (event->keyval != GDK_KEY_Escape) return FALSE;
    static_cast<SceneTreeWindow*>(data)->m_end_requested = true;
    return TRUE;
  }
};

SceneTreeWindow::SceneTreeWindow() = default;

SceneTreeWindow::~SceneTreeWindow() { Close(); }

bool SceneTreeWindow::Open(zel::Object* scene_root, const char* name) {
  Close();
  auto owner = std::make_unique<platform::GtkOwner>();
  if (!owner->owns()) return false;
  m_owner = std::move(owner);
  m_current_page = 0;
  m_has_second_page = false;
  m_created = false;
  m_end_requested = false;
  InstallWindowCss();

  m_dialog = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(m_dialog, WINDOW_NAME);
  gtk_window_set_title(GTK_WINDOW(m_dialog), name != nullptr ? name : "");
  gtk_window_set_modal(GTK_WINDOW(m_dialog), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(m_dialog), DEFAULT_WIDTH, DEFAULT_HEIGHT);

  // The overlay places its children itself, so the window stays free to shrink below them.
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  gtk_container_add(GTK_CONTAINER(m_dialog), overlay);

  m_page_list = gtk_combo_box_text_new();
  gtk_combo_box_text_insert_text(GTK_COMBO_BOX_TEXT(m_page_list), 0, PAGE_TREE_TEXT);
  gtk_combo_box_set_active(GTK_COMBO_BOX(m_page_list), 0);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), m_page_list);

  BuildIcons();
  m_store = gtk_tree_store_new(COLUMN_COUNT, GDK_TYPE_PIXBUF, G_TYPE_STRING, G_TYPE_POINTER,
                               G_TYPE_INT);
  m_tree_view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(m_store));
  g_object_unref(m_store);  // the view holds it
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(m_tree_view), FALSE);
  gtk_tree_view_set_enable_tree_lines(GTK_TREE_VIEW(m_tree_view), TRUE);
  gtk_tree_view_set_show_expanders(GTK_TREE_VIEW(m_tree_view), TRUE);
  GtkTreeViewColumn* column = gtk_tree_view_column_new();
  GtkCellRenderer* icon = gtk_cell_renderer_pixbuf_new();
  gtk_tree_view_column_pack_start(column, icon, FALSE);
  gtk_tree_view_column_add_attribute(column, icon, "pixbuf", COLUMN_ICON);
  GtkCellRenderer* text = gtk_cell_renderer_text_new();
  gtk_tree_view_column_pack_start(column, text, TRUE);
  gtk_tree_view_column_add_attribute(column, text, "text", COLUMN_TEXT);
  gtk_tree_view_append_column(GTK_TREE_VIEW(m_tree_view), column);
  m_tree_scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(m_tree_scroller), m_tree_view);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), m_tree_scroller);

  m_model.Build(scene_root, name);
  GtkTreeIter top;
  gtk_tree_store_insert_with_values(m_store, &top, nullptr, -1, COLUMN_ICON,
                                    m_icons[SceneTreeModel::IMAGE_FILE], COLUMN_TEXT,
                                    m_model.GetTop()->text.c_str(), COLUMN_ITEM, m_model.GetTop(),
                                    COLUMN_IMAGE, static_cast<gint>(SceneTreeModel::IMAGE_FILE),
                                    -1);
  AddRows(&top, *m_model.GetTop());

  g_signal_connect(overlay, "get-child-position",
                   G_CALLBACK(SceneTreeWindowSignals::ChildPosition), this);
  g_signal_connect(m_tree_view, "test-expand-row",
                   G_CALLBACK(SceneTreeWindowSignals::TestExpandRow), this);
  g_signal_connect(m_page_list, "changed", G_CALLBACK(SceneTreeWindowSignals::PageChanged), this);
  g_signal_connect(m_dialog, "delete-event", G_CALLBACK(SceneTreeWindowSignals::Delete), this);
  g_signal_connect(m_dialog, "key-press-event", G_CALLBACK(SceneTreeWindowSignals::Key), this);

  m_created = true;
  gtk_widget_show_all(m_dialog);
  platform::GtkOwner::pump(false);
  return true;
}

void SceneTreeWindow::BuildIcons() {
  for (int32_t i = 0; i < SceneTreeModel::IMAGE_COUNT; ++i) {
    GdkPixbuf* icon = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, ICON_WIDTH, ICON_HEIGHT);
    if (icon == nullptr) continue;  // the slot stays empty
    gdk_pixbuf_fill(icon, 0xffffffffu);
    GdkPixbuf* inside = gdk_pixbuf_new_subpixbuf(icon, 2, 2, ICON_WIDTH - 4, ICON_HEIGHT - 4);
    if (inside != nullptr) {
      gdk_pixbuf_fill(inside, PackColour(ICON_COLOURS[i]));
      g_object_unref(inside);
    }
    m_icons[i] = icon;
  }
}

void SceneTreeWindow::AddRows(GtkTreeIter* parent_row, const SceneTreeModel::Item& item) {
  for (const auto& child : item.children) {
    const int32_t image = child->image >= 0 && child->image < SceneTreeModel::IMAGE_COUNT
                              ? child->image
                              : SceneTreeModel::IMAGE_FILE;
    GtkTreeIter row;
    gtk_tree_store_insert_with_values(m_store, &row, parent_row, -1, COLUMN_ICON, m_icons[image],
                                      COLUMN_TEXT, child->text.c_str(), COLUMN_ITEM, child.get(),
                                      COLUMN_IMAGE, static_cast<gint>(child->image), -1);
    AddRows(&row, *child);
  }
}

void SceneTreeWindow::ExpandPending(GtkTreeIter* row) {
  gpointer data = nullptr;
  gtk_tree_model_get(GTK_TREE_MODEL(m_store), row, COLUMN_ITEM, &data, -1);
  auto* item = static_cast<SceneTreeModel::Item*>(data);
  if (item == nullptr || !m_model.Expand(item)) return;
  // The placeholder goes; the item's new content takes its place.
  GtkTreeIter child;
  while (gtk_tree_model_iter_children(GTK_TREE_MODEL(m_store), &child, row)) {
    gtk_tree_store_remove(m_store, &child);
  }
  AddRows(row, *item);
}

bool SceneTreeWindow::PlaceChild(GtkWidget* overlay, GtkWidget* child, Rect& rect) const {
  const int32_t width = gtk_widget_get_allocated_width(overlay);
  const int32_t height = gtk_widget_get_allocated_height(overlay);
  if (child == m_page_list) {
    rect = {0, 0, width, PAGE_LIST_HEIGHT};
    return true;
  }
  if (child == m_tree_scroller) {
    // The tree view's size is the whole client area's, one pixel more each way, below the
    // page list.
    rect = {0, PAGE_LIST_HEIGHT, width + 1, height + 1};
    return true;
  }
  return false;
}

bool SceneTreeWindow::SelectPage(int32_t index) {
  if (index == m_current_page) return true;
  m_current_page = index;
  if (index != 0 || !IsOpen()) return true;
  if (m_second_page != nullptr) gtk_widget_hide(m_second_page);
  gtk_widget_show(m_tree_scroller);
  gtk_widget_queue_resize(m_tree_scroller);
  return true;
}

bool SceneTreeWindow::FindRow(const std::vector<int32_t>& path, GtkTreeIter* row) const {
  if (!IsOpen()) return false;
  GtkTreeModel* model = GTK_TREE_MODEL(m_store);
  if (!gtk_tree_model_get_iter_first(model, row)) return false;
  for (int32_t index : path) {
    GtkTreeIter parent = *row;
    if (index < 0 || !gtk_tree_model_iter_nth_child(model, row, &parent, index)) return false;
  }
  return true;
}

bool SceneTreeWindow::ExpandRow(const std::vector<int32_t>& path) {
  GtkTreeIter row;
  if (!FindRow(path, &row)) return false;
  GtkTreePath* tree_path = gtk_tree_model_get_path(GTK_TREE_MODEL(m_store), &row);
  gtk_tree_view_expand_to_path(GTK_TREE_VIEW(m_tree_view), tree_path);
  gtk_tree_path_free(tree_path);
  platform::GtkOwner::pump(false);
  return true;
}

bool SceneTreeWindow::GetRow(const std::vector<int32_t>& path, std::string& text, int32_t& image,
                             int32_t& child_count) const {
  GtkTreeIter row;
  if (!FindRow(path, &row)) return false;
  gchar* row_text = nullptr;
  gint row_image = 0;
  gtk_tree_model_get(GTK_TREE_MODEL(m_store), &row, COLUMN_TEXT, &row_text, COLUMN_IMAGE,
                     &row_image, -1);
  text = row_text != nullptr ? row_text : "";
  g_free(row_text);
  image = row_image;
  child_count = gtk_tree_model_iter_n_children(GTK_TREE_MODEL(m_store), &row);
  return true;
}

bool SceneTreeWindow::GetLayout(Rect& client, Rect& page_list, Rect& tree_view) const {
  if (!IsOpen()) return false;
  GtkWidget* overlay = gtk_bin_get_child(GTK_BIN(m_dialog));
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
  page_list = place(m_page_list);
  tree_view = place(m_tree_scroller);
  return true;
}

void SceneTreeWindow::RunModal() {
  if (!IsOpen()) return;
  const bool unattended = std::getenv("SORVANTE_UNATTENDED") != nullptr;
  while (IsOpen() && !m_end_requested && !unattended) platform::GtkOwner::pump(true);
  Close();
}

void SceneTreeWindow::Close() {
  if (m_dialog != nullptr) {
    // No handler may reach the window while its widgets go.
    g_signal_handlers_disconnect_by_data(m_dialog, this);
    g_signal_handlers_disconnect_by_data(gtk_bin_get_child(GTK_BIN(m_dialog)), this);
    g_signal_handlers_disconnect_by_data(m_page_list, this);
    g_signal_handlers_disconnect_by_data(m_tree_view, this);
    GtkWidget* dialog = m_dialog;
    m_dialog = nullptr;
    m_page_list = nullptr;
    m_tree_view = nullptr;
    m_tree_scroller = nullptr;
    m_store = nullptr;
    gtk_widget_destroy(dialog);
    // Let the server see the window go.
    platform::GtkOwner::pump(false);
  }
  for (GdkPixbuf*& icon : m_icons) {
    if (icon != nullptr) g_object_unref(icon);
    icon = nullptr;
  }
  m_model.Release();
  m_created = false;
  m_owner.reset();
}
