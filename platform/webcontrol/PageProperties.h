// The page properties dialog: title, address, MIME type and size of the
// main resource, and the security of the connection it came over.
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

 private:
  void AddRow(int row, const char* caption, const std::string& value, const char* name);
  Gtk::Grid grid_;
};

}  // namespace platform
