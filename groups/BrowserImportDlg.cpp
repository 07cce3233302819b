/*
 * Shows the profiles read from other browsers as a two-level tree with tick boxes and answers the
 * ticked groups. ReadProfiles gathers the contents and needs no dialog; Run then passes them to
 * Fill, waits for the answer and collects the result. The tree holds only texts and ticks: the
 * groups themselves lie in read_, and each group row carries its position there. Rows and read_
 * are therefore filled and cleared together.
 */
#include "groups/BrowserImportDlg.h"

#include "platform/I18n.h"
#include "platform/Modal.h"

namespace {

// Positive, so it cannot collide with GTK's own response codes, which are negative.
constexpr int kImport = 1;

}  // namespace

CBrowserImportDlg::CBrowserImportDlg()
    : CBrowserImportDlg(CUiBuilder("/org/vextramo/ui/BrowserImportDlg.ui")) {}

// The base takes its widget from ui before ui is moved into ui_. The members rely on their
// declaration order: columns_ before rows_, ui_ before list_.
CBrowserImportDlg::CBrowserImportDlg(CUiBuilder&& ui)
    : Gtk::Dialog(GTK_DIALOG(ui.object("browser_import_dlg", GTK_TYPE_DIALOG))),
      ui_(std::move(ui)),
      rows_(Gtk::TreeStore::create(columns_)),
      list_(ui_.get_widget<Gtk::TreeView>("source_list")) {
  list_.set_model(rows_);
  list_.set_headers_visible(false);
  auto* column = Gtk::make_managed<Gtk::TreeViewColumn>();
  auto* tick = Gtk::make_managed<Gtk::CellRendererToggle>();
  // The renderer only reports a click; the tick changes when Toggle writes the model.
  tick->signal_toggled().connect(
      [this](const Glib::ustring& path) { Toggle(Gtk::TreeModel::Path(path)); });
  column->pack_start(*tick, false);
  column->add_attribute(tick->property_active(), columns_.keep);
  column->add_attribute(tick->property_visible(), columns_.can_keep);
  auto* text = Gtk::make_managed<Gtk::CellRendererText>();
  column->pack_start(*text, true);
  column->add_attribute(text->property_text(), columns_.text);
  list_.append_column(*column);
  ui_.get_widget<Gtk::Button>("import_button").signal_clicked().connect([this] {
    response(kImport);
  });
  ui_.get_widget<Gtk::Button>("cancel_button").signal_clicked().connect([this] {
    response(Gtk::RESPONSE_CANCEL);
  });
}

CBrowserImportDlg::~CBrowserImportDlg() = default;

std::vector<CBrowserImportDlg::ProfileContents> CBrowserImportDlg::ReadProfiles(
    const std::vector<interop::BrowserProfile>& profiles, const std::function<bool()>& cancelled) {
  std::vector<ProfileContents> contents;
  for (const interop::BrowserProfile& profile : profiles) {
    // Asked between profiles only, so a read under way is finished and the profiles read so far
    // are still returned.
    if (cancelled && cancelled()) break;
    ProfileContents& c = contents.emplace_back();
    c.profile = profile;
    c.bookmarks = interop::ReadProfileBookmarks(profile);
    if (!profile.session_file.empty()) c.session = interop::ReadProfileSession(profile);
  }
  return contents;
}

CBrowserImportDlg::Choice CBrowserImportDlg::Run(Gtk::Window* owner,
                                                 std::vector<ProfileContents> contents) {
  if (owner) set_transient_for(*owner);
  Fill(std::move(contents));
  ui_.get_widget<Gtk::Button>("import_button").grab_focus();
  int answer = platform::RunModal(*this);
  hide();
  Choice choice;
  // Any other answer, closing the window included, leaves the choice empty.
  if (answer == kImport) {
    std::vector<std::string> sources;
    for (Gtk::TreeRow profile : rows_->children()) {
      for (Gtk::TreeRow row : profile.children()) {
        int g = row[columns_.group];
        // Rows with an error text carry -1 and have nothing in read_ to take.
        if (g < 0 || !row[columns_.keep]) continue;
        auto& [group, label] = read_[static_cast<size_t>(g)];
        choice.groups.push_back(std::move(group));
        // Rows of one profile are adjacent, so comparing with the last label is enough: ticks in
        // A, A and B give "A, B".
        if (sources.empty() || sources.back() != label) sources.push_back(label);
      }
    }
    for (const std::string& s : sources) choice.source += (choice.source.empty() ? "" : ", ") + s;
  }
  // The chosen groups were moved out of read_, so the rows must not outlive this call.
  rows_->clear();
  read_.clear();
  return choice;
}

void CBrowserImportDlg::Fill(std::vector<ProfileContents> contents) {
  rows_->clear();
  read_.clear();
  for (ProfileContents& c : contents) {
    const interop::BrowserProfile& profile = c.profile;
    Gtk::TreeRow head = *rows_->append();
    head[columns_.keep] = false;
    head[columns_.can_keep] = true;
    head[columns_.text] = profile.Label();
    head[columns_.group] = -1;
    auto add = [&](const interop::BookmarkRead& read, const std::string& prefix) {
      if (!read.error.empty()) {
        Gtk::TreeRow row = *rows_->append(head.children());
        row[columns_.can_keep] = false;
        row[columns_.text] = prefix + read.error;
        row[columns_.group] = -1;
        return;
      }
      for (const interop::BookmarkGroup& group : read.groups) {
        Gtk::TreeRow row = *rows_->append(head.children());
        row[columns_.keep] = false;
        row[columns_.can_keep] = true;
        row[columns_.text] =
            Glib::ustring::compose(ngettext("%1%2 (%3 项)", "%1%2 (%3 项)", group.items.size()),
                                   prefix, group.name, group.items.size());
        // Taken before the group is appended, so it is the group's own index: three bookmark
        // folders get 0 to 2, and the same profile's first session group gets 3.
        row[columns_.group] = static_cast<int>(read_.size());
        read_.emplace_back(group, profile.Label());
      }
    };
    add(c.bookmarks, "");
    if (c.session) add(*c.session, _("打开的标签: "));
  }
  list_.expand_all();
}

// A profile is ticked while at least one of its groups is. With one of three groups ticked, a
// click on the profile therefore clears them all, and a second click ticks all three.
void CBrowserImportDlg::Toggle(const Gtk::TreeModel::Path& path) {
  Gtk::TreeIter it = rows_->get_iter(path);
  if (!it || !(*it)[columns_.can_keep]) return;
  Gtk::TreeRow row = *it;
  bool keep = !row[columns_.keep];
  row[columns_.keep] = keep;
  for (Gtk::TreeRow child : row.children()) {
    if (child[columns_.can_keep]) child[columns_.keep] = keep;
  }
  if (Gtk::TreeIter parent = row.parent()) {
    bool any = false;
    for (Gtk::TreeRow child : parent->children()) any = any || child[columns_.keep];
    (*parent)[columns_.keep] = any;
  }
}
