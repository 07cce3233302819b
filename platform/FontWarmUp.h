// The toolkit's fonts, found and loaded on a thread of their own while the
// window's thread opens the store and loads the theme: finding and loading
// fonts is the largest single cost of the first text a window lays out.
#pragma once

#include <memory>
#include <string>
#include <thread>

typedef struct _PangoFontMap PangoFontMap;
typedef struct _cairo_font_options cairo_font_options_t;

namespace platform {

class FontWarmUp {
 public:
  // Starts the thread. It lays a line out in `font` (a font name as the
  // toolkit's settings give it) with the screen's font `options` (may be
  // null) and resolution, as the window's text will be laid out, so that
  // the fonts it finds are the ones that text asks for.
  FontWarmUp(std::string font, const cairo_font_options_t* options, double dpi);
  // Made with the default screen's settings; the toolkit must have started.
  static std::unique_ptr<FontWarmUp> ForDefaultScreen();
  // Waits for the thread; a font map not adopted is dropped.
  ~FontWarmUp();
  FontWarmUp(const FontWarmUp&) = delete;
  FontWarmUp& operator=(const FontWarmUp&) = delete;

  // Waits for the thread and makes the font map it filled the one the
  // calling thread's toolkit lays its text out with. Called before the
  // first widget with text is made.
  void Adopt();

 private:
  void Join();

  cairo_font_options_t* options_ = nullptr;
  PangoFontMap* map_ = nullptr;
  std::thread thread_;
};

}  // namespace platform
