// Menu icons for the main frame: every menu item whose command has a picture
// in a tool bar resource (165, a tool bar that is never shown) shows that
// picture in a box left of its text (the theme's symbolic icons, in the
// colour of the item's text and sharp at the screen's scale); a checked item without a picture
// shows a check mark in a sunken box, a chosen radio item a small dot. Each item's shortcut text is
// taken from the frame's live accelerator table in place of the text the menu resource writes after
// the tab. Mnemonic keys in an open menu run the one item they name, or step through several.
//
// The manager works on the items that the menu builder tags with their
// command id and resource text; items that carry no tag are left alone.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "res/Menus.h"

class CCoolMenuManager : public sigc::trackable {
 public:
  using AcceleratorTable = std::vector<res::Accelerator>;
  using AcceleratorSource = std::function<const AcceleratorTable*()>;

  // What the manager keeps on each item it may convert.
  struct MenuItemTag {
    static constexpr unsigned kTag = 0x3064696D;  // "mid0"
    unsigned tag = kTag;
    int id = 0;        // the command id; 0 for an item that opens a submenu
    std::string text;  // the resource text, shortcut part as built by AppendAcceleratorText
    int image = -1;    // index in the image list, -1 when the command has none
  };

  // The result of a mnemonic key in an open menu.
  struct MenuChar {
    enum Action { kNone = 0, kExecute = 2, kSelect = 3 };
    Action action = kNone;
    int position = -1;
  };
  // One item of an open menu as the mnemonic rule sees it.
  struct MenuCharItem {
    bool tagged;       // an item of the manager's
    std::string text;  // its resource text
    bool highlighted;  // the item under the keyboard or pointer
  };

  CCoolMenuManager();
  ~CCoolMenuManager();
  CCoolMenuManager(const CCoolMenuManager&) = delete;
  CCoolMenuManager& operator=(const CCoolMenuManager&) = delete;

  // Serves the menus of `frame`: those of its menu bar and those attached to
  // it. `accelerators` gives the frame's table whenever a menu opens.
  bool AttachToFrame(Gtk::Window& frame, AcceleratorSource accelerators);
  // Adds the images of a tool bar resource; false when there is no such
  // resource or its images differ in size from those already added.
  bool AddToolbarImages(int id);
  // The same for a tool bar given as data; Rebuild does not load it again.
  bool AddToolbarImages(const res::ToolBarResource& bar);
  // Loads the images of the resources added by id again (the theme changed).
  void Rebuild();
  // Forgets the images, the tool bar list and the accelerator table.
  void Reset();

  // Marks an item as one the manager may convert; the builder calls it for
  // every item it makes. The item's child is a box holding the text label
  // and then the shortcut label.
  static void TagItem(Gtk::MenuItem& item, int id, const std::string& text);
  static MenuItemTag* Tag(Gtk::MenuItem& item);

  // Prepares a menu: loads the frame's table when it changed and converts
  // the menu's tagged items. Called when the menu is built and each time it
  // opens.
  void OnInitMenuPopup(Gtk::Menu& menu);

  // Copies an accelerator table; with none the shortcut texts stay as the
  // resources write them.
  void LoadAccelerators(const AcceleratorTable* table);
  // Replaces the part of `text` after its tab with the names of the
  // command's accelerators, the later table entry first, joined by ", ";
  // the part goes when the command has none (the result is then false).
  bool AppendAcceleratorText(std::string& text, int id) const;
  // The name of a key as the keyboard layout gives it.
  static std::string KeyName(unsigned key);

  // The mnemonic rule: the items whose text has a first "&" followed by `ch`
  // (letter case aside) match. One match runs it; several select the first
  // match after the highlighted item, or the first match when there is none.
  static MenuChar ResolveMenuChar(const std::vector<MenuCharItem>& items, gunichar ch);

  int ImageIndex(int id) const;
  int image_count() const { return image_count_; }
  // Image `index` of the list, or null.
  Glib::RefPtr<Gdk::Pixbuf> Image(int index) const;
  // The same picture with `scale` device pixels per pixel when the frame's
  // screen has that scale, else as Image(index).
  Glib::RefPtr<Gdk::Pixbuf> Image(int index, int scale) const;
  // Whether the picture is a symbolic icon, drawn in the text's colour.
  bool IsSymbolic(int index) const;
  int box_width() const { return box_width_; }
  int box_height() const { return box_height_; }

  // Draws an image as the menus show it disabled: embossed, a light copy
  // one pixel down and right under a shadow copy. `scale` is the image's
  // device pixels per pixel.
  static void DrawDisabledImage(const Cairo::RefPtr<Cairo::Context>& cr,
                                const Glib::RefPtr<Gdk::Pixbuf>& image, int x, int y,
                                int scale = 1);

 private:
  void HookMenu(Gtk::Menu& menu);
  void ConvertMenuItems(Gtk::Menu& menu);
  void ConvertItem(Gtk::MenuItem& item, MenuItemTag& tag);
  void ShowShortcut(Gtk::MenuItem& item, const MenuItemTag& tag);
  bool OnMenuChar(Gtk::Menu& menu, GdkEventKey* event);
  // Every menu of the frame, submenus included.
  void ForEachMenu(const std::function<void(Gtk::Menu&)>& visit);

  Gtk::Window* frame_ = nullptr;
  AcceleratorSource accelerators_;
  std::vector<int> toolbar_ids_;
  // Makes the pictures of the commands added, once asked for one.
  void MakePictures() const;

  // One pixbuf holding the images side by side, as the tool bar bitmaps do,
  // and the same at the frame's scale when that is more than one; made from
  // picture_ids_ when first needed.
  mutable Glib::RefPtr<Gdk::Pixbuf> images_;
  mutable Glib::RefPtr<Gdk::Pixbuf> images_scaled_;
  int scale_ = 1;
  mutable std::vector<bool> symbolic_;
  std::vector<int> picture_ids_;  // the command of each picture, in strip order
  int image_count_ = 0;
  mutable int made_count_ = 0;  // the pictures in the strips made so far
  std::map<int, int> image_map_;
  // The command's entries of the copied table, in table order.
  std::map<int, std::vector<res::Accelerator>> accelerator_map_;
  bool has_accelerators_ = false;
  AcceleratorTable accelerator_copy_;
  int image_width_ = 0, image_height_ = 0;
  int box_width_ = 0, box_height_ = 0;
};
