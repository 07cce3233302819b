#include "groups/UpdateItemDlg.h"

#include "groups/GroupStore.h"

CUpdateItemDlg::CUpdateItemDlg()
    : CItemDlg("/org/vextramo/ui/UpdateItemDlg.ui", "update_item_dlg") {}

long CUpdateItemDlg::Write(const std::string& opened_page) {
  return groups::ReplaceGroupItem(group, opened_page, page, address);
}

std::string CUpdateItemDlg::NotSaved(const std::string& opened_page) const {
  return "分组“" + group + "”的项目“" + opened_page + "”没有更新。";
}
