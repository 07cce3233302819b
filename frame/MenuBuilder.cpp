#include "frame/MenuBuilder.h"

#include "res/StringTable.h"

CMenuBuilder::CMenuBuilder(CommandSink run, PromptSink prompt)
    : run_(std::move(run)), prompt_(std::move(prompt)) {}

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

Gtk::MenuItem* CMenuBuilder::Make(const res::MenuItem& item) {
  if (!item.text) return Gtk::make_managed<Gtk::SeparatorMenuItem>();
  Gtk::MenuItem* entry = item.check
                             ? Gtk::make_managed<Gtk::CheckMenuItem>(Label(item.text), true)
                             : Gtk::make_managed<Gtk::MenuItem>(Label(item.text), true);
  std::string key = KeyText(item.text);
  if (!key.empty()) {
    // The shortcut label as the resource writes it, right-aligned.
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 24);
    auto* label = Gtk::make_managed<Gtk::Label>(Label(item.text), true);
    label->set_xalign(0);
    auto* keys = Gtk::make_managed<Gtk::Label>(key);
    keys->get_style_context()->add_class("accelerator");
    keys->set_xalign(1);
    row->pack_start(*label, true, true);
    row->pack_end(*keys, false, false);
    entry->remove();
    entry->add(*row);
    label->set_mnemonic_widget(*entry);
  }
  if (!item.items.empty()) {
    auto* menu = Gtk::make_managed<Gtk::Menu>();
    Fill(*menu, item.items);
    entry->set_submenu(*menu);
  } else if (item.id > 0) {
    int id = item.id;
    items_[id] = entry;
    if (auto* check = dynamic_cast<Gtk::CheckMenuItem*>(entry)) {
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
  for (const res::MenuItem& item : items) shell.append(*Make(item));
  shell.show_all();
}

Gtk::MenuItem* CMenuBuilder::Item(int id) const {
  auto it = items_.find(id);
  return it == items_.end() ? nullptr : it->second;
}

Gtk::Menu* CMenuBuilder::Popup(Gtk::MenuBar& bar, int position) const {
  auto children = bar.get_children();
  if (position < 0 || position >= static_cast<int>(children.size())) return nullptr;
  auto* top = dynamic_cast<Gtk::MenuItem*>(children[position]);
  return top ? top->get_submenu() : nullptr;
}

void CMenuBuilder::SetChecked(int id, bool checked) {
  if (auto* check = dynamic_cast<Gtk::CheckMenuItem*>(Item(id))) {
    setting_check_ = true;
    check->set_active(checked);
    setting_check_ = false;
  }
}
