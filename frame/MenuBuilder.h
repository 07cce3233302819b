// Builds toolkit menus from the menu tables of the resources: "&" marks the
// mnemonic, the text after a tab is the shortcut label, each item runs its
// command id and shows its status prompt while highlighted. Every item is
// tagged for the menu-icon manager, which gives it its picture and its live
// shortcut names once the builder has one.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "chrome/CoolMenuManager.h"
#include "res/Menus.h"

class CMenuBuilder {
 public:
  using CommandSink = std::function<void(int)>;
  using PromptSink = std::function<void(const std::string&)>;

  CMenuBuilder(CommandSink run, PromptSink prompt);

  // The manager that converts the menus built from now on.
  void SetMenuManager(CCoolMenuManager* manager) { manager_ = manager; }

  // Appends the entries to `shell` (a menu bar or a menu).
  void Fill(Gtk::MenuShell& shell, const std::vector<res::MenuItem>& items);
  // Appends the entries to `bar` with their menus left empty, for
  // EnsureFilled to fill: at the latest when the user first comes to an
  // entry of the bar, or when an item is asked for.
  void FillBarLater(Gtk::MenuBar& bar, const std::vector<res::MenuItem>& items);
  // Fills what FillBarLater left empty, then tells signal_filled.
  void EnsureFilled();
  bool filled() const { return later_.empty(); }
  sigc::signal<void()>& signal_filled() { return filled_; }

  // The item built first for a command id, or null; the menus are filled
  // first.
  Gtk::MenuItem* Item(int id);
  // An item for a name the user gave (a group, a favorite, a folder): shown
  // as it is, with no mnemonic taken from it, laid out like the items built
  // from the resources so that its text lines up with theirs. `id` is the
  // command the item stands for, 0 for a submenu.
  static Gtk::MenuItem* MakeNameItem(const std::string& name, int id);
  // The characters of a name that such an item shows before it is shortened.
  static constexpr int kNameItemChars = 60;
  // Gives an item made by MakeNameItem another name.
  static void SetNameItemText(Gtk::MenuItem& item, const std::string& name);
  // The popup at a position of the menu bar.
  Gtk::Menu* Popup(Gtk::MenuBar& bar, int position);

  // The label the toolkit shows for a resource text: "&" becomes the
  // mnemonic mark, "_" is doubled, the part after the tab goes.
  static std::string Label(const std::string& text);
  // The part after the tab, "" when there is none.
  static std::string KeyText(const std::string& text);

  // True while the builder itself changes a check item.
  bool setting_check() const { return setting_check_; }
  // A check item of a menu not filled yet takes the state when it is.
  void SetChecked(int id, bool checked);

 private:
  static std::string NameText(const std::string& name);
  Gtk::MenuItem* Make(const res::MenuItem& item, Gtk::RadioMenuItem::Group* radio_group);

  CommandSink run_;
  CCoolMenuManager* manager_ = nullptr;
  PromptSink prompt_;
  std::map<int, Gtk::MenuItem*> items_;
  bool setting_check_ = false;
  // The menus of the bar still to fill, with their entries.
  std::vector<std::pair<Gtk::Menu*, const std::vector<res::MenuItem>*>> later_;
  bool filling_later_ = false;  // Make leaves the menus it makes empty
  std::map<int, bool> checks_later_;
  sigc::signal<void()> filled_;
};
