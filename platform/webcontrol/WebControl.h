// The web browser control: what a browser page needs of the engine that
// renders, navigates and keeps history for one tab. WebKitControl is the
// real one; tests of the tab rules use a scripted fake of this interface.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/webcontrol/PageCommand.h"

namespace platform {

class WebControl {
 public:
  virtual ~WebControl() = default;

  // The widget to place in the page.
  virtual Gtk::Widget& widget() = 0;

  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual void GoHome() = 0;
  virtual void GoSearch() = 0;
  // Navigates to what the user typed: surrounding blanks, CR and LF are
  // dropped; a text without a scheme gets "http://" in front; an absolute
  // local path becomes a file: address.
  virtual void Navigate(const std::string& address) = 0;
  virtual void Refresh() = 0;
  virtual void Stop() = 0;

  // Whether a document has loaded (the command target exists only then).
  virtual bool HasDocument() const = 0;
  // The address of the loaded page; "" before the first navigation; the
  // last known address when the engine has forgotten it (after a crash or
  // a stop).
  virtual std::string LocationURL() const = 0;
  // True while the control is loading.
  virtual bool Busy() const = 0;
  // True while the page shown is one of the control's own (an error or a
  // warning page) standing in for LocationURL().
  virtual bool ShowsOwnPage() const { return false; }
  // One of the commands of the control's own user interface: save as,
  // print, print preview, properties, copy, select all, zoom, and, once a
  // document has loaded, find, view source and Internet options. Others
  // (navigation, mail) are not the control's and do nothing here.
  virtual void Exec(PageCommand command) = 0;

  // What RunScript hands back: whether the script ran, and its value as
  // text (a string value as it is; "" when it did not run).
  struct ScriptResult {
    bool ok = false;
    std::string text;
  };
  using ScriptDone = std::function<void(const ScriptResult&)>;
  // Runs `script` in the loaded top document, in a script world of the
  // control's own that the page's scripts cannot reach. `done` is called
  // later on the main loop, never before this returns and never once the
  // control is gone.
  virtual void RunScript(const std::string& script, ScriptDone done) = 0;

  // A new control that can receive a window this one's page opens: while
  // the engine's request for the window is being handled (signal_new_window2
  // raised by the engine) it shares this control's process and becomes the
  // opener's child; at other times (signal_new_window2 raised for a window
  // that was blocked and is now let open) it is a new top-level control,
  // which the caller navigates.
  virtual std::unique_ptr<WebControl> CreateRelated() = 0;

  // The page's zoom, 1.0 for its actual size.
  virtual double ZoomLevel() const { return 1.0; }
  virtual void SetZoomLevel(double) {}
  // Where a page finds the zoom of its site as it loads: the level for an
  // address (1.0 when none is kept). The program sets it once; without it
  // every page loads at its actual size.
  using ZoomSource = std::function<double(const std::string& address)>;
  static void SetZoomSource(ZoomSource source);
  static double SiteZoomOf(const std::string& address);

  // Whether the page plays sound now.
  virtual bool PlaysSound() const { return false; }

  // The back and forward list of the page, serialized (base64) so that a
  // closed or restored tab can have it again; "" when there is none.
  virtual std::string SessionState() const { return ""; }
  // Opens the page `address` with the back and forward list `state` (from
  // SessionState) in place of a plain navigation. False when the state
  // cannot be used; the caller then navigates.
  virtual bool RestoreSessionState(const std::string& state, const std::string& address) {
    (void)state;
    (void)address;
    return false;
  }

  // Events, raised on the main loop.
  // The status text: the link under the pointer, or a load state.
  sigc::signal<void(const std::string&)>& signal_status_text_change() { return status_text_; }
  sigc::signal<void(const std::string&)>& signal_title_change() { return title_; }
  // A page asks for a new window, or the user lets a blocked one open. The
  // handler makes the receiving page put CreateRelated()'s control in place
  // of its own, and returns that control; null refuses the window.
  sigc::signal<WebControl*()>& signal_new_window2() { return new_window_; }
  // A navigation is about to start, in the top document or in any frame.
  sigc::signal<void(const std::string&)>& signal_before_navigate2() { return before_navigate_; }
  // A document (the top one or a frame's) has completed.
  sigc::signal<void(const std::string&)>& signal_document_complete() { return document_complete_; }
  // Load progress: position and maximum.
  sigc::signal<void(long, long)>& signal_progress_change() { return progress_; }
  // A script asked to close the window (window.close()).
  sigc::signal<void()>& signal_close_request() { return close_request_; }
  // Ctrl and the mouse wheel over the page: zoom in (1) or out (-1).
  sigc::signal<void(int)>& signal_zoom_request() { return zoom_request_; }
  // The user opens a link in a new tab (the middle button, or Ctrl with
  // the left one): its address. The page itself stays where it is.
  sigc::signal<void(const std::string&)>& signal_open_link_in_new_tab() { return open_link_; }

 private:
  sigc::signal<void(const std::string&)> status_text_;
  sigc::signal<void(const std::string&)> title_;
  sigc::signal<WebControl*()> new_window_;
  sigc::signal<void(const std::string&)> before_navigate_;
  sigc::signal<void(const std::string&)> document_complete_;
  sigc::signal<void(long, long)> progress_;
  sigc::signal<void()> close_request_;
  sigc::signal<void(int)> zoom_request_;
  sigc::signal<void(const std::string&)> open_link_;
};

// Makes the controls of new pages. The program uses WebKitControl; tests
// install a factory of fakes.
using WebControlFactory = std::function<std::unique_ptr<WebControl>()>;
std::unique_ptr<WebControl> CreateWebControl();
WebControlFactory SetWebControlFactory(WebControlFactory factory);

// Where the site icons the engine keeps are asked for (a 16 x 16 pixbuf,
// lent, later through `done`; nothing is called when none is known). The
// program sets it once; without it no icon is found.
using IconLookUp =
    std::function<void(const std::string& page, std::function<void(GdkPixbuf*)> done)>;
void SetIconLookUp(IconLookUp look_up);
void LookUpSiteIcon(const std::string& page, std::function<void(GdkPixbuf*)> done);

// Shows the window of the engine's downloads (running, finished and
// failed), also when the user closed it or nothing was downloaded yet. The
// program sets how, once; without it nothing is shown.
void SetDownloadsShower(std::function<void()> show);
void ShowDownloadsWindow();

// The text a user typed, as the control navigates to it. Words that can
// be no address (a space before any "/", where a host name would stand) are
// a search: the search page asked for them.
std::string NormalizeTypedAddress(const std::string& typed);
// The search page's address for `words`: its "%s" replaced by them, else
// them added as the query "q".
std::string SearchAddress(const std::string& search_page, const std::string& words);

}  // namespace platform
