#include "chrome/CoolMenuManager.h"

#include <algorithm>
#include <cmath>

#include "platform/ScreenStyle.h"

namespace {

// The keys under which GObject data hangs on the widgets: the tag on a menu item, and on a menu
// the mark that its signals are already connected.
constexpr const char* kTagKey = "vextramo-menu-item-tag";
constexpr const char* kHookedKey = "vextramo-cool-menu";

// The colours of the three-dimensional edges and of a checked item's box.
struct Rgb {
  double r, g, b;
};
constexpr Rgb kHighlight{1.0, 1.0, 1.0};
constexpr Rgb kShadow{128 / 255.0, 128 / 255.0, 128 / 255.0};
constexpr Rgb kLight{227 / 255.0, 227 / 255.0, 227 / 255.0};

void SetColour(const Cairo::RefPtr<Cairo::Context>& cr, const Rgb& c, double alpha = 1) {
  cr->set_source_rgba(c.r, c.g, c.b, alpha);
}

// A one-pixel edge around (x, y, w, h): `top_left` along the top and left,
// `bottom_right` along the bottom and right; `alpha` lets the theme's
// highlight show through it.
void DrawEdge(const Cairo::RefPtr<Cairo::Context>& cr, int x, int y, int w, int h,
              const Rgb& top_left, const Rgb& bottom_right, double alpha = 1) {
  SetColour(cr, top_left, alpha);
  cr->rectangle(x, y, w - 1, 1);
  cr->rectangle(x, y, 1, h - 1);
  cr->fill();
  SetColour(cr, bottom_right, alpha);
  cr->rectangle(x, y + h - 1, w, 1);
  cr->rectangle(x + w - 1, y, 1, h);
  cr->fill();
}

// The toolkit's own check indicator would draw a second mark: the items the
// manager draws hide it.
void InstallStyle() {
  // The class in these selectors must be the one ConvertItem adds to an item, or the toolkit's
  // mark appears beside the manager's.
  platform::AddScreenStyle(
      "menuitem.vextramo-cool > check, menuitem.vextramo-cool > radio {"
      " -gtk-icon-source: none; min-width: 0; min-height: 0; margin: 0; padding: 0;"
      " border: none; background: none; box-shadow: none; }\n");
}

// The picture of a command the icon theme cannot give: a sheet of paper,
// `scale` device pixels to each of its `width` x `height` pixels.
Glib::RefPtr<Gdk::Pixbuf> PlainPicture(int width, int height, int scale) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width * scale, height * scale);
  auto cr = Cairo::Context::create(surface);
  cr->scale(scale, scale);
  // The folded corner is a quarter of the width: at width 16 it is 4, so the outline leaves the
  // top edge at x = 9.5 and meets the right edge at y = 5.5. The half-pixel coordinates let a line
  // of width 1 cover whole pixels instead of blurring over two.
  double w = width, h = height, fold = std::round(w / 4);
  cr->move_to(2.5, 1.5);
  cr->line_to(w - 2.5 - fold, 1.5);
  cr->line_to(w - 2.5, 1.5 + fold);
  cr->line_to(w - 2.5, h - 1.5);
  cr->line_to(2.5, h - 1.5);
  cr->close_path();
  cr->set_source_rgb(1, 1, 1);
  cr->fill_preserve();
  cr->set_source_rgb(0.35, 0.35, 0.35);
  cr->set_line_width(1);
  cr->stroke();
  cr->move_to(w - 2.5 - fold, 1.5);
  cr->line_to(w - 2.5 - fold, 1.5 + fold);
  cr->line_to(w - 2.5, 1.5 + fold);
  cr->stroke();
  return Gdk::Pixbuf::create(surface, 0, 0, width * scale, height * scale);
}

