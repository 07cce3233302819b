#include "app/TwoView.h"

namespace {

// A tab's page until the browser page takes its place: the address it shows.
class AddressPage : public Gtk::Label {
 public:
  explicit AddressPage(const std::string& address) : Gtk::Label(address), address_(address) {
    set_selectable(true);
  }
  const std::string& address() const { return address_; }

 private:
  std::string address_;
};

}  // namespace

CTwoView::CTwoView() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  strip_.set_tab_pos(Gtk::POS_BOTTOM);
  strip_.set_scrollable(true);
  strip_.set_show_border(false);
  pack_start(strip_, true, true);
}

void CTwoView::OpenTab(const std::string& caption, const std::string& address) {
  auto* page = Gtk::make_managed<AddressPage>(address);
  auto* label = Gtk::make_managed<Gtk::Label>(caption.empty() ? address : caption);
  int at = strip_.get_current_page() + 1;
  strip_.insert_page(*page, *label, at);
  page->show();
  label->show();
  strip_.set_current_page(at);
}

void CTwoView::CloseAllTabs() {
  while (strip_.get_n_pages() > 0) strip_.remove_page(-1);
}

std::string CTwoView::tab_address(int index) const {
  auto* page = dynamic_cast<const AddressPage*>(strip_.get_nth_page(index));
  return page ? page->address() : std::string();
}

std::string CTwoView::GetCurrentAddress() {
  last_address_ = tab_address(current_tab());
  return last_address_;
}
