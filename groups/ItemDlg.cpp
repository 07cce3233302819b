/*
 * Runs the modal loop the item dialogs share. The caller's group, page and address go in, OK
 * copies the fields back, and the subclass's Write stores them. Zero from Write ends the loop,
 * while a failure is reported and the dialog runs again with the typed text.
 */
#include "groups/ItemDlg.h"

#include "platform/I18n.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "platform/Registry.h"

CItemDlg::CItemDlg(const char* resource, const char* dialog_id)
    : CItemDlg(CUiBuilder(resource), dialog_id) {}

// The base initializer must read ui before the move into ui_ empties it.
CItemDlg::CItemDlg(CUiBuilder&& ui, const char* dialog_id)
    : Gtk::Dialog(GTK_DIALOG(ui.object(dialog_id, GTK_TYPE_DIALOG))),
      ui_(std::move(ui)),
      page_edit_(ui_.get_widget<Gtk::Entry>("page_edit")),
      address_edit_(ui_.get_widget<Gtk::Entry>("address_edit")),
      ok_(ui_.get_widget<Gtk::Button>("ok_button")),
      cancel_(ui_.get_widget<Gtk::Button>("cancel_button")) {
  ok_.signal_clicked().connect([this] { response(platform::id::kOk); });
  cancel_.signal_clicked().connect([this] { response(platform::id::kCancel); });
}

CItemDlg::~CItemDlg() = default;

int CItemDlg::DoModal(Gtk::Window* owner) {
  if (owner) set_transient_for(*owner);
  page_edit_.set_text(page);
  address_edit_.set_text(address);
  page_edit_.grab_focus();
  // OK overwrites page on every try, so the opening name is kept apart for Write and NotSaved.
  const std::string opened_page = page;
  for (;;) {
    // Any other answer, Esc included, leaves without writing.
    if (platform::RunModal(*this) != platform::id::kOk) break;
    page = page_edit_.get_text();
    address = address_edit_.get_text();
    long e = Write(opened_page);
    if (e == 0) {
      hide();
      return platform::id::kOk;
    }
    if (e == platform::reg::kAlreadyExists) {
      // Item names are unique within a group: writing would replace the
      // other item's address.
      platform::MessageBox(
          this, platform::Compose(_("分组“%1”中已有名为“%2”的项目。请换一个名称。"), {group, page}),
          _("Vextramo 警告   "), platform::mb::kOk | platform::mb::kIconInformation);
      continue;
    }
    platform::ShowStoreFailure(this, NotSaved(opened_page), e);
  }
  hide();
  return platform::id::kCancel;
}