// A command's picture from the icon theme at `scale` device pixels per
// pixel. A symbolic icon comes in black on transparent: the menus draw it
// in the colour of the item's text.
Glib::RefPtr<Gdk::Pixbuf> Picture(int id, int width, int height, int scale, bool* symbolic) {
  *symbolic = false;
  // Theme icons are square, so the longer side is asked for and the result is squeezed to the
  // cell. For a 16 x 15 picture at scale 2 the icon comes as 32 x 32 and is scaled to 32 x 30.
  const int size = std::max(width, height);
  if (const char* icon = res::MenuImageIcon(id)) {
    try {
      auto theme = Gtk::IconTheme::get_default();
      Gtk::IconInfo info = theme->lookup_icon(icon, size, scale, Gtk::ICON_LOOKUP_FORCE_SIZE);
      if (info) {
        const Gdk::RGBA black("#000000");
        bool was_symbolic = false;
        // All four colours are black, so a symbolic icon carries its shape in the alpha channel
        // alone, which is what on_draw needs to use it as a mask. Other icons load in their own
        // colours and leave was_symbolic false.
        Glib::RefPtr<Gdk::Pixbuf> pixbuf =
            info.load_symbolic(black, black, black, black, was_symbolic);
        if (pixbuf &&
            (pixbuf->get_width() != width * scale || pixbuf->get_height() != height * scale)) {
          pixbuf = pixbuf->scale_simple(width * scale, height * scale, Gdk::INTERP_BILINEAR);
        }
        if (pixbuf) {
          *symbolic = was_symbolic;
          return pixbuf->get_has_alpha() ? pixbuf : pixbuf->add_alpha(false, 0, 0, 0);
        }
      }
    } catch (const Glib::Error&) {
      // Not in the theme: the plain picture below.
    }
  }
  return PlainPicture(width, height, scale);
}

// A pixbuf as a surface of `scale` device pixels per pixel, to be drawn at
// its size in pixels.
Cairo::RefPtr<Cairo::Surface> ScaledSurface(const Glib::RefPtr<Gdk::Pixbuf>& image, int scale) {
  cairo_surface_t* surface = gdk_cairo_surface_create_from_pixbuf(image->gobj(), scale, nullptr);
  // The true argument makes the wrapper take over the reference that the C call returned. With
  // false it would add one of its own, and the surface would leak at each drawing.
  return Cairo::RefPtr<Cairo::Surface>(new Cairo::Surface(surface, true));
}

