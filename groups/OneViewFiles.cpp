// The group tree's files: export of groups to a ".tbg" file or a bookmark
// file, and import of such files into the store through the preview.
#include <cstdio>

#include "groups/GroupFile.h"
#include "groups/GroupFileReader.h"
#include "groups/OneView.h"
#include "interop/BookmarkHtml.h"
#include "interop/ProfileFile.h"
#include "platform/I18n.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "platform/Paths.h"
#include "platform/Registry.h"

namespace {

namespace mb = platform::mb;
constexpr const char* kWarningCaption = N_("Vextramo 警告   ");
// What the user is told when reading or writing an open file fails.
constexpr const char* kCommandFailed = N_("命令无效。");

}  // namespace

std::string COneView::ChooseSaveFile(const std::string& suggested,
                                     const std::string& filter_name,
                                     const std::string& extension) {
  Gtk::FileChooserDialog chooser(_("另存为"), Gtk::FILE_CHOOSER_ACTION_SAVE);
  if (Gtk::Window* owner = Owner()) chooser.set_transient_for(*owner);
  chooser.add_button(_("取消"), Gtk::RESPONSE_CANCEL);
  chooser.add_button(_("保存"), Gtk::RESPONSE_ACCEPT);
  chooser.set_default_response(Gtk::RESPONSE_ACCEPT);
  auto filter = Gtk::FileFilter::create();
  filter->set_name(filter_name);
  filter->add_pattern("*" + extension);
  chooser.add_filter(filter);
  chooser.set_current_name(suggested);
  // The file written may be the chosen name with the extension appended,
  // so that is the file whose replacement is asked about.
  chooser.set_do_overwrite_confirmation(false);
  std::string out;
  for (;;) {
    if (platform::RunModal(chooser) != Gtk::RESPONSE_ACCEPT) return {};
    std::string path = chooser.get_filename();
    if (path.empty()) return {};
    out = path;
    // A group file always gets its extension (the file name gives the
    // group's name when it comes back); a bookmark file only when none
    // was typed.
    if (extension == ".tbg" || !g_str_has_suffix(path.c_str(), extension.c_str())) out += extension;
    if (!Glib::file_test(out, Glib::FILE_TEST_EXISTS)) break;
    if (platform::MessageBox(&chooser,
                             platform::Compose(_("%1 已存在。\n要替换它吗?"),
                                               {Glib::filename_display_basename(out)}),
                             _("另存为"), mb::kYesNo | mb::kIconExclamation) == platform::id::kYes) {
      break;
    }
  }
  chooser.hide();
  return out;
}

void COneView::WriteExportFile(const std::string& out, const std::string& bytes) {
  Glib::RefPtr<Gio::File> file = Gio::File::create_for_path(out);
  Glib::RefPtr<Gio::FileOutputStream> stream;
  try {
    stream = file->replace();
  } catch (const Glib::Error& e) {
    // Not a silent end: the user would take the group for exported.
    platform::MessageBox(Owner(),
                         platform::Compose(_("无法创建文件 %1\n%2"),
                                           {Glib::filename_display_name(out), e.what()}),
                         "",
                         mb::kOk | mb::kIconStop);
    return;
  }
  try {
    gsize written = 0;
    stream->write_all(bytes, written);
    stream->close();
  } catch (const Glib::Error&) {
    platform::MessageBox(Owner(), _(kCommandFailed), "", mb::kOk | mb::kIconStop);
  }
}

void COneView::ExportGroupFile() {
  Gtk::TreeIter it = SelectedGroup();
  if (!it) return;
  std::string group = Glib::ustring((*it)[columns_.name]);
  // A group name may hold characters no file name can ("/" would name a
  // folder), so the name offered is made of it as a page's Save As does.
  std::string out =
      ChooseSaveFile(platform::SafeFileName(group, _("分组")), "TabGroup Files (*.tbg)", ".tbg");
  if (out.empty()) return;
  // The header names the file as typed, without the extension added.
  std::string typed = Glib::filename_display_basename(out);
  typed.resize(typed.size() - 4);
  WriteExportFile(out, groups::EncodeGroupFile(typed, groups::ReadGroupItems(group)));
}

