// 从其他浏览器导入: the profiles of the other browsers on this machine, each
// with its bookmark folders and (Firefox) its open windows, a tick box
// each. What is ticked goes on to the import's preview. Laid out in
// res/ui/BrowserImportDlg.ui.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "chrome/UiBuilder.h"
#include "interop/BrowserProfiles.h"

class CBrowserImportDlg : public Gtk::Dialog {
 public:
  CBrowserImportDlg();
  ~CBrowserImportDlg() override;
  CBrowserImportDlg(const CBrowserImportDlg&) = delete;
  CBrowserImportDlg& operator=(const CBrowserImportDlg&) = delete;

  // What the user chose: the ticked groups, and the profiles they come from
  // as the preview names them.
  struct Choice {
    std::vector<interop::BookmarkGroup> groups;
    std::string source;
  };
  // What one profile holds, read before the dialog shows (off the
  // window's thread: a large places database takes a while to copy).
  struct ProfileContents {
    interop::BrowserProfile profile;
    interop::BookmarkRead bookmarks;
    std::optional<interop::BookmarkRead> session;  // none without a session file
  };
  static std::vector<ProfileContents> ReadProfiles(
      const std::vector<interop::BrowserProfile>& profiles,
      const std::function<bool()>& cancelled = {});

  // Lists what the profiles hold and answers the ticked groups; none when
  // cancelled or nothing was ticked.
  Choice Run(Gtk::Window* owner, std::vector<ProfileContents> contents);

  // The rows: a row per profile, below it a row per group or one saying
  // why nothing could be read.
  struct Columns : Gtk::TreeModelColumnRecord {
    Gtk::TreeModelColumn<bool> keep;
    Gtk::TreeModelColumn<bool> can_keep;  // false on a row that says why not
    Gtk::TreeModelColumn<Glib::ustring> text;
    Gtk::TreeModelColumn<int> group;  // position in the groups read, -1 on other rows
    Columns() {
      add(keep);
      add(can_keep);
      add(text);
      add(group);
    }
  };
  const Columns& columns() const { return columns_; }
  Glib::RefPtr<Gtk::TreeStore> rows() { return rows_; }
  Gtk::TreeView& source_list() { return list_; }
  // Ticks or unticks a row as a click on its box does; a profile row takes
  // its groups with it.
  void Toggle(const Gtk::TreeModel::Path& path);

 private:
  explicit CBrowserImportDlg(CUiBuilder&& ui);
  void Fill(std::vector<ProfileContents> contents);

  CUiBuilder ui_;
  Columns columns_;
  Glib::RefPtr<Gtk::TreeStore> rows_;
  Gtk::TreeView& list_;
  // The groups read, with the label of their profile.
  std::vector<std::pair<interop::BookmarkGroup, std::string>> read_;
};