// The box left of an item's text: the command's picture, or the check mark
// or radio dot of a check or radio item.
class CoolFace : public Gtk::DrawingArea {
 public:
  CoolFace(int box_width, int box_height) : box_width_(box_width), box_height_(box_height) {
    set_size_request(box_width, box_height);
  }
  // What the box shows: the picture at one device pixel per pixel, the same
  // at `scale` (or null), and whether it is symbolic.
  struct Shown {
    Glib::RefPtr<Gdk::Pixbuf> image;
    Glib::RefPtr<Gdk::Pixbuf> scaled;
    bool symbolic = false;
  };
  // The picture comes from `source` when the box is first drawn, so that a
  // menu built long before it opens costs no pictures until then.
  void SetPicture(sigc::slot<Shown()> source, int scale) {
    source_ = std::move(source);
    fetched_ = false;
    image_.reset();
    scaled_.reset();
    symbolic_ = false;
    scale_ = scale;
    queue_draw();
  }
  void SetBox(int w, int h) {
    box_width_ = w;
    box_height_ = h;
    set_size_request(w, h);
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    Gtk::MenuItem* item = nullptr;
    for (Gtk::Widget* w = get_parent(); w && !item; w = w->get_parent()) {
      item = dynamic_cast<Gtk::MenuItem*>(w);
    }
    if (!item) return false;
    Fetch();
    bool disabled = !item->is_sensitive();
    bool selected = (item->get_state_flags() & Gtk::STATE_FLAG_PRELIGHT) != 0;
    auto* check = dynamic_cast<Gtk::CheckMenuItem*>(item);
    bool checked = check && check->get_active();
    bool radio = check && (dynamic_cast<Gtk::RadioMenuItem*>(item) || check->get_draw_as_radio());

    int bw = box_width_, bh = box_height_;
    int bx = 0, by = (get_allocated_height() - bh) >> 1;
    if (image_) {
      int ix = bx + ((bw - image_->get_width()) >> 1);
      int iy = by + ((bh - image_->get_height()) >> 1);
      const bool sharp = scaled_ && get_scale_factor() == scale_;
      const Glib::RefPtr<Gdk::Pixbuf>& pixels = sharp ? scaled_ : image_;
      const int scale = sharp ? scale_ : 1;
      if (!disabled) {
        if (checked && !selected) {
          SetColour(cr, kLight);
          cr->rectangle(bx, by, bw, bh);
          cr->fill();
        }
        if (selected || checked) {
          if (checked) {
            DrawEdge(cr, bx, by, bw, bh, kShadow, kHighlight);
          } else {
            // Raised over the highlight, in a tone of the highlight's own.
            DrawEdge(cr, bx, by, bw, bh, kHighlight, kShadow, 0.5);
          }
        }
        Cairo::RefPtr<Cairo::Surface> picture = ScaledSurface(pixels, scale);
        if (symbolic_) {
          // In the colour of the item's text, as the toolkit draws symbolic
          // icons: dark on the menu, light on the highlight.
          Gdk::Cairo::set_source_rgba(
              cr, item->get_style_context()->get_color(item->get_state_flags()));
          cr->mask(picture, ix, iy);
        } else {
          cr->set_source(picture, ix, iy);
          cr->paint();
        }
      } else {
        CCoolMenuManager::DrawDisabledImage(cr, pixels, ix, iy, scale);
      }
      return true;
    }
    if (!checked) return true;
    // The check mark's bitmap is narrower than the box: the edge goes one
    // pixel outside it.
    constexpr int kMark = 13;
    int mx = bx + ((bw - kMark) >> 1), my = by + ((bh - kMark) >> 1);
    if (!selected) {
      SetColour(cr, kLight);
      cr->rectangle(mx, my, kMark, kMark);
      cr->fill();
    }
    DrawEdge(cr, mx - 1, my - 1, kMark + 2, kMark + 2, kShadow, kHighlight);
    Gdk::RGBA ink = item->get_style_context()->get_color(item->get_state_flags());
    if (disabled) ink.set_rgba(kShadow.r, kShadow.g, kShadow.b);
    Gdk::Cairo::set_source_rgba(cr, ink);
    if (radio) {
      // A dot of four pixels, centred.
      cr->arc(mx + kMark / 2.0, my + kMark / 2.0, 2.0, 0, 2 * M_PI);
      cr->fill();
    } else {
      cr->set_line_width(2);
      cr->move_to(mx + 3, my + 6.5);
      cr->line_to(mx + 5.5, my + 9);
      cr->line_to(mx + 10, my + 3.5);
      cr->stroke();
    }
    return true;
  }

 private:
  void Fetch() {
    if (fetched_) return;
    fetched_ = true;
    // Empty once the manager that gave it is gone.
    if (source_.empty()) return;
    Shown picture = source_();
    image_ = std::move(picture.image);
    scaled_ = std::move(picture.scaled);
    symbolic_ = picture.symbolic;
  }

  int box_width_, box_height_;
  sigc::slot<Shown()> source_;
  bool fetched_ = true;
  Glib::RefPtr<Gdk::Pixbuf> image_;
  Glib::RefPtr<Gdk::Pixbuf> scaled_;
  int scale_ = 1;
  bool symbolic_ = false;
};

// Order counts as well as content: the same entries in another order are a different table,
// because AppendAcceleratorText lists a command's keys by their place in it.
bool SameTable(const CCoolMenuManager::AcceleratorTable& a,
               const CCoolMenuManager::AcceleratorTable& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const res::Accelerator& x, const res::Accelerator& y) {
                      return x.key == y.key && x.modifiers == y.modifiers && x.id == y.id;
                    });
}

// The character after the first "&" of a text, or 0.
gunichar Mnemonic(const std::string& text) {
  size_t amp = text.find('&');
  if (amp == std::string::npos || amp + 1 >= text.size()) return 0;
  const char* after = text.c_str() + amp + 1;
  if (!g_utf8_validate(after, -1, nullptr)) return static_cast<unsigned char>(*after);
  return g_utf8_get_char(after);
}

