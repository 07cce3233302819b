/*
 * Fills the whole bar with one CAddressControls, shown at once.
 */
#include "bars/AddressBar.h"

CAddressBar::CAddressBar() : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL) {
  pack_start(controls_, true, true);
  controls_.show();
}
