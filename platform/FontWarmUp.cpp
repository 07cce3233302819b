#include "platform/FontWarmUp.h"

#include <pango/pangocairo.h>

namespace platform {

FontWarmUp::FontWarmUp()
    : thread_([this] {
        // A font map of the thread's own: font maps are not shared between
        // threads while in use. Laying out a line in the toolkit's default
        // font, with Latin and Han letters as the menus and bars have,
        // reads the font configuration and loads the faces the first
        // window needs.
        PangoFontMap* map = pango_cairo_font_map_new();
        PangoContext* context = pango_font_map_create_context(map);
        PangoLayout* layout = pango_layout_new(context);
        PangoFontDescription* font = pango_font_description_from_string("Sans 10");
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, "文件 编辑 地址 File Edit Address 0123", -1);
        int width = 0;
        int height = 0;
        pango_layout_get_pixel_size(layout, &width, &height);
        pango_font_description_free(font);
        g_object_unref(layout);
        g_object_unref(context);
        map_ = map;
      }) {}

FontWarmUp::~FontWarmUp() {
  Join();
  if (map_) g_object_unref(map_);
}

void FontWarmUp::Join() {
  if (thread_.joinable()) thread_.join();
}

void FontWarmUp::Adopt() {
  Join();
  if (!map_) return;
  // The default font map is kept per thread; the faces stay loaded in it.
  pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(map_));
  g_object_unref(map_);
  map_ = nullptr;
}

}  // namespace platform