// The shortcut label is told from the text label by its "accelerator" style class, not by its
// place, so the face that ConvertItem puts in front does not disturb the search.
Gtk::Label* ShortcutLabel(Gtk::MenuItem& item) {
  auto* row = dynamic_cast<Gtk::Box*>(item.get_child());
  if (!row) return nullptr;
  for (Gtk::Widget* child : row->get_children()) {
    auto* label = dynamic_cast<Gtk::Label*>(child);
    if (label && label->get_style_context()->has_class("accelerator")) return label;
  }
  return nullptr;
}

CoolFace* FaceOf(Gtk::MenuItem& item) {
  auto* row = dynamic_cast<Gtk::Box*>(item.get_child());
  if (!row) return nullptr;
  for (Gtk::Widget* child : row->get_children()) {
    if (auto* face = dynamic_cast<CoolFace*>(child)) return face;
  }
  return nullptr;
}

}  // namespace

CCoolMenuManager::CCoolMenuManager() = default;

CCoolMenuManager::~CCoolMenuManager() { Reset(); }

// The frame is kept as a plain pointer and is not owned. Its menus are converted at once with
// whatever images are loaded by then; pictures added later reach an item the next time its menu is
// shown or at a Rebuild.
bool CCoolMenuManager::AttachToFrame(Gtk::Window& frame, AcceleratorSource accelerators) {
  InstallStyle();
  frame_ = &frame;
  accelerators_ = std::move(accelerators);
  // A new icon theme brings new pictures.
  Gtk::IconTheme::get_default()->signal_changed().connect(
      sigc::mem_fun(*this, &CCoolMenuManager::Rebuild));
  // So do a screen of another scale: the pictures are made for the frame's.
  scale_ = std::max(1, frame.get_scale_factor());
  frame.property_scale_factor().signal_changed().connect([this] {
    int scale = std::max(1, frame_->get_scale_factor());
    // Remaking the pictures means loading every icon again and converting every menu, so a
    // notification that leaves the scale as it was is dropped.
    if (scale == scale_) return;
    scale_ = scale;
    Rebuild();
  });
  ForEachMenu([this](Gtk::Menu& menu) { OnInitMenuPopup(menu); });
  return true;
}

bool CCoolMenuManager::AddToolbarImages(int id) {
  const res::ToolBarResource* bar = res::FindToolBar(id);
  if (!bar) return false;
  if (!AddToolbarImages(*bar)) return false;
  // The id is recorded only after its images went in, so Rebuild repeats just the bars that were
  // accepted, in the same order. The order matters because a command in two bars keeps the picture
  // of the first.
  toolbar_ids_.push_back(id);
  return true;
}

bool CCoolMenuManager::AddToolbarImages(const res::ToolBarResource& bar) {
  if (bar.width <= 0 || bar.height <= 0) return false;
  if (image_width_ == 0) {
    image_width_ = bar.width;
    image_height_ = bar.height;
    box_width_ = bar.width + 4;
    box_height_ = bar.height + 4;
  } else if (image_width_ != bar.width || image_height_ != bar.height) {
    return false;
  }
  // The pictures are made when one is first asked for: a window shows its
  // menu bar long before a menu opens.
  for (int id : bar.ids) {
    if (id == 0) continue;
    // A command keeps the first picture it was given.
    image_map_.emplace(id, image_count_);
    picture_ids_.push_back(id);
    ++image_count_;
  }
  return true;
}

void CCoolMenuManager::MakePictures() const {
  if (made_count_ == image_count_) return;
  // One strip for all the pictures, as the tool bar bitmaps are, and the
  // same at the frame's scale when that is more than one.
  const int scaled = scale_ > 1 ? scale_ : 0;
  auto strip_of = [&](int scale) {
    auto strip = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, true, 8,
                                     std::max(1, image_count_ * image_width_ * scale),
                                     image_height_ * scale);
    strip->fill(0);
    return strip;
  };
  auto strip = strip_of(1);
  Glib::RefPtr<Gdk::Pixbuf> strip_scaled = scaled ? strip_of(scaled) : Glib::RefPtr<Gdk::Pixbuf>();
  symbolic_.clear();
  for (int next = 0; next < image_count_; ++next) {
    const int id = picture_ids_[next];
    bool symbolic = false;
    Picture(id, image_width_, image_height_, 1, &symbolic)
        ->copy_area(0, 0, image_width_, image_height_, strip, next * image_width_, 0);
    if (scaled) {
      bool unused = false;
      Picture(id, image_width_, image_height_, scaled, &unused)
          ->copy_area(0, 0, image_width_ * scaled, image_height_ * scaled, strip_scaled,
                      next * image_width_ * scaled, 0);
    }
    symbolic_.push_back(symbolic);
  }
  images_ = strip;
  images_scaled_ = strip_scaled;
  made_count_ = image_count_;
}

