#include "chrome/UiBuilder.h"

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
    builder_ = Gtk::Builder::create_from_resource(resource_path);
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

Glib::RefPtr<Gdk::Pixbuf> CUiBuilder::LoadImage(const std::string& resource_path) {
  RegisterResources();
  try {
    return Gdk::Pixbuf::create_from_resource(resource_path);
  } catch (const Glib::Error& e) {
    throw std::runtime_error("cannot load " + resource_path + ": " + std::string(e.what()));
  }
}
