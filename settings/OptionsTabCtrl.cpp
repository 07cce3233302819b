/*
 * Owns the five pages and takes them through an opening and an application in tab order.
 * CreatePages loads them; ApplyPages validates all, writes all inside one transaction, and only
 * then lets them act on the result. These loops run over the tabs inserted so far, so InsertItem
 * has to come first.
 */
#include "settings/OptionsTabCtrl.h"

#include "platform/Registry.h"
#include "settings/OptionsConfirmPage.h"
#include "settings/OptionsGeneralPage.h"
#include "settings/OptionsNewButtonPage.h"
#include "settings/OptionsStartupPage.h"

COptionsTabCtrl::COptionsTabCtrl()
    : pages_{std::make_unique<COptionsGeneralPage>(), std::make_unique<COptionsNewButtonPage>(),
             std::make_unique<COptionsStartupPage>(), std::make_unique<COptionsAddressBarPage>(),
             std::make_unique<COptionsConfirmPage>()} {
  set_scrollable(false);
  signal_switch_page().connect(sigc::mem_fun(*this, &COptionsTabCtrl::OnSwitchPage));
}

// The pages go first; the notebook then destroys their widgets with itself.
COptionsTabCtrl::~COptionsTabCtrl() = default;

COptionsAddressBarPage& COptionsTabCtrl::address_bar_page() {
  // The cast holds only while the constructor puts the address bar page at index 3.
  return static_cast<COptionsAddressBarPage&>(*pages_[3]);
}

void COptionsTabCtrl::InsertItem(int index, const std::string& title) {
  // Accepting only the next free index keeps tab i and pages_[i] the same page.
  if (index != get_n_pages() || index >= kPageCount) return;
  auto* label = Gtk::make_managed<Gtk::Label>(title);
  append_page(pages_[index]->root(), *label);
}

void COptionsTabCtrl::CreatePages() {
  current_ = 0;
  set_current_page(0);
  for (int i = 0; i < get_n_pages(); ++i) pages_[i]->OnInitDialog();
}

long COptionsTabCtrl::ApplyPages() {
  // Whatever is told of the entered values is told before the store is
  // locked for writing.
  for (int i = 0; i < get_n_pages(); ++i) pages_[i]->OnValidate();
  if (!platform::HasStore()) return platform::reg::kInvalidHandle;
  platform::Registry::Transaction tx(platform::Store());
  if (!tx.ok()) return tx.status();
  for (int i = 0; i < get_n_pages(); ++i) {
    // Each page's writes open transactions of their own within this one. Returning early skips the
    // Commit below, so what earlier pages wrote does not stay.
    if (long e = pages_[i]->OnOK()) return e;
  }
  if (long e = tx.Commit()) return e;
  // Comes after the commit because effects such as clearing the history cannot be rolled back with
  // the store.
  for (int i = 0; i < get_n_pages(); ++i) pages_[i]->OnApplied();
  return 0;
}

void COptionsTabCtrl::OnSwitchPage(Gtk::Widget*, guint index) {
  current_ = static_cast<int>(index);
}