void CCoolMenuManager::Rebuild() {
  // The list is copied first because Reset empties it and each AddToolbarImages call fills it
  // again. Reset also drops the accelerator table, which the OnInitMenuPopup calls below fetch
  // anew.
  std::vector<int> ids = toolbar_ids_;
  Reset();
  for (int id : ids) AddToolbarImages(id);
  ForEachMenu([this](Gtk::Menu& menu) { OnInitMenuPopup(menu); });
}

void CCoolMenuManager::Reset() {
  images_.reset();
  images_scaled_.reset();
  symbolic_.clear();
  image_count_ = 0;
  made_count_ = 0;
  picture_ids_.clear();
  image_map_.clear();
  image_width_ = image_height_ = box_width_ = box_height_ = 0;
  toolbar_ids_.clear();
  accelerator_map_.clear();
  accelerator_copy_.clear();
  has_accelerators_ = false;
}

int CCoolMenuManager::ImageIndex(int id) const {
  auto it = image_map_.find(id);
  return it == image_map_.end() ? -1 : it->second;
}

Glib::RefPtr<Gdk::Pixbuf> CCoolMenuManager::Image(int index) const { return Image(index, 1); }

Glib::RefPtr<Gdk::Pixbuf> CCoolMenuManager::Image(int index, int scale) const {
  if (index < 0 || index >= image_count_) return {};
  MakePictures();
  const bool scaled = scale > 1 && scale == scale_ && images_scaled_;
  const Glib::RefPtr<Gdk::Pixbuf>& strip = scaled ? images_scaled_ : images_;
  const int s = scaled ? scale : 1;
  // A view into the strip, which it keeps alive: nothing draws into either.
  return Gdk::Pixbuf::create_subpixbuf(strip, index * image_width_ * s, 0, image_width_ * s,
                                       image_height_ * s);
}

bool CCoolMenuManager::IsSymbolic(int index) const {
  if (index >= 0 && index < image_count_) MakePictures();
  return index >= 0 && index < static_cast<int>(symbolic_.size()) && symbolic_[index];
}

// The widget owns the tag: GObject calls the deleter when the item is destroyed or tagged again. A
// pointer obtained from Tag is therefore good only until then.
void CCoolMenuManager::TagItem(Gtk::MenuItem& item, int id, const std::string& text) {
  auto* tag = new MenuItemTag;
  tag->id = id;
  tag->text = text;
  g_object_set_data_full(G_OBJECT(item.gobj()), kTagKey, tag,
                         [](gpointer data) { delete static_cast<MenuItemTag*>(data); });
}

CCoolMenuManager::MenuItemTag* CCoolMenuManager::Tag(Gtk::MenuItem& item) {
  auto* tag = static_cast<MenuItemTag*>(g_object_get_data(G_OBJECT(item.gobj()), kTagKey));
  return tag && tag->tag == MenuItemTag::kTag ? tag : nullptr;
}

void CCoolMenuManager::OnInitMenuPopup(Gtk::Menu& menu) {
  if (accelerators_) {
    const AcceleratorTable* table = accelerators_();
    // A null or empty table leaves the one already loaded in force. Loading has to come before
    // ConvertMenuItems, which reads the map built from it.
    if (table && !table->empty() && (!has_accelerators_ || !SameTable(*table, accelerator_copy_))) {
      LoadAccelerators(table);
    }
  }
  HookMenu(menu);
  ConvertMenuItems(menu);
}

