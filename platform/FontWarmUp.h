// The toolkit's fonts, found and loaded on a thread of their own while the
// window's thread starts the toolkit and opens the store: finding and loading
// fonts is the largest single cost of the first text a window lays out.
#pragma once

#include <thread>

typedef struct _PangoFontMap PangoFontMap;

namespace platform {

class FontWarmUp {
 public:
  // Starts the thread.
  FontWarmUp();
  // Waits for the thread; a font map not adopted is dropped.
  ~FontWarmUp();
  FontWarmUp(const FontWarmUp&) = delete;
  FontWarmUp& operator=(const FontWarmUp&) = delete;

  // Waits for the thread and makes the font map it filled the one the
  // calling thread's toolkit lays its text out with. Called before the
  // first widget is made.
  void Adopt();

 private:
  void Join();

  std::thread thread_;
  PangoFontMap* map_ = nullptr;
};

}  // namespace platform
