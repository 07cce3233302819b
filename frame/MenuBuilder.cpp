#include "frame/MenuBuilder.h"

#include "platform/I18n.h"
#include "res/StringTable.h"

CMenuBuilder::CMenuBuilder(CommandSink run, PromptSink prompt)
    : run_(std::move(run)), prompt_(std::move(prompt)) {}

// Converts "&" mnemonics to GTK's "_" and drops the tab and the shortcut after it: "Save
// &As_x\tF12" gives "Save _As__x", and "&&" gives a plain "&".
std::string CMenuBuilder::Label(const std::string& text) {
  std::string shown = text.substr(0, text.find('\t'));
  std::string out;
  for (size_t i = 0; i < shown.size(); ++i) {
    char c = shown[i];
    if (c == '&' && i + 1 < shown.size() && shown[i + 1] == '&') {
      out += '&';
      ++i;
    } else if (c == '&') {
      out += '_';
    } else if (c == '_') {
      out += "__";
    } else {
      out += c;
    }
  }
  return out;
}

std::string CMenuBuilder::KeyText(const std::string& text) {
  size_t tab = text.find('\t');
  return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

// The manager's copy of a name has every "&" doubled, so a name never gives
// its item a mnemonic letter.
std::string CMenuBuilder::NameText(const std::string& name) {
  std::string text;
  for (char c : name) {
    text += c;
    if (c == '&') text += '&';
  }
  return text;
}

Gtk::MenuItem* CMenuBuilder::MakeNameItem(const std::string& name, int id) {
  auto* entry = Gtk::make_managed<Gtk::MenuItem>();
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  auto* label = Gtk::make_managed<Gtk::Label>(name, false);
  label->set_xalign(0);
  // A long name (a page title, a file name) is shortened at its end so the
  // menu keeps a usual width; the whole name is the item's tool tip.
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  label->set_max_width_chars(kNameItemChars);
  if (g_utf8_strlen(name.c_str(), -1) > kNameItemChars) entry->set_tooltip_text(name);
  auto* keys = Gtk::make_managed<Gtk::Label>();
  keys->get_style_context()->add_class("accelerator");
  row->pack_start(*label, true, true);
  row->pack_end(*keys, false, false);
  entry->add(*row);
  row->show_all();
  keys->hide();
  keys->set_no_show_all(true);
  CCoolMenuManager::TagItem(*entry, id, NameText(name));
  return entry;
}

void CMenuBuilder::SetNameItemText(Gtk::MenuItem& item, const std::string& name) {
  auto* row = dynamic_cast<Gtk::Box*>(item.get_child());
  if (!row) return;
  // Once the menu has been shown the row starts with the picture box; the
  // name is the label that is not the shortcut part.
  for (Gtk::Widget* child : row->get_children()) {
    auto* label = dynamic_cast<Gtk::Label*>(child);
    if (label && !label->get_style_context()->has_class("accelerator")) {
      label->set_text(name);
      break;
    }
  }
  if (g_utf8_strlen(name.c_str(), -1) > kNameItemChars) {
    item.set_tooltip_text(name);
  } else {
    item.set_has_tooltip(false);
  }
  if (CCoolMenuManager::MenuItemTag* tag = CCoolMenuManager::Tag(item)) tag->text = NameText(name);
}

Gtk::MenuItem* CMenuBuilder::Make(const res::MenuItem& item, Gtk::RadioMenuItem::Group* radio_group) {
  if (!item.text) return Gtk::make_managed<Gtk::SeparatorMenuItem>();
  // The resource texts are shown in the user's language where a
  // catalogue has them.
  const char* text = _(item.text);
  Gtk::MenuItem* entry = nullptr;
  if (item.radio) {
    entry = Gtk::make_managed<Gtk::RadioMenuItem>(*radio_group);
  } else if (item.check) {
    entry = Gtk::make_managed<Gtk::CheckMenuItem>();
  } else {
    entry = Gtk::make_managed<Gtk::MenuItem>();
  }
  // The text left, the shortcut label as the resource writes it right; the
  // menu-icon manager puts the picture before them and rewrites the shortcut.
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  auto* label = Gtk::make_managed<Gtk::Label>(Label(text), true);
  label->set_xalign(0);
  auto* keys = Gtk::make_managed<Gtk::Label>(KeyText(text));
  keys->get_style_context()->add_class("accelerator");
  keys->set_xalign(1);
  keys->set_margin_start(24);
  row->pack_start(*label, true, true);
  row->pack_end(*keys, false, false);
  entry->add(*row);
  label->set_mnemonic_widget(*entry);
  row->show_all();
  keys->set_visible(!KeyText(text).empty());
  keys->set_no_show_all(true);
  CCoolMenuManager::TagItem(*entry, item.items.empty() ? item.id : 0, text);
  if (!item.items.empty()) {
    auto* menu = Gtk::make_managed<Gtk::Menu>();
    if (filling_later_) {
      later_.emplace_back(menu, &item.items);
    } else {
      Fill(*menu, item.items);
    }
    entry->set_submenu(*menu);
  } else if (item.id > 0) {
    int id = item.id;
    items_.emplace(id, entry);
    if (auto* radio = dynamic_cast<Gtk::RadioMenuItem*>(entry)) {
      radio->signal_toggled().connect([this, id, radio] {
        if (!setting_check_ && radio->get_active()) run_(id);
      });
    } else if (auto* check = dynamic_cast<Gtk::CheckMenuItem*>(entry)) {
      check->signal_toggled().connect([this, id] {
        if (!setting_check_) run_(id);
      });
    } else {
      entry->signal_activate().connect([this, id] { run_(id); });
    }
    std::string prompt = res::Prompt(id);
    entry->signal_select().connect([this, prompt] { prompt_(prompt); });
    entry->signal_deselect().connect([this] { prompt_(res::Prompt(57345)); });
  }
  return entry;
}

void CMenuBuilder::Fill(Gtk::MenuShell& shell, const std::vector<res::MenuItem>& items) {
  // Radio items that follow one another form one group.
  Gtk::RadioMenuItem::Group group;
  for (const res::MenuItem& item : items) {
    // Any other item, a separator included, ends the run, so the next radio item starts a new
    // group.
    if (!item.radio) group = Gtk::RadioMenuItem::Group();
    shell.append(*Make(item, &group));
  }
  shell.show_all();
  // Comes after the items are appended, so the manager sees the whole menu; a menu bar is not
  // passed to it.
  if (auto* menu = dynamic_cast<Gtk::Menu*>(&shell); menu && manager_) manager_->OnInitMenuPopup(*menu);
}

void CMenuBuilder::FillBarLater(Gtk::MenuBar& bar, const std::vector<res::MenuItem>& items) {
  filling_later_ = true;
  Gtk::RadioMenuItem::Group group;
  for (const res::MenuItem& item : items) {
    Gtk::MenuItem* entry = Make(item, &group);
    // Ahead of the toolkit, which opens the entry's menu on selection.
    entry->signal_select().connect([this] { EnsureFilled(); }, false);
    bar.append(*entry);
  }
  filling_later_ = false;
  bar.show_all();
}

void CMenuBuilder::EnsureFilled() {
  if (later_.empty()) return;
  // Taken first: what the fill tells may ask for items again.
  auto later = std::move(later_);
  later_.clear();
  for (auto& [menu, items] : later) Fill(*menu, *items);
  auto checks = std::move(checks_later_);
  checks_later_.clear();
  for (auto [id, checked] : checks) SetChecked(id, checked);
  filled_.emit();
}

Gtk::MenuItem* CMenuBuilder::Item(int id) {
  EnsureFilled();
  auto it = items_.find(id);
  return it == items_.end() ? nullptr : it->second;
}

Gtk::Menu* CMenuBuilder::Popup(Gtk::MenuBar& bar, int position) {
  EnsureFilled();
  auto children = bar.get_children();
  if (position < 0 || position >= static_cast<int>(children.size())) return nullptr;
  auto* top = dynamic_cast<Gtk::MenuItem*>(children[position]);
  return top ? top->get_submenu() : nullptr;
}

void CMenuBuilder::SetChecked(int id, bool checked) {
  if (!filled()) {
    checks_later_[id] = checked;
    return;
  }
  if (auto* check = dynamic_cast<Gtk::CheckMenuItem*>(Item(id))) {
    setting_check_ = true;
    check->set_active(checked);
    setting_check_ = false;
  }
}
