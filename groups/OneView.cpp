#include "groups/OneView.h"

#include "res/Strings.h"

COneView::COneView() : store_(Gtk::TreeStore::create(columns_)) {
  set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  set_shadow_type(Gtk::SHADOW_IN);
  tree_.set_model(store_);
  tree_.set_headers_visible(false);
  tree_.append_column("", columns_.name);
  Gtk::TreeRow root = *store_->append();
  root[columns_.name] = res::kGroupTreeRoot;
  add(tree_);
  show_all_children();
}
