/*
 * Shows fetched source in a read-only GtkSourceView. Open returns the window at once, still empty,
 * and the fetch fills the buffer later on the main loop. loaded_ turns true even when the fetch
 * failed, so it means that the answer came, not that there is text.
 */
#include "platform/webcontrol/SourceWindow.h"

#include <gtksourceview/gtksource.h>

#include "platform/I18n.h"
#include "platform/webcontrol/MainResource.h"

namespace platform {

SourceWindow* SourceWindow::Open(WebKitWebView* view) {
  const gchar* uri = webkit_web_view_get_uri(view);
  auto* window = new SourceWindow(uri ? uri : "");
  // The window holds the strong reference, so this expires when the window is deleted and the
  // callback, which captures a raw pointer, is not run after that.
  std::weak_ptr<int> alive = window->alive_;
  MainResource::Fetch(view, alive, [window](const MainResource::Data& data) {
    std::string text = data.ok ? MainResource::ToUtf8(data.bytes, data.charset) : std::string();
    gtk_text_buffer_set_text(GTK_TEXT_BUFFER(window->buffer_), text.data(),
                             static_cast<gint>(text.size()));
    // Filling the buffer leaves the cursor at the end of the text; this puts it back at the top.
    GtkTextIter start;
    gtk_text_buffer_get_start_iter(GTK_TEXT_BUFFER(window->buffer_), &start);
    gtk_text_buffer_place_cursor(GTK_TEXT_BUFFER(window->buffer_), &start);
    window->loaded_ = true;
  });
  window->show_all();
  return window;
}

SourceWindow::SourceWindow(const std::string& uri) {
  set_title(platform::Compose(_("源文件 - %1"), {uri}));
  set_default_size(800, 600);
  GtkSourceLanguage* html =
      gtk_source_language_manager_get_language(gtk_source_language_manager_get_default(), "html");
  // This reference is the window's own, dropped in its destructor; the view takes another for
  // itself.
  buffer_ = gtk_source_buffer_new_with_language(html);
  gtk_source_buffer_set_highlight_syntax(buffer_, TRUE);
  GtkWidget* view = gtk_source_view_new_with_buffer(buffer_);
  gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
  gtk_text_view_set_monospace(GTK_TEXT_VIEW(view), TRUE);
  gtk_source_view_set_show_line_numbers(GTK_SOURCE_VIEW(view), TRUE);
  scroll_.add(*Gtk::manage(Glib::wrap(view)));
  add(scroll_);
}

SourceWindow::~SourceWindow() { g_object_unref(buffer_); }

bool SourceWindow::on_delete_event(GdkEventAny*) {
  hide();
  // Deleted once out of this handler.
  Glib::signal_idle().connect_once([this] { delete this; });
  // True stops GTK's default handling of the close, which would destroy the window; the idle
  // callback deletes it instead.
  return true;
}

std::string SourceWindow::text() const {
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(GTK_TEXT_BUFFER(buffer_), &start, &end);
  gchar* text = gtk_text_buffer_get_text(GTK_TEXT_BUFFER(buffer_), &start, &end, FALSE);
  std::string out = text;
  g_free(text);
  return out;
}

std::string SourceWindow::language() const {
  GtkSourceLanguage* language = gtk_source_buffer_get_language(buffer_);
  return language ? gtk_source_language_get_id(language) : "";
}

}  // namespace platform
