// The preview every import shows before it writes: per target group the
// items it will add, each with a tick box and a word when its address is
// already in that group or in others, and the entries it skips with the
// reason. The user adds all, only the new ones, or replaces the groups;
// 取消 writes nothing. Laid out in res/ui/ImportPreviewDlg.ui.
#pragma once

#include <gtkmm.h>

#include <optional>
#include <string>
#include <vector>

#include "chrome/UiBuilder.h"
#include "groups/ImportPlan.h"

class CImportPreviewDlg : public Gtk::Dialog {
 public:
  CImportPreviewDlg();
  ~CImportPreviewDlg() override;
  CImportPreviewDlg(const CImportPreviewDlg&) = delete;
  CImportPreviewDlg& operator=(const CImportPreviewDlg&) = delete;

  // The items listed one by one, over all groups; the rest of each group
  // stands as one line.
  static constexpr size_t kListedItems = 1000;

  // Works out the dialog's styles, fonts and sizes while it is hidden, which
  // its first show would do otherwise, in the middle of an import. Meant for
  // an idle moment while the import reads and plans.
  void Prepare();

  // Shows `plan`, read from `source` (a file name or a browser's profile),
  // and answers the choice, or none for 取消. The ticks go back into `plan`.
  std::optional<groups::ImportChoice> Run(Gtk::Window* owner, const std::string& source,
                                          std::vector<groups::PlannedGroup>& plan);

  // The rows: a row per group, its items below it.
  struct Columns : Gtk::TreeModelColumnRecord {
    Gtk::TreeModelColumn<bool> keep;
    Gtk::TreeModelColumn<Glib::ustring> name;
    Gtk::TreeModelColumn<Glib::ustring> address;
    Gtk::TreeModelColumn<Glib::ustring> state;
    Gtk::TreeModelColumn<int> group;  // the planned group's position
    Gtk::TreeModelColumn<int> item;   // the item's position, -1 on a group row
    Columns() {
      add(keep);
      add(name);
      add(address);
      add(state);
      add(group);
      add(item);
    }
  };
  struct SkippedColumns : Gtk::TreeModelColumnRecord {
    Gtk::TreeModelColumn<Glib::ustring> group;
    Gtk::TreeModelColumn<Glib::ustring> entry;
    Gtk::TreeModelColumn<Glib::ustring> reason;
    SkippedColumns() {
      add(group);
      add(entry);
      add(reason);
    }
  };
  const Columns& columns() const { return columns_; }
  const SkippedColumns& skipped_columns() const { return skipped_columns_; }
  Glib::RefPtr<Gtk::TreeStore> rows() { return rows_; }
  Glib::RefPtr<Gtk::ListStore> skipped_rows() { return skipped_rows_; }
  Gtk::TreeView& item_list() { return list_; }
  Gtk::TreeView& skipped_list() { return skipped_list_; }
  Gtk::Label& summary_label() { return summary_; }
  // Ticks or unticks a row as a click on its box does: a group row takes
  // its items with it.
  void Toggle(const Gtk::TreeModel::Path& path);

 private:
  explicit CImportPreviewDlg(CUiBuilder&& ui);
  void Fill(const std::string& source);
  // The ticks of the rows into the plan.
  void TakeTicks();

  CUiBuilder ui_;
  Columns columns_;
  SkippedColumns skipped_columns_;
  Glib::RefPtr<Gtk::TreeStore> rows_;
  Glib::RefPtr<Gtk::ListStore> skipped_rows_;
  Gtk::TreeView& list_;
  Gtk::TreeView& skipped_list_;
  Gtk::Label& summary_;
  std::vector<groups::PlannedGroup>* plan_ = nullptr;
};
