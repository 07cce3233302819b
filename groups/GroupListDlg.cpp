/*
 * Takes a group name from the list or the keyboard and accepts it once it suits the mode. DoModal
 * refills the list from the store and the field from `name`, then runs the dialog. A click copies
 * a row into the field, and OnOK judges the field's text, not the selection: it calls response for
 * a name that passes and otherwise returns with the dialog still open. Saving or replacing the
 * group is left to the caller.
 */
#include "groups/GroupListDlg.h"

#include "groups/GroupStore.h"
#include "groups/ListColumns.h"
#include "platform/I18n.h"
#include "platform/MessageBox.h"
#include "platform/Modal.h"

namespace {

constexpr const char* kWarningCaption = N_("Vextramo 警告   ");

}  // namespace

CGroupListDlg::CGroupListDlg() : CGroupListDlg(CUiBuilder("/org/vextramo/ui/GroupListDlg.ui")) {}

// The base class is built before the members, so it takes the dialog from the parameter; only then
// is that moved into ui_, which serves the widgets.
CGroupListDlg::CGroupListDlg(CUiBuilder&& ui)
    : Gtk::Dialog(GTK_DIALOG(ui.object("group_list_dlg", GTK_TYPE_DIALOG))),
      ui_(std::move(ui)),
      rows_(Gtk::ListStore::create(columns_)),
      list_(ui_.get_widget<Gtk::TreeView>("group_list")),
      edit_(ui_.get_widget<Gtk::Entry>("name_edit")),
      ok_(ui_.get_widget<Gtk::Button>("ok_button")),
      cancel_(ui_.get_widget<Gtk::Button>("cancel_button")) {
  list_.set_model(rows_);
  groups::AddListColumn(list_, _("分组名称     "), columns_.name, 50);
  list_.get_selection()->set_mode(Gtk::SELECTION_SINGLE);
  list_.set_grid_lines(Gtk::TREE_VIEW_GRID_LINES_BOTH);
  list_.add_events(Gdk::BUTTON_RELEASE_MASK);
  // False connects the handler ahead of the tree view's own, which could otherwise end the event
  // first.
  list_.signal_button_release_event().connect(sigc::mem_fun(*this, &CGroupListDlg::OnListRelease),
                                              false);
  ok_.signal_clicked().connect(sigc::mem_fun(*this, &CGroupListDlg::OnOK));
}

CGroupListDlg::~CGroupListDlg() = default;

const char* CGroupListDlg::OkCaption(Mode mode) {
  switch (mode) {
    case kOrganize:
      return _("整理分组资料     ");
    case kSaveAs:
      return _("将分组项目另存为");
    case kAddToGroup:
      return _("添加到分组项目 ");
  }
  return "";
}

int CGroupListDlg::DoModal(Gtk::Window* owner) {
  if (owner) set_transient_for(*owner);
  rows_->clear();
  for (const std::string& group : groups::ListGroups()) (*rows_->append())[columns_.name] = group;
  list_.get_selection()->unselect_all();
  ok_.set_label(OkCaption(mode));
  edit_.set_text(name);
  edit_.grab_focus();
  // Typing goes on behind whatever the caller put in the field.
  edit_.set_position(-1);
  int response = platform::RunModal(*this);
  hide();
  // Esc and closing give codes of GTK's own, so everything but kOk becomes kCancel. `name` may
  // have changed even then, by a click or a refused OK.
  return response == platform::id::kOk ? platform::id::kOk : platform::id::kCancel;
}

bool CGroupListDlg::OnListRelease(GdkEventButton* event) {
  if (event->button != 1) return false;
  // The press has already moved the selection by now; with no row selected the field keeps its
  // text.
  if (Gtk::TreeIter it = list_.get_selection()->get_selected()) {
    name = Glib::ustring((*it)[columns_.name]);
    edit_.set_text(name);
  }
  return false;
}

int CGroupListDlg::Message(const std::string& text, const std::string& caption, unsigned type) {
  return platform::MessageBox(this, text, caption, type);
}

void CGroupListDlg::OnOK() {
  namespace mb = platform::mb;
  name = edit_.get_text();
  if (mode != kSaveAs) {
    if (groups::GroupExists(name)) {
      response(platform::id::kOk);
    } else {
      // Whichever button is pressed, the dialog stays for another name.
      Message(
          _("你输入的分组名称并不在上面的列表中               \n请输入正确的分组名称 .              "),
          _(kWarningCaption), mb::kOkCancel | mb::kIconInformation);
    }
    return;
  }
  if (name.empty()) {
    Message(_("请输入分组名称                ."), _(kWarningCaption),
            mb::kOkCancel | mb::kIconInformation);
    return;
  }
  if (!groups::IsValidGroupName(name)) {
    // A backslash would name a key below another group.
    Message(_("分组名称中不能含有 \\ 字符."), _(kWarningCaption), mb::kOk | mb::kIconInformation);
    return;
  }
  // A new name needs no question. Its row goes into the list alone, and the next DoModal clears
  // it.
  if (!groups::GroupExists(name)) {
    (*rows_->append())[columns_.name] = name;
    response(platform::id::kOk);
    return;
  }
  // Cancel only declines the overwrite: no response is sent, so another name can be typed.
  if (Message(_("你想要重新写入已存在的分组项目吗?              "), _("重写信息         "),
              mb::kOkCancel | mb::kIconQuestion) == platform::id::kOk) {
    response(platform::id::kOk);
  }
}
