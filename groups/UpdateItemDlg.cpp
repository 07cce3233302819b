#include "groups/UpdateItemDlg.h"

#include "groups/GroupStore.h"

CUpdateItemDlg::CUpdateItemDlg() : CItemDlg("/org/vextramo/ui/UpdateItemDlg.ui", "update_item_dlg") {}

void CUpdateItemDlg::Write(const std::string& opened_page) {
  groups::ReplaceGroupItem(group, opened_page, page, address);
}
