// A window with the source of a page's main resource, highlighted as HTML
// by GtkSourceView. Each window stands alone: it stays open when its page
// goes away, and deletes itself when closed.
#pragma once

#include <gtkmm.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

typedef struct _GtkSourceBuffer GtkSourceBuffer;

namespace platform {

class SourceWindow : public Gtk::Window {
 public:
  // Opens a window for `view`'s main resource; the text arrives shortly.
  static SourceWindow* Open(WebKitWebView* view);

  // The text shown, "" until it has arrived.
  std::string text() const;
  // The id of the highlighting language ("html").
  std::string language() const;
  bool loaded() const { return loaded_; }

 private:
  explicit SourceWindow(const std::string& uri);
  ~SourceWindow() override;
  bool on_delete_event(GdkEventAny* event) override;

  GtkSourceBuffer* buffer_ = nullptr;
  Gtk::ScrolledWindow scroll_;
  bool loaded_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace platform
