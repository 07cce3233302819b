// The group tree's group files: export of the selected group to a ".tbg"
// file and import of such a file into the store.
#include <cstdio>

#include "groups/GroupFile.h"
#include "groups/GroupFileReader.h"
#include "groups/OneView.h"
#include "platform/I18n.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"
#include "platform/Registry.h"

namespace {

namespace mb = platform::mb;
constexpr const char* kWarningCaption = N_("Vextramo 警告   ");
// What the user is told when reading or writing an open file fails.
constexpr const char* kCommandFailed = N_("命令无效。");

}  // namespace

void COneView::ExportGroupFile() {
  Gtk::TreeIter it = SelectedGroup();
  if (!it) return;
  std::string group = Glib::ustring((*it)[columns_.name]);

  Gtk::FileChooserDialog chooser(_("另存为"), Gtk::FILE_CHOOSER_ACTION_SAVE);
  if (Gtk::Window* owner = Owner()) chooser.set_transient_for(*owner);
  chooser.add_button(_("取消"), Gtk::RESPONSE_CANCEL);
  chooser.add_button(_("保存"), Gtk::RESPONSE_ACCEPT);
  chooser.set_default_response(Gtk::RESPONSE_ACCEPT);
  auto filter = Gtk::FileFilter::create();
  filter->set_name("TabGroup Files (*.tbg)");
  filter->add_pattern("*.tbg");
  chooser.add_filter(filter);
  chooser.set_current_name(group);
  // The file written is the chosen name with ".tbg" appended, so that is the
  // file whose replacement is asked about.
  chooser.set_do_overwrite_confirmation(false);
  std::string path, out;
  for (;;) {
    if (platform::RunModal(chooser) != Gtk::RESPONSE_ACCEPT) return;
    path = chooser.get_filename();
    if (path.empty()) return;
    out = path + ".tbg";
    if (!Glib::file_test(out, Glib::FILE_TEST_EXISTS)) break;
    if (platform::MessageBox(&chooser,
                             platform::Compose(_("%1 已存在。\n要替换它吗?"),
                                               {Glib::filename_display_basename(out)}),
                             _("另存为"), mb::kYesNo | mb::kIconExclamation) == platform::id::kYes) {
      break;
    }
  }
  chooser.hide();

  std::string bytes =
      groups::EncodeGroupFile(Glib::filename_display_basename(path), groups::ReadGroupItems(group));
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

std::string COneView::ChooseImportFile() {
  Gtk::FileChooserDialog chooser(_("打开"), Gtk::FILE_CHOOSER_ACTION_OPEN);
  if (Gtk::Window* owner = Owner()) chooser.set_transient_for(*owner);
  chooser.add_button(_("取消"), Gtk::RESPONSE_CANCEL);
  chooser.add_button(_("打开"), Gtk::RESPONSE_ACCEPT);
  chooser.set_default_response(Gtk::RESPONSE_ACCEPT);
  auto filter = Gtk::FileFilter::create();
  filter->set_name(_("分组数据文件   (*.tbg)"));
  filter->add_pattern("*.tbg");
  chooser.add_filter(filter);
  if (platform::RunModal(chooser) != Gtk::RESPONSE_ACCEPT) return {};
  return chooser.get_filename();
}

void COneView::ImportGroupFile() {
  // The file dialog is gone before the import starts.
  std::string path = ChooseImportFile();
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

  std::optional<groups::DecodedGroupFile> decoded = ReadImportFile(path, file_name);
  if (!decoded) return;
  // A new name gets a tree item and a menu item once the store holds the
  // group; an existing group keeps its items and gains the file's.
  bool is_new = !groups::GroupExists(group);
  long e = WriteImportedItems(group, std::move(decoded->items), file_name);
  if (e == platform::reg::kCancelled) return;
  if (e) {
    platform::ShowStoreFailure(Owner(), platform::Compose(_("文件“%1”没有载入分组“%2”。"), {file_name, group}), e);
    return;
  }
  if (is_new) {
    AppendGroupItem(group);
    imported_.emit(group);
  }
  if (decoded->skipped_lines > 0) {
    platform::MessageBox(Owner(),
                         platform::Compose(_("文件中有 %1 行不是分组项目或是脚本地址 (javascript:, data:), 已跳过."),
                                           {std::to_string(decoded->skipped_lines)}),
                         _(kWarningCaption), mb::kOk | mb::kIconInformation);
  }
}

std::optional<groups::DecodedGroupFile> COneView::ReadImportFile(const std::string& path,
                                                                 const std::string& shown_name) {
  groups::GroupFileRead read;
  progress_dialog_.Run(Owner(), platform::Compose(_("正在读取 %1 ..."), {shown_name}),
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

long COneView::WriteImportedItems(const std::string& group, std::vector<groups::GroupItem> items,
                                  const std::string& shown_name) {
  // The worker writes through a connection of its own, as one transaction;
  // the window's connection sees the group once it is committed.
  std::unique_ptr<platform::Registry> connection = platform::Store().Reopen();
  if (!connection) return platform::reg::kAccessDenied;
  long result = platform::reg::kSuccess;
  // The job holds the only reference to the connection.
  auto store = std::make_shared<std::unique_ptr<platform::Registry>>(std::move(connection));
  progress_dialog_.Run(Owner(), platform::Compose(_("正在把 %1 写入分组 %2 ..."), {shown_name, group}),
                       [&, store](platform::Worker::Control& control) {
                         result = groups::WriteGroupItems(
                             **store, group, items, [&control] { return control.cancelled(); },
                             [&control, n = items.size()](size_t written) {
                               control.SetProgress(n ? double(written) / double(n) : 1.0);
                             });
                         // Closing the connection and freeing a million
                         // items take a while: not on the window's thread.
                         store->reset();
                         std::vector<groups::GroupItem>().swap(items);
                       });
  return result;
}
