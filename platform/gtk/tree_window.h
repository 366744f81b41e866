#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct _GdkPixbuf;
struct _GtkTreeIter;
struct _GtkTreeStore;
struct _GtkWidget;

namespace platform {

class GtkOwner;

// A resizable modal window with a page list along the top and a tree view of text rows with
// icons below it. Rows are named by the ids that adding them returns. A row marked pending
// calls the opening callback the first time it is opened, so the caller can fill it in then.
// The window holds GTK, on the calling thread, for as long as it is open.
class TreeWindow {
 public:
  // Height of the page list along the top; the tree view starts below it.
  static constexpr int32_t kPageListHeight = 20;
  // Client size at opening.
  static constexpr int32_t kDefaultWidth = 400;
  static constexpr int32_t kDefaultHeight = 500;
  static constexpr int32_t kIconWidth = 16;
  static constexpr int32_t kIconHeight = 15;
  // The top row's id; every other row gets a larger one.
  static constexpr int32_t kTopRow = 0;
  static constexpr int32_t kNoRow = -1;

  struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
  };

  struct Request {
    const char* title = "";
    const char* page_text = "";  // the one entry of the page list
    const char* top_text = "";
    int32_t top_image = 0;
    // The image list: a square of each colour (0xRRGGBB) in a white frame, by image index.
    const uint32_t* image_colours = nullptr;
    int32_t image_count = 0;
    // Called when a pending row is opened, before it opens; the row is no longer pending.
    void (*on_row_opening)(void* user, int32_t row) = nullptr;
    void* user = nullptr;
  };

  TreeWindow();
  // Closes the window when it is still open.
  ~TreeWindow();
  TreeWindow(const TreeWindow&) = delete;
  TreeWindow& operator=(const TreeWindow&) = delete;

  // Shows the window with its top row. False, with nothing shown, when there is no display
  // or GTK belongs to another thread.
  bool open(const Request& request);
  bool is_open() const { return window_ != nullptr; }
  // Adds a row at the end of the parent's children and answers its id; an image outside the
  // list shows image 0's icon. kNoRow when closed or the parent is no row.
  int32_t add_row(int32_t parent, const char* text, int32_t image, bool pending);
  // Removes the row's children and all rows below them; their ids name no row any more.
  void remove_children(int32_t row);
  // Waits until the person closes the window (Esc or the close button), then closes it. When
  // SORVANTE_UNATTENDED is set nobody waits: the window is closed once it has been shown.
  void run_modal();
  // Destroys the widgets and the rows; the callback is not called afterwards.
  void close();

  // Shows the page; only page 0 (the tree) exists, other indices are only stored. True.
  bool select_page(int32_t index);
  int32_t current_page() const { return current_page_; }
  // Opens the row at the path of child indices below the top row ({} is the top row itself),
  // with the rows above it, as clicks on their expanders do; false when there is no such row.
  bool expand_row(const std::vector<int32_t>& path);
  // What the row at the path shows; false when there is no such row.
  bool get_row(const std::vector<int32_t>& path, std::string& text, int32_t& image,
               int32_t& child_count) const;
  // Where the page list and the tree view lie in the client area, and its size; false when
  // closed.
  bool get_layout(Rect& client, Rect& page_list, Rect& tree_view) const;

 private:
  struct Rows;

  // The GTK signal handlers, which call back into the window.
  friend struct TreeWindowSignals;

  // Places the page list and the tree view in the client area (the overlay's allocation).
  bool place_child(_GtkWidget* overlay, _GtkWidget* child, Rect& rect) const;
  // The row at the end of the parent's children (null: the top row).
  int32_t insert_row(_GtkTreeIter* parent, const char* text, int32_t image, bool pending);
  void row_opening(int32_t row);
  void build_icons(const uint32_t* colours, int32_t count);

  std::unique_ptr<GtkOwner> owner_;
  std::unique_ptr<Rows> rows_;
  _GtkWidget* window_ = nullptr;
  _GtkWidget* overlay_ = nullptr;
  _GtkWidget* page_list_ = nullptr;
  _GtkWidget* tree_view_ = nullptr;  // inside tree_scroller_, which is what gets placed
  _GtkWidget* tree_scroller_ = nullptr;
  _GtkTreeStore* store_ = nullptr;   // owned by the tree view
  std::vector<_GdkPixbuf*> icons_;
  void (*on_row_opening_)(void* user, int32_t row) = nullptr;
  void* user_ = nullptr;
  int32_t current_page_ = 0;
  bool end_requested_ = false;
};

}  // namespace platform
