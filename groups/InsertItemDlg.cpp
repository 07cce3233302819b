/*
 * Stores what CItemDlg::DoModal took from the fields as a new item; the opening page name is
 * ignored, as nothing is replaced.
 */
#include "groups/InsertItemDlg.h"

#include "groups/GroupStore.h"
#include "platform/I18n.h"

CInsertItemDlg::CInsertItemDlg()
    : CItemDlg("/org/vextramo/ui/InsertItemDlg.ui", "insert_item_dlg") {}

long CInsertItemDlg::Write(const std::string&) {
  return groups::InsertGroupItem(group, page, address);
}

std::string CInsertItemDlg::NotSaved(const std::string&) const {
  return platform::Compose(_("项目“%1”没有插入分组“%2”。"), {page, group});
}
