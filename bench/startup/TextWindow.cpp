// The least a window with bars must do beyond the bare window: one line of
// text and one themed icon, so that the toolkit loads its fonts and its icon
// theme. Started the way the browser starts the toolkit.
#include <gtkmm.h>

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  Gtk::Main::init_gtkmm_internals();
  Gtk::Window window;
  window.set_title("Text window");
  Gtk::Box row;
  Gtk::Label label("地址 Address");
  Gtk::Image icon;
  icon.set_from_icon_name("go-jump-symbolic", Gtk::ICON_SIZE_MENU);
  row.pack_start(label, false, false);
  row.pack_start(icon, false, false);
  window.add(row);
  window.signal_hide().connect([] { gtk_main_quit(); });
  window.maximize();
  window.show_all();
  gtk_main();
  return 0;
}
