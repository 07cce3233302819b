// The page name and address of an existing item of a group; the group
// editor runs it for Update, and the dialog writes the change itself when OK
// is pressed. The dialog is laid out in res/ui/UpdateItemDlg.ui.
#pragma once

#include "groups/ItemDlg.h"

class CUpdateItemDlg : public CItemDlg {
 public:
  CUpdateItemDlg();

 private:
  // The item of the name the dialog was opened with goes, and the item as
  // typed comes, in one change.
  long Write(const std::string& opened_page) override;
  std::string NotSaved(const std::string& opened_page) const override;
};
