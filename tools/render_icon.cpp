// Renders the application icon's SVG picture as a PNG of a given size, for
// the icon theme's fixed-size folders. Run by the build.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: render_icon PICTURE.svg OUT.png SIZE\n");
    return 2;
  }
  int size = std::atoi(argv[3]);
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file_at_size(argv[1], size, size, &error);
  if (!pixbuf || !gdk_pixbuf_save(pixbuf, argv[2], "png", &error, nullptr)) {
    std::fprintf(stderr, "render_icon: %s\n", error ? error->message : "failed");
    return 1;
  }
  g_object_unref(pixbuf);
  return 0;
}
