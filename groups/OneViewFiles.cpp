// The group tree's group files: export of the selected group to a ".tbg"
// file and import of such a file into the store.
#include <cstdio>

#include "groups/GroupFile.h"
#include "groups/OneView.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"

namespace {

namespace mb = platform::mb;
constexpr const char* kWarningCaption = "Vextramo 警告   ";
// What the user is told when reading or writing an open file fails.
constexpr const char* kCommandFailed = "命令无效。";

// The whole file, or nothing when it cannot be opened; `failed` tells a read
// that broke off after the file was opened.
bool ReadWholeFile(const std::string& path, std::string* bytes, bool* failed) {
  *failed = false;
  // Read only: a read-only file imports as well as any other.
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  char buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes->append(buffer, n);
  *failed = std::ferror(file) != 0;
  std::fclose(file);
  return !*failed;
}

}  // namespace

void COneView::ExportGroupFile() {
  Gtk::TreeIter it = SelectedGroup();
  if (!it) return;
  std::string group = Glib::ustring((*it)[columns_.name]);

  Gtk::FileChooserDialog chooser("另存为", Gtk::FILE_CHOOSER_ACTION_SAVE);
  if (Gtk::Window* owner = Owner()) chooser.set_transient_for(*owner);
  chooser.add_button("取消", Gtk::RESPONSE_CANCEL);
  chooser.add_button("保存", Gtk::RESPONSE_ACCEPT);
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
                             Glib::filename_display_basename(out) + " 已存在。\n要替换它吗?",
                             "另存为", mb::kYesNo | mb::kIconExclamation) == platform::id::kYes) {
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
                         "无法创建文件 " + Glib::filename_display_name(out) + "\n" + e.what(), "",
                         mb::kOk | mb::kIconStop);
    return;
  }
  try {
    gsize written = 0;
    stream->write_all(bytes, written);
    stream->close();
  } catch (const Glib::Error&) {
    platform::MessageBox(Owner(), kCommandFailed, "", mb::kOk | mb::kIconStop);
  }
}

void COneView::ImportGroupFile() {
  Gtk::FileChooserDialog chooser("打开", Gtk::FILE_CHOOSER_ACTION_OPEN);
  if (Gtk::Window* owner = Owner()) chooser.set_transient_for(*owner);
  chooser.add_button("取消", Gtk::RESPONSE_CANCEL);
  chooser.add_button("打开", Gtk::RESPONSE_ACCEPT);
  chooser.set_default_response(Gtk::RESPONSE_ACCEPT);
  auto filter = Gtk::FileFilter::create();
  filter->set_name("分组数据文件   (*.tbg)");
  filter->add_pattern("*.tbg");
  chooser.add_filter(filter);
  if (platform::RunModal(chooser) != Gtk::RESPONSE_ACCEPT) return;
  std::string path = chooser.get_filename();
  chooser.hide();
  if (path.empty()) return;

  // The group is named after the file: its name without the last four
  // characters (News.tbg gives News).
  std::string file_name = Glib::filename_display_basename(path);
  std::optional<std::string> name = groups::GroupNameFromFileName(file_name);
  if (!name) {
    platform::MessageBox(Owner(),
                         "文件名 \"" + file_name +
                             "\" 太短, 无法得到分组名称.\n"
                             "分组名称是文件名去掉最后四个字符, 例如 News.tbg 得到 News.",
                         kWarningCaption, mb::kOk | mb::kIconInformation);
    return;
  }
  std::string group = groups::SafeGroupName(*name);

  std::string bytes;
  bool failed = false;
  if (!ReadWholeFile(path, &bytes, &failed)) {
    if (failed) platform::MessageBox(Owner(), kCommandFailed, "", mb::kOk | mb::kIconStop);
    return;
  }
  groups::DecodedGroupFile decoded = groups::DecodeGroupFile(bytes);
  // A new name gets a tree item and a menu item; an existing group keeps its
  // items and gains the file's.
  bool is_new = !groups::GroupExists(group);
  if (long e = groups::WriteGroupItems(group, decoded.items)) {
    platform::ShowStoreFailure(Owner(), "文件“" + file_name + "”没有载入分组“" + group + "”。", e);
    return;
  }
  if (is_new) {
    AppendGroupItem(group);
    imported_.emit(group);
  }
  if (decoded.skipped_lines > 0) {
    platform::MessageBox(
        Owner(), "文件中有 " + std::to_string(decoded.skipped_lines) + " 行不是分组项目, 已跳过.",
        kWarningCaption, mb::kOk | mb::kIconInformation);
  }
}