void CCoolMenuManager::HookMenu(Gtk::Menu& menu) {
  // OnInitMenuPopup comes through here at every opening, so without this mark each opening would
  // connect the handlers once more. Only the presence of the value is tested.
  if (g_object_get_data(G_OBJECT(menu.gobj()), kHookedKey)) return;
  g_object_set_data(G_OBJECT(menu.gobj()), kHookedKey, this);
  // The picture box stands where the toolkit would keep room for its marks.
  menu.set_reserve_toggle_size(false);
  // Each time the menu opens its items are brought up to date. The menu is
  // shown before it measures itself and places its window, and mapped only
  // after: an item converted at map (one appended since the last opening)
  // would grow in a window already sized without its picture box.
  menu.signal_show().connect(
      sigc::bind(sigc::mem_fun(*this, &CCoolMenuManager::OnInitMenuPopup), std::ref(menu)));
  // The false connects the handler ahead of the menu's own, so a key that OnMenuChar reports as
  // handled never reaches GTK's mnemonic handling.
  menu.signal_key_press_event().connect(
      sigc::bind<0>(sigc::mem_fun(*this, &CCoolMenuManager::OnMenuChar), std::ref(menu)), false);
}

void CCoolMenuManager::ConvertMenuItems(Gtk::Menu& menu) {
  for (Gtk::Widget* child : menu.get_children()) {
    auto* item = dynamic_cast<Gtk::MenuItem*>(child);
    if (!item) continue;
    if (MenuItemTag* tag = Tag(*item)) ConvertItem(*item, *tag);
    // A submenu is only hooked here, and its items are converted when it is shown itself. Since
    // this runs at each opening, a submenu attached since the last one is picked up too.
    if (Gtk::Menu* sub = item->get_submenu()) {
      HookMenu(*sub);
    }
  }
}

void CCoolMenuManager::ConvertItem(Gtk::MenuItem& item, MenuItemTag& tag) {
  auto* row = dynamic_cast<Gtk::Box*>(item.get_child());
  if (!row) return;
  tag.image = ImageIndex(tag.id);
  CoolFace* face = FaceOf(item);
  if (!face) {
    InstallStyle();
    face = Gtk::make_managed<CoolFace>(std::max(box_width_, 20), std::max(box_height_, 20));
    // The text starts three pixels right of the box.
    face->set_margin_end(3);
    row->pack_start(*face, false, false);
    row->reorder_child(*face, 0);
    face->show();
    item.get_style_context()->add_class("vextramo-cool");
  }
  if (box_width_ > 0) face->SetBox(box_width_, box_height_);
  const int index = tag.image;
  const int scale = scale_;
  face->SetPicture(sigc::track_obj(
                       [this, index, scale] {
                         return CoolFace::Shown{
                             Image(index),
                             scale > 1 ? Image(index, scale) : Glib::RefPtr<Gdk::Pixbuf>(),
                             IsSymbolic(index)};
                       },
                       *this),
                   scale);
  if (has_accelerators_) AppendAcceleratorText(tag.text, tag.id);
  ShowShortcut(item, tag);
}

void CCoolMenuManager::ShowShortcut(Gtk::MenuItem& item, const MenuItemTag& tag) {
  Gtk::Label* keys = ShortcutLabel(item);
  if (!keys) return;
  size_t tab = tag.text.find('\t');
  // Only a tab after the first character starts the shortcut part.
  std::string shown =
      tab != std::string::npos && tab > 0 ? tag.text.substr(tab + 1) : std::string();
  // "&Open\tCtrl+O" shows "Ctrl+O". The text is set only if it differs, which spares the open menu
  // a new layout, and an empty label is hidden so that it takes no room.
  if (keys->get_text() != shown) keys->set_text(shown);
  keys->set_visible(!shown.empty());
}

void CCoolMenuManager::LoadAccelerators(const AcceleratorTable* table) {
  accelerator_map_.clear();
  accelerator_copy_.clear();
  has_accelerators_ = false;
  if (!table) return;
  accelerator_copy_ = *table;
  // Entries marked unshown stay in the copy, so that SameTable compares whole tables, but they are
  // kept out of the map and never appear in a menu.
  for (const res::Accelerator& entry : accelerator_copy_) {
    if (!entry.unshown) accelerator_map_[entry.id].push_back(entry);
  }
  has_accelerators_ = true;
}