void COneView::ExportBookmarkFile() {
  Gtk::TreeIter it = SelectedGroup();
  if (!it) return;
  std::string group = Glib::ustring((*it)[columns_.name]);
  ExportBookmarks({group}, platform::SafeFileName(group, _("分组")) + ".html");
}

void COneView::ExportAllBookmarks() { ExportBookmarks(groups::ListGroups(), "bookmarks.html"); }

void COneView::ExportBookmarks(const std::vector<std::string>& names,
                               const std::string& suggested) {
  std::string out = ChooseSaveFile(suggested, _("书签文件 (*.html)"), ".html");
  if (out.empty()) return;
  std::vector<interop::BookmarkGroup> found;
  for (const std::string& name : names) {
    interop::BookmarkGroup& group = found.emplace_back();
    group.name = name;
    for (const groups::TitledItem& item : groups::ReadTitledItems(name)) {
      // The page's title when the store keeps one (an imported bookmark's,
      // not its name made unique). Else the name; but saved tabs are named
      // by their position ("0", "1", ...), which is no title: those go out
      // as their address.
      bool numbered = item.name.find_first_not_of("0123456789") == std::string::npos;
      const std::string& title =
          !item.title.empty() ? item.title : numbered ? item.address : item.name;
      group.items.push_back({title, item.address, item.saved});
    }
  }
  WriteExportFile(out, interop::EncodeBookmarkHtml(found, g_get_real_time() / G_USEC_PER_SEC));
}

void COneView::PreparePreviewSoon() {
  Glib::signal_idle().connect_once(sigc::mem_fun(*this, &COneView::PreparePreview));
}

void COneView::PreparePreview() { preview_dialog().Prepare(); }

std::string COneView::ChooseOpenFile(const std::string& filter_name,
                                     const std::vector<std::string>& patterns) {
  Gtk::FileChooserDialog chooser(_("打开"), Gtk::FILE_CHOOSER_ACTION_OPEN);
  if (Gtk::Window* owner = Owner()) chooser.set_transient_for(*owner);
  chooser.add_button(_("取消"), Gtk::RESPONSE_CANCEL);
  chooser.add_button(_("打开"), Gtk::RESPONSE_ACCEPT);
  chooser.set_default_response(Gtk::RESPONSE_ACCEPT);
  auto filter = Gtk::FileFilter::create();
  filter->set_name(filter_name);
  for (const std::string& pattern : patterns) filter->add_pattern(pattern);
  chooser.add_filter(filter);
  if (platform::RunModal(chooser) != Gtk::RESPONSE_ACCEPT) return {};
  std::string path = chooser.get_filename();
  chooser.hide();
  return path;
}

void COneView::ImportGroupFile() {
  // The file dialog is gone before the import starts.
  std::string path = ChooseOpenFile(_("分组数据文件   (*.tbg)"), {"*.tbg"});
  if (path.empty()) return;

  // The group is named after the file: its name without the last four
  // characters (News.tbg gives News).
  std::string file_name = Glib::filename_display_basename(path);
  std::optional<std::string> name = groups::GroupNameFromFileName(file_name);
  if (!name) {
    platform::MessageBox(Owner(),
                         platform::Compose(_("文件名 \"%1\" 太短, 无法得到分组名称.\n"
                                             "分组名称是文件名去掉最后四个字符, 例如 News.tbg 得到 News."),
                                           {file_name}),
                         _(kWarningCaption), mb::kOk | mb::kIconInformation);
    return;
  }
  std::string group = groups::SafeGroupName(*name);

  PreparePreviewSoon();
  std::optional<groups::DecodedGroupFile> decoded = ReadImportFile(path, file_name);
  if (!decoded) return;
  groups::StoreGroups store = groups::ReadStoreGroups();
  // Comparing a large file's addresses with the store's takes a while: off
  // the window's thread too.
  std::vector<groups::PlannedGroup> plan;
  bool planned = false;
  progress_dialog().Run(Owner(), platform::Compose(_("正在读取 %1 ..."), {file_name}),
                       [&](platform::Worker::Control& control) {
                         plan = groups::PlanImport(
                             {groups::GroupFromItems(group, decoded->items)}, store,
                             groups::FoundTitles::kPageNames);
                         planned = !control.cancelled();
                         // Freeing a million items takes a while too.
                         std::vector<groups::GroupItem>().swap(decoded->items);
                       });
  if (!planned || plan.empty()) return;
  plan[0].skipped_lines = decoded->skipped_lines;
  PreviewAndWrite(std::move(plan), store, file_name);
}

