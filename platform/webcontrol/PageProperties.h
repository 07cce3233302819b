// The page properties dialog: title, address, MIME type and size of the
// main resource, and the security of the connection it came over. It fits
// the work area of its screen: long values wrap, and what is still too tall
// scrolls.
#pragma once

#include <gio/gio.h>
#include <gtkmm.h>

#include <string>

namespace platform {

class PageProperties : public Gtk::Dialog {
 public:
  struct Facts {
    std::string title;
    std::string address;
    std::string mime;
    long long size = -1;  // bytes; negative when unknown
    std::string security;
  };

  PageProperties(Gtk::Window* parent, const Facts& facts);

  // The text for the connection: unencrypted, or TLS with the certificate's
  // subject, issuer, expiry and the problems its validation found.
  static std::string SecurityText(const std::string& uri, GTlsCertificate* certificate,
                                  GTlsCertificateFlags errors);
  // "12,345 字节" style text of a size.
  static std::string SizeText(long long size);

  // The part that scrolls when the values are too tall for the screen.
  Gtk::ScrolledWindow& values_area() { return scroll_; }

 private:
  void AddRow(int row, const char* caption, const std::string& value, const char* name);
  // Keeps the dialog within the work area of the screen it opens on.
  void FitWorkArea(Gtk::Window* parent);
  Gtk::ScrolledWindow scroll_;
  Gtk::Grid grid_;
};

}  // namespace platform