std::string CCoolMenuManager::KeyName(unsigned key) {
  // No modifiers are passed, so the label holds the key alone; AppendAcceleratorText writes the
  // modifiers itself in a fixed order. The returned string belongs to the caller and has to be
  // freed.
  gchar* label = gtk_accelerator_get_label(key, GdkModifierType(0));
  std::string name = label ? label : "";
  g_free(label);
  return name;
}

bool CCoolMenuManager::AppendAcceleratorText(std::string& text, int id) const {
  size_t tab = text.find('\t');
  // The old shortcut goes first, so calling this at each opening replaces the keys and does not
  // pile them up.
  if (tab != std::string::npos && tab > 0) text.erase(tab);
  auto it = accelerator_map_.find(id);
  // A command with no entry of its own is shown with the keys of the command that
  // res::KeysShownFor names for it.
  if (it == accelerator_map_.end()) it = accelerator_map_.find(res::KeysShownFor(id));
  if (it == accelerator_map_.end() || it->second.empty()) return false;
  const std::vector<res::Accelerator>& entries = it->second;
  // Walking backwards puts the later entry first: if the table holds Ctrl+Insert and then Ctrl+C
  // for a command, "Copy" becomes "Copy\tCtrl+C, Ctrl+Insert".
  for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
    text += e == entries.rbegin() ? "\t" : ", ";
    if (e->modifiers & GDK_MOD1_MASK) text += "Alt+";
    if (e->modifiers & GDK_CONTROL_MASK) text += "Ctrl+";
    if (e->modifiers & GDK_SHIFT_MASK) text += "Shift+";
    text += KeyName(e->key);
  }
  return true;
}

CCoolMenuManager::MenuChar CCoolMenuManager::ResolveMenuChar(const std::vector<MenuCharItem>& items,
                                                             gunichar ch) {
  gunichar want = g_unichar_tolower(ch);
  std::vector<int> matches;
  int current = -1;
  for (size_t i = 0; i < items.size(); ++i) {
    // The highlight is noted before untagged items are skipped, so stepping starts from the right
    // place even when an untagged item is highlighted.
    if (items[i].highlighted) current = static_cast<int>(i);
    if (!items[i].tagged) continue;
    gunichar m = Mnemonic(items[i].text);
    if (m && g_unichar_tolower(m) == want) matches.push_back(static_cast<int>(i));
  }
  MenuChar result;
  if (matches.empty()) return result;
  if (matches.size() == 1) {
    result.action = MenuChar::kExecute;
    result.position = matches[0];
    return result;
  }
  // Pressing the key again steps through the matches and wraps round: with matches at 1, 4 and 6,
  // a highlight at 4 leads to 6, and one at 6 finds nothing later and keeps the first, 1.
  result.action = MenuChar::kSelect;
  result.position = matches[0];
  for (int m : matches) {
    if (current >= 0 && m > current) {
      result.position = m;
      break;
    }
  }
  return result;
}

bool CCoolMenuManager::OnMenuChar(Gtk::Menu& menu, GdkEventKey* event) {
  // Returning false leaves the key to GTK. That covers Ctrl and Alt combinations, arrows and other
  // keys with no character, and the space, which is not a graphic character and so keeps its usual
  // effect in a menu.
  if (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return false;
  gunichar ch = gdk_keyval_to_unicode(event->keyval);
  if (ch == 0 || !g_unichar_isgraph(ch)) return false;
  // The two lists are filled side by side, so the position in the result points straight into
  // widgets. Hidden items are left out of both and can neither run nor be selected.
  std::vector<Gtk::MenuItem*> widgets;
  std::vector<MenuCharItem> items;
  Gtk::Widget* selected = Glib::wrap(gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(menu.gobj())));
  for (Gtk::Widget* child : menu.get_children()) {
    auto* item = dynamic_cast<Gtk::MenuItem*>(child);
    if (!item || !item->get_visible()) continue;
    MenuItemTag* tag = Tag(*item);
    widgets.push_back(item);
    items.push_back({tag != nullptr, tag ? tag->text : std::string(), item == selected});
  }
  MenuChar result = ResolveMenuChar(items, ch);
  if (result.action == MenuChar::kNone) return false;
  Gtk::MenuItem* item = widgets[result.position];
  GtkMenuShell* shell = GTK_MENU_SHELL(menu.gobj());
  if (result.action == MenuChar::kSelect) {
    gtk_menu_shell_select_item(shell, GTK_WIDGET(item->gobj()));
  } else if (item->is_sensitive()) {
    if (item->get_submenu()) {
      // An item that opens a submenu opens it, with its first item chosen.
      gtk_menu_shell_select_item(shell, GTK_WIDGET(item->gobj()));
      g_signal_emit_by_name(shell, "move-current", GTK_MENU_DIR_CHILD);
    } else {
      // The TRUE closes the menus once the item has been activated, as a click would.
      gtk_menu_shell_activate_item(shell, GTK_WIDGET(item->gobj()), TRUE);
    }
  }
  return true;
}

