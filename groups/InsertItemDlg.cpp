#include "groups/InsertItemDlg.h"

#include "groups/GroupStore.h"

CInsertItemDlg::CInsertItemDlg() : CItemDlg("/org/vextramo/ui/InsertItemDlg.ui", "insert_item_dlg") {}

void CInsertItemDlg::Write(const std::string&) { groups::WriteGroupItem(group, page, address); }