void COneView::ImportBookmarkFile() {
  std::string path =
      ChooseOpenFile(_("书签文件 (*.html, *.htm)"), {"*.html", "*.htm", "*.HTML", "*.HTM"});
  if (path.empty()) return;
  std::string file_name = Glib::filename_display_basename(path);

  // Reading and parsing a large file off the window's thread.
  std::vector<interop::BookmarkGroup> found;
  std::string error;
  bool read = false;
  const std::string loose = interop::GroupNameFromBookmarkFile(file_name);
  PreparePreviewSoon();
  progress_dialog().Run(Owner(), platform::Compose(_("正在读取 %1 ..."), {file_name}),
                       [&, path](platform::Worker::Control& control) {
                         std::optional<std::string> bytes = interop::ReadProfileFile(
                             path, groups::kMaxGroupFileBytes, &error);
                         if (!bytes || control.cancelled()) return;
                         control.SetProgress(0.5);
                         found = interop::DecodeBookmarkHtml(*bytes, loose);
                         read = !control.cancelled();
                       });
  if (!read) {
    if (!error.empty()) {
      platform::MessageBox(Owner(), Glib::ustring::compose(_("无法读取 %1:\n%2"), file_name, error),
                           _(platform::kFailureCaption), mb::kOk | mb::kIconStop);
    }
    return;
  }
  if (found.empty()) {
    platform::MessageBox(Owner(),
                         Glib::ustring::compose(_("%1 中没有书签。"), file_name),
                         _(kWarningCaption), mb::kOk | mb::kIconInformation);
    return;
  }
  ImportGroups(found, file_name);
}

void COneView::ImportFromBrowsers() {
  std::vector<interop::BrowserProfile> profiles = interop::FindBrowserProfiles(
      profile_roots_ ? *profile_roots_ : interop::ProfileRoots::FromEnvironment());
  if (profiles.empty()) {
    platform::MessageBox(Owner(), _("没有找到 Firefox、Chromium、Chrome 或 GNOME Web 的书签。"),
                         _(kWarningCaption), mb::kOk | mb::kIconInformation);
    return;
  }
  // The profiles' files are read off the window's thread, with progress
  // and cancel when that takes a while.
  std::vector<CBrowserImportDlg::ProfileContents> contents;
  bool cancelled = false;
  PreparePreviewSoon();
  progress_dialog().Run(Owner(), _("正在读取其他浏览器的书签 ..."),
                       [&](platform::Worker::Control& control) {
                         contents = CBrowserImportDlg::ReadProfiles(
                             profiles, [&control] { return control.cancelled(); });
                         cancelled = control.cancelled();
                       });
  if (cancelled) return;
  CBrowserImportDlg::Choice choice = browser_dialog().Run(Owner(), std::move(contents));
  if (choice.groups.empty()) return;
  ImportGroups(choice.groups, choice.source);
}

bool COneView::ImportGroups(const std::vector<interop::BookmarkGroup>& found,
                            const std::string& source) {
  groups::StoreGroups store = groups::ReadStoreGroups();
  return PreviewAndWrite(groups::PlanImport(found, store), store, source);
}

