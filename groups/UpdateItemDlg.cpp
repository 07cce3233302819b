/*
 * Supplies the two steps that differ for an update: replacing the item stored under the name the
 * dialog opened with, and the message that names that item when nothing was saved.
 */
#include "groups/UpdateItemDlg.h"

#include "groups/GroupStore.h"
#include "platform/I18n.h"

CUpdateItemDlg::CUpdateItemDlg()
    : CItemDlg("/org/vextramo/ui/UpdateItemDlg.ui", "update_item_dlg") {}

long CUpdateItemDlg::Write(const std::string& opened_page) {
  return groups::ReplaceGroupItem(group, opened_page, page, address);
}

std::string CUpdateItemDlg::NotSaved(const std::string& opened_page) const {
  return platform::Compose(_("分组“%1”的项目“%2”没有更新。"), {group, opened_page});
}
