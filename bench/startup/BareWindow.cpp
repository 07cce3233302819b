// The startup baseline: one empty maximized window, started the way the
// browser starts the toolkit (no application object, plain main loop).
#include <gtkmm.h>

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  Gtk::Main::init_gtkmm_internals();
  Gtk::Window window;
  window.set_title("Bare window");
  window.signal_hide().connect([] { gtk_main_quit(); });
  window.maximize();
  window.show();
  gtk_main();
  return 0;
}