bool COneView::PreviewAndWrite(std::vector<groups::PlannedGroup> plan,
                               const groups::StoreGroups& store, const std::string& shown_name) {
  std::optional<groups::ImportChoice> choice = preview_dialog().Run(Owner(), shown_name, plan);
  if (!choice) return false;
  std::vector<groups::GroupWrite> writes;
  bool chosen = false;
  progress_dialog().Run(Owner(), Glib::ustring::compose(_("正在载入 %1 ..."), shown_name),
                       [&](platform::Worker::Control& control) {
                         writes = groups::ChooseWrites(plan, *choice, store);
                         chosen = !control.cancelled();
                         std::vector<groups::PlannedGroup>().swap(plan);
                       });
  if (!chosen) return false;
  if (writes.empty()) return false;
  // A new name gets a tree item and a menu item once the store holds the
  // group; an existing group keeps its place.
  std::vector<std::string> fresh;
  for (const groups::GroupWrite& write : writes) {
    if (!groups::GroupExists(write.group)) fresh.push_back(write.group);
  }
  const std::string first = writes[0].group;
  const size_t count = writes.size();
  long e = WriteImportedGroups(std::move(writes), shown_name);
  if (e == platform::reg::kCancelled) return false;
  if (e) {
    platform::ShowStoreFailure(
        Owner(),
        count == 1 ? platform::Compose(_("文件“%1”没有载入分组“%2”。"), {shown_name, first})
                   : std::string(Glib::ustring::compose(_("“%1”没有载入 %2 个分组。"),
                                                        shown_name, count)),
        e);
    return false;
  }
  // Under a search, the search runs once for all of them.
  for (const std::string& group : fresh) {
    if (search_words_.empty()) AppendGroupItem(group);
    imported_.emit(group);
  }
  if (!search_words_.empty() && !fresh.empty()) ApplySearch();
  return true;
}

std::optional<groups::DecodedGroupFile> COneView::ReadImportFile(const std::string& path,
                                                                 const std::string& shown_name) {
  groups::GroupFileRead read;
  progress_dialog().Run(Owner(), platform::Compose(_("正在读取 %1 ..."), {shown_name}),
                       [&read, path](platform::Worker::Control& control) {
                         read = groups::ReadGroupFile(
                             path, {[&control] { return control.cancelled(); },
                                    [&control](double f) { control.SetProgress(f); }});
                       });
  if (read.status == groups::ReadStatus::kCancelled) return std::nullopt;
  if (read.status != groups::ReadStatus::kDone) {
    platform::MessageBox(Owner(), groups::ReadFailureText(read, shown_name),
                         _(platform::kFailureCaption), mb::kOk | mb::kIconStop);
    return std::nullopt;
  }
  return std::move(read.file);
}

long COneView::WriteImportedGroups(std::vector<groups::GroupWrite> writes,
                                   const std::string& shown_name) {
  // The worker writes through a connection of its own, as one transaction;
  // the window's connection sees the groups once they are committed.
  std::unique_ptr<platform::Registry> connection = platform::Store().Reopen();
  if (!connection) return platform::reg::kAccessDenied;
  long result = platform::reg::kSuccess;
  size_t total = 0;
  for (const groups::GroupWrite& write : writes) total += write.items.size();
  std::string text = writes.size() == 1
                         ? platform::Compose(_("正在把 %1 写入分组 %2 ..."), {shown_name, writes[0].group})
                         : std::string(Glib::ustring::compose(_("正在把 %1 写入 %2 个分组 ..."),
                                                              shown_name, writes.size()));
  // The job holds the only reference to the connection.
  auto store = std::make_shared<std::unique_ptr<platform::Registry>>(std::move(connection));
  progress_dialog().Run(Owner(), text, [&, store, total](platform::Worker::Control& control) {
    result = groups::WriteImport(
        **store, writes, [&control] { return control.cancelled(); },
        [&control, total](size_t written) {
          control.SetProgress(total ? double(written) / double(total) : 1.0);
        });
    // Closing the connection and freeing a million items take a while:
    // not on the window's thread.
    store->reset();
    std::vector<groups::GroupWrite>().swap(writes);
  });
  return result;
}