void CCoolMenuManager::ForEachMenu(const std::function<void(Gtk::Menu&)>& visit) {
  if (!frame_) return;
  // The lambda is held in a std::function because it has to call itself by name. A menu is visited
  // before its submenus.
  std::function<void(Gtk::Menu&)> walk = [&](Gtk::Menu& menu) {
    visit(menu);
    for (Gtk::Widget* child : menu.get_children()) {
      auto* item = dynamic_cast<Gtk::MenuItem*>(child);
      if (item && item->get_submenu()) walk(*item->get_submenu());
    }
  };
  std::function<void(Gtk::Widget&)> find_bars = [&](Gtk::Widget& widget) {
    if (auto* bar = dynamic_cast<Gtk::MenuBar*>(&widget)) {
      for (Gtk::Widget* child : bar->get_children()) {
        auto* item = dynamic_cast<Gtk::MenuItem*>(child);
        if (item && item->get_submenu()) walk(*item->get_submenu());
      }
      return;
    }
    if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
      for (Gtk::Widget* child : container->get_children()) find_bars(*child);
    }
  };
  find_bars(*frame_);
  // Menus the frame owns without showing them in a bar: the tab menu.
  for (GList* l = gtk_menu_get_for_attach_widget(GTK_WIDGET(frame_->gobj())); l; l = l->next) {
    if (auto* menu = dynamic_cast<Gtk::Menu*>(Glib::wrap(GTK_WIDGET(l->data)))) walk(*menu);
  }
}

void CCoolMenuManager::DrawDisabledImage(const Cairo::RefPtr<Cairo::Context>& cr,
                                         const Glib::RefPtr<Gdk::Pixbuf>& image, int x, int y,
                                         int scale) {
  if (!image) return;
  // The image as a stencil: every drawn pixel that is not near white, as a
  // two-colour copy of the image would keep it.
  int w = image->get_width(), h = image->get_height();
  auto mask = Cairo::ImageSurface::create(Cairo::FORMAT_A8, w, h);
  // Cairo must be told before and after its pixels are written directly: flush here finishes
  // pending drawing, and mark_dirty below makes it take up the new bytes.
  mask->flush();
  unsigned char* out = mask->get_data();
  int stride = mask->get_stride();
  const guint8* in = image->get_pixels();
  int channels = image->get_n_channels();
  int rowstride = image->get_rowstride();
  bool alpha = image->get_has_alpha();
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) {
      const guint8* p = in + row * rowstride + col * channels;
      int a = alpha ? p[3] : 255;
      // The weights add up to 100, so the result stays within 0 to 255. A grey of 128 is kept,
      // while one of 230 is above the limit and drops out along with white.
      int lum = (p[0] * 30 + p[1] * 59 + p[2] * 11) / 100;
      out[row * stride + col] = a >= 128 && lum < 224 ? 255 : 0;
    }
  }
  mask->mark_dirty();
  // The mask has the image's device pixels, so a 32-pixel mask at scale 2 covers 16 pixels. The
  // offset of 1 below is thus one whole pixel at any scale.
  cairo_surface_set_device_scale(mask->cobj(), scale, scale);
  cr->save();
  // The light copy goes first, so the shadow copy covers it and only its lower right rim stays
  // visible.
  SetColour(cr, kHighlight);
  cr->mask(mask, x + 1, y + 1);
  SetColour(cr, kShadow);
  cr->mask(mask, x, y);
  cr->restore();
}
