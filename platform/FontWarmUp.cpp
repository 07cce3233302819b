#include "platform/FontWarmUp.h"

#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <memory>
#include <utility>

namespace platform {

FontWarmUp::FontWarmUp(std::string font, const cairo_font_options_t* options, double dpi)
    : options_(options ? cairo_font_options_copy(options) : nullptr) {
  thread_ = std::thread([this, font = std::move(font), dpi] {
    // A font map of the thread's own: a font map is not shared between
    // threads while in use. Latin and Han letters, as the menus and bars
    // have. Once the window's fonts are all found here, its thread starts
    // no font lookup threads of the toolkit's while it shows, which could
    // wait on the engine's libraries being loaded meanwhile.
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* context = pango_font_map_create_context(map);
    if (options_) pango_cairo_context_set_font_options(context, options_);
    if (dpi > 0) pango_cairo_context_set_resolution(context, dpi);
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* description = pango_font_description_from_string(font.c_str());
    pango_layout_set_text(layout, "文件 编辑 地址 File Edit Address 0123", -1);  // i18n: not shown
    // The plain weight, and the bold that headings have.
    for (PangoWeight weight : {PANGO_WEIGHT_NORMAL, PANGO_WEIGHT_BOLD}) {
      pango_font_description_set_weight(description, weight);
      pango_layout_set_font_description(layout, description);
      int width = 0;
      int height = 0;
      pango_layout_get_pixel_size(layout, &width, &height);
    }
    pango_font_description_free(description);
    g_object_unref(layout);
    g_object_unref(context);
    map_ = map;
  });
}

namespace {

// The settings the desktop gives the toolkit (XSETTINGS, or GSettings under
// Wayland), read without making the toolkit's settings object: making it
// loads the theme, which the window's thread does while the fonts are found.
int DesktopInt(GdkScreen* screen, const char* name, int unset) {
  GValue value = G_VALUE_INIT;
  g_value_init(&value, G_TYPE_INT);
  int result = gdk_screen_get_setting(screen, name, &value) ? g_value_get_int(&value) : unset;
  g_value_unset(&value);
  return result;
}

std::string DesktopString(GdkScreen* screen, const char* name) {
  GValue value = G_VALUE_INIT;
  g_value_init(&value, G_TYPE_STRING);
  std::string result;
  if (gdk_screen_get_setting(screen, name, &value) && g_value_get_string(&value)) {
    result = g_value_get_string(&value);
  }
  g_value_unset(&value);
  return result;
}

// The font options the toolkit gives its text, made from the settings as
// the toolkit makes them: text is looked up by font and options together,
// so fonts found with other options would be found again.
cairo_font_options_t* DesktopFontOptions(GdkScreen* screen) {
  const int antialias = DesktopInt(screen, "gtk-xft-antialias", -1);
  const int hinting = DesktopInt(screen, "gtk-xft-hinting", -1);
  const std::string style = DesktopString(screen, "gtk-xft-hintstyle");
  const std::string rgba = DesktopString(screen, "gtk-xft-rgba");
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_hint_style_t hint = CAIRO_HINT_STYLE_DEFAULT;
  if (hinting == 0) {
    hint = CAIRO_HINT_STYLE_NONE;
  } else if (hinting == 1) {
    if (style == "hintnone") hint = CAIRO_HINT_STYLE_NONE;
    else if (style == "hintslight") hint = CAIRO_HINT_STYLE_SLIGHT;
    else if (style == "hintmedium") hint = CAIRO_HINT_STYLE_MEDIUM;
    else if (style == "hintfull") hint = CAIRO_HINT_STYLE_FULL;
  }
  cairo_font_options_set_hint_style(options, hint);
  cairo_subpixel_order_t order = CAIRO_SUBPIXEL_ORDER_DEFAULT;
  if (rgba == "rgb") order = CAIRO_SUBPIXEL_ORDER_RGB;
  else if (rgba == "bgr") order = CAIRO_SUBPIXEL_ORDER_BGR;
  else if (rgba == "vrgb") order = CAIRO_SUBPIXEL_ORDER_VRGB;
  else if (rgba == "vbgr") order = CAIRO_SUBPIXEL_ORDER_VBGR;
  cairo_font_options_set_subpixel_order(options, order);
  cairo_antialias_t mode = CAIRO_ANTIALIAS_DEFAULT;
  if (antialias == 0) {
    mode = CAIRO_ANTIALIAS_NONE;
  } else if (antialias == 1) {
    mode = order != CAIRO_SUBPIXEL_ORDER_DEFAULT ? CAIRO_ANTIALIAS_SUBPIXEL : CAIRO_ANTIALIAS_GRAY;
  }
  cairo_font_options_set_antialias(options, mode);
  return options;
}

}  // namespace

std::unique_ptr<FontWarmUp> FontWarmUp::ForDefaultScreen() {
  GdkScreen* screen = gdk_screen_get_default();
  if (!screen) return nullptr;
  std::string font = DesktopString(screen, "gtk-font-name");
  if (font.empty()) font = "Sans 10";
  // In 1024ths of a dot per inch; 96 when the desktop gives none.
  const int dpi = DesktopInt(screen, "gtk-xft-dpi", -1);
  cairo_font_options_t* options = DesktopFontOptions(screen);
  auto warm = std::make_unique<FontWarmUp>(font, options, dpi > 0 ? dpi / 1024.0 : 96.0);
  cairo_font_options_destroy(options);
  return warm;
}

FontWarmUp::~FontWarmUp() {
  Join();
  if (map_) g_object_unref(map_);
  if (options_) cairo_font_options_destroy(options_);
}

void FontWarmUp::Join() {
  if (thread_.joinable()) thread_.join();
}

void FontWarmUp::Adopt() {
  Join();
  if (!map_) return;
  // The default font map is kept per thread; the fonts stay loaded in it.
  pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(map_));
  g_object_unref(map_);
  map_ = nullptr;
}

}  // namespace platform
