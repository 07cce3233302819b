// The page name and address of a new item of a group; the group editor runs
// it for Insert, and the dialog writes the item itself when OK is pressed.
// The dialog is laid out in res/ui/InsertItemDlg.ui.
#pragma once

#include "groups/ItemDlg.h"

class CInsertItemDlg : public CItemDlg {
 public:
  CInsertItemDlg();

 private:
  // Adds the item unless the group already has one of that name.
  long Write(const std::string& opened_page) override;
  std::string NotSaved(const std::string& opened_page) const override;
};
