// Widgets described in the GtkBuilder files compiled into the program
// (res/ui): loads one file and hands out its objects by id, failing loudly
// when the file and the code disagree.
#pragma once

#include <gtkmm.h>

#include <stdexcept>
#include <string>
#include <vector>

class CUiBuilder {
 public:
  // Loads the file at `resource_path` among the program's resources, e.g.
  // "/org/vextramo/ui/OpenAddressDlg.ui". Throws std::runtime_error when it
  // is missing or does not parse.
  explicit CUiBuilder(const std::string& resource_path);

  // The widget with `id`; throws std::runtime_error when the file has no
  // such object or it is not a T. The widget belongs to its container.
  template <typename T>
  T& get_widget(const std::string& id) const {
    Gtk::Widget* widget = Glib::wrap(GTK_WIDGET(object(id, GTK_TYPE_WIDGET)));
    T* typed = dynamic_cast<T*>(widget);
    if (!typed) throw std::runtime_error(Describe(id) + " is not of the expected type");
    return *typed;
  }

  // The toolkit object with `id`, checked to be of `type`, for wrapping a
  // top-level window in a class of its own (a top-level window lives until
  // it is destroyed, as that class's destructor does). Throws like get_widget.
  GObject* object(const std::string& id, GType type) const;

  const Glib::RefPtr<Gtk::Builder>& builder() const { return builder_; }

  // A picture among the program's resources, e.g.
  // "/org/vextramo/icons/group-139.svg", at its own size. Throws
  // std::runtime_error when it is missing.
  static Glib::RefPtr<Gdk::Pixbuf> LoadImage(const std::string& resource_path);
  // Starts loading the pictures at `resource_paths` on a thread, so that the
  // first drawings (and the drawing library itself) are loaded while the
  // window's thread does other work. LoadImage of one of them waits for the
  // thread and takes the picture it loaded; one it could not load is loaded
  // again there and fails as it would have. Called once, before LoadImage.
  static void LoadImagesAhead(std::vector<std::string> resource_paths);
  // A picture LoadImage gave, drawn again at `scale` device pixels per
  // pixel; the picture itself for a scale of 1 or one that is no drawing.
  static Glib::RefPtr<Gdk::Pixbuf> ScaledImage(const Glib::RefPtr<Gdk::Pixbuf>& image, int scale);
  // Shows the pictures of a column's pixbuf cells (from `images`) at the
  // scale of the screen the tree is on, so they stay sharp, and the
  // program's own one-colour drawings in the colour of the row's text.
  static void SharpenImages(Gtk::TreeViewColumn& column,
                            const Gtk::TreeModelColumn<Glib::RefPtr<Gdk::Pixbuf>>& images);

 private:
  std::string Describe(const std::string& id) const;

  std::string path_;
  Glib::RefPtr<Gtk::Builder> builder_;
};
