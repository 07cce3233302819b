#include "chrome/UiBuilder.h"

#include <algorithm>
#include <map>
#include <thread>

#include "platform/GLibOwners.h"

// Generated from res/ui/vextramo.gresource.xml at build time.
extern "C" void vx_ui_register_resource(void);

namespace {

void RegisterResources() {
  // Registered on first use: the generated file sits in a static library,
  // where a constructor of its own would be dropped by the linker.
  static const bool registered = [] {
    vx_ui_register_resource();
    return true;
  }();
  (void)registered;
}

}  // namespace

CUiBuilder::CUiBuilder(const std::string& resource_path) : path_(resource_path) {
  RegisterResources();
  try {
    // The files' texts marked translatable are looked up in the program's
    // own catalogue, whatever the default domain is when they load. The files
    // name no domain themselves: GTK 3.24 frees the builder's domain while it
    // parses a file that sets one, and then reads it again.
    builder_ = Gtk::Builder::create();
    builder_->set_translation_domain(GETTEXT_PACKAGE);
    builder_->add_from_resource(resource_path);
  } catch (const Glib::Error& e) {
    throw std::runtime_error("cannot load " + resource_path + ": " + std::string(e.what()));
  }
}

GObject* CUiBuilder::object(const std::string& id, GType type) const {
  GObject* found = gtk_builder_get_object(builder_->gobj(), id.c_str());
  if (!found) throw std::runtime_error(Describe(id) + " does not exist");
  if (!G_TYPE_CHECK_INSTANCE_TYPE(found, type)) {
    throw std::runtime_error(Describe(id) + " is a " + G_OBJECT_TYPE_NAME(found) + ", not a " +
                             g_type_name(type));
  }
  return found;
}

std::string CUiBuilder::Describe(const std::string& id) const {
  return "object \"" + id + "\" of " + path_;
}

namespace {

constexpr const char* kSourceKey = "vextramo-image-resource";

// The pictures a thread loads ahead, taken by LoadImage. The thread fills
// `loaded` and ends; the window's thread reads it only after joining it. They
// are plain references there: the C++ wrappers' type registry belongs to the
// window's thread. A thread still loading when the program ends is waited
// for (it is destroyed first).
struct ImagesAhead {
  std::map<std::string, platform::GObjectPtr<GdkPixbuf>> loaded;
  std::jthread thread;

  void Wait() {
    if (thread.joinable()) thread.join();
  }
};

ImagesAhead& TheImagesAhead() {
  static ImagesAhead ahead;
  return ahead;
}

}  // namespace

void CUiBuilder::LoadImagesAhead(std::vector<std::string> resource_paths) {
  RegisterResources();
  ImagesAhead& ahead = TheImagesAhead();
  if (ahead.thread.joinable()) return;
  ahead.thread = std::jthread([&ahead, paths = std::move(resource_paths)] {
    for (const std::string& path : paths) {
      platform::GObjectPtr<GdkPixbuf> image(gdk_pixbuf_new_from_resource(path.c_str(), nullptr));
      if (image) ahead.loaded.emplace(path, std::move(image));
    }
  });
}

Glib::RefPtr<Gdk::Pixbuf> CUiBuilder::LoadImage(const std::string& resource_path) {
  RegisterResources();
  try {
    ImagesAhead& ahead = TheImagesAhead();
    ahead.Wait();
    Glib::RefPtr<Gdk::Pixbuf> image;
    if (auto found = ahead.loaded.find(resource_path); found != ahead.loaded.end()) {
      image = Glib::wrap(found->second.release());  // takes the thread's reference
      ahead.loaded.erase(found);
    } else {
      image = Gdk::Pixbuf::create_from_resource(resource_path);
    }
    // Where it came from, to draw it again at another scale.
    g_object_set_data_full(G_OBJECT(image->gobj()), kSourceKey, g_strdup(resource_path.c_str()),
                           g_free);
    return image;
  } catch (const Glib::Error& e) {
    throw std::runtime_error("cannot load " + resource_path + ": " + std::string(e.what()));
  }
}

Glib::RefPtr<Gdk::Pixbuf> CUiBuilder::ScaledImage(const Glib::RefPtr<Gdk::Pixbuf>& image,
                                                  int scale) {
  if (!image || scale <= 1) return image;
  auto* source = static_cast<const char*>(g_object_get_data(G_OBJECT(image->gobj()), kSourceKey));
  if (!source) return image;
  static std::map<std::pair<std::string, int>, Glib::RefPtr<Gdk::Pixbuf>> drawn;
  Glib::RefPtr<Gdk::Pixbuf>& scaled = drawn[{source, scale}];
  if (!scaled) {
    try {
      scaled = Gdk::Pixbuf::create_from_resource(source, image->get_width() * scale,
                                                 image->get_height() * scale, true);
    } catch (const Glib::Error&) {
      scaled = image;
    }
  }
  return scaled;
}

namespace {

// A one-colour drawing in `colour`, at `scale` device pixels per pixel.
Cairo::RefPtr<Cairo::Surface> Tinted(const Glib::RefPtr<Gdk::Pixbuf>& drawing, int scale,
                                     const Gdk::RGBA& colour) {
  cairo_surface_t* shape = gdk_cairo_surface_create_from_pixbuf(drawing->gobj(), scale, nullptr);
  auto tinted = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, drawing->get_width(),
                                            drawing->get_height());
  cairo_surface_set_device_scale(tinted->cobj(), scale, scale);
  auto cr = Cairo::Context::create(tinted);
  Gdk::Cairo::set_source_rgba(cr, colour);
  cairo_mask_surface(cr->cobj(), shape, 0, 0);
  cairo_surface_destroy(shape);
  return tinted;
}

}  // namespace

void CUiBuilder::SharpenImages(Gtk::TreeViewColumn& column,
                               const Gtk::TreeModelColumn<Glib::RefPtr<Gdk::Pixbuf>>& images) {
  for (Gtk::CellRenderer* cell : column.get_cells()) {
    auto* picture = dynamic_cast<Gtk::CellRendererPixbuf*>(cell);
    if (!picture) continue;
    column.set_cell_data_func(
        *picture,
        [&column, picture, images](Gtk::CellRenderer*, const Gtk::TreeModel::iterator& row) {
          Glib::RefPtr<Gdk::Pixbuf> image = (*row)[images];
          Gtk::TreeView* tree = column.get_tree_view();
          const bool drawing =
              image && g_object_get_data(G_OBJECT(image->gobj()), kSourceKey) != nullptr;
          if (!tree || !drawing) {
            picture->property_pixbuf() = image;
            return;
          }
          // The program's drawings are of one colour, as the theme's symbolic
          // icons are: they take the colour of the row's text, selected or not.
          const int scale = std::max(1, tree->get_scale_factor());
          Gtk::StateFlags state = tree->get_selection()->is_selected(row) ? Gtk::STATE_FLAG_SELECTED
                                                                          : Gtk::STATE_FLAG_NORMAL;
          if (tree->has_focus()) state |= Gtk::STATE_FLAG_FOCUSED;
          Glib::RefPtr<Gtk::StyleContext> style = tree->get_style_context();
          style->context_save();
          style->add_class("view");
          Gdk::RGBA colour = style->get_color(state);
          style->context_restore();
          Cairo::RefPtr<Cairo::Surface> surface = Tinted(ScaledImage(image, scale), scale, colour);
          g_object_set(picture->gobj(), "surface", surface->cobj(), nullptr);
        });
  }
}
