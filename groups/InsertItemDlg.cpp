#include "groups/InsertItemDlg.h"

#include "groups/GroupStore.h"

CInsertItemDlg::CInsertItemDlg()
    : CItemDlg("/org/vextramo/ui/InsertItemDlg.ui", "insert_item_dlg") {}

long CInsertItemDlg::Write(const std::string&) {
  return groups::WriteGroupItem(group, page, address);
}

std::string CInsertItemDlg::NotSaved(const std::string&) const {
  return "项目“" + page + "”没有插入分组“" + group + "”。";
}
