// Patchers: the boxes of a patcher by id in creation order, their creation (from a
// creation dictionary, or from an older saved-box argument list through the class's
// "stdargs"), removal, the patch cords between them, and the patcher's views.
#include <algorithm>
#include <iterator>

#include "patch/patch.hpp"

namespace host {
namespace detail {
namespace {

void patcher_destroy(void *self) {
  delete static_cast<h_patcher *>(self);
}

h_class *patcher_class() {
  static h_class *c = [] {
    HostClassOps ops;
    ops.destroy = patcher_destroy;
    return host_class_new("patcher", ops);
  }();
  return c;
}

// The box class registered under NAME (an alias included) in the box name space.
h_class *box_class_named(h_symbol *name) {
  return name ? class_findbyname(common().s_box, name) : nullptr;
}

std::string name_of(h_symbol *s) {
  return s && s->s_name ? s->s_name : "";
}

}  // namespace

bool is_patcher_handle(const void *p) {
  return is_live_object(p) && object_class(p) == patcher_class() &&
         static_cast<const h_patcher *>(p)->patcher;
}

uint64_t box_serial(const h_box *box) {
  const h_boxstate *st = box_state(box);
  if (!st || !st->patcher) return 0;
  const Patcher::Impl::Entry *e = st->patcher->entry_of(box);
  return e ? e->serial : 0;
}

}  // namespace detail

Patcher::Impl::Entry *Patcher::Impl::entry_of(const h_box *box) {
  auto it = names.find(box);
  return it == names.end() ? nullptr : &*it->second;
}

void Patcher::Impl::forget(h_box *box) {
  // A box freed without Patcher::remove leaves the patcher here. A box that has left
  // already (the box's own free routine comes back here) is not looked for again.
  // Its cords go with its outlets (free_outlets).
  if (auto it = names.find(box); it != names.end()) {
    ++detail::layout_edits;
    const auto entry = it->second;
    if (entry->dict) dictionary_free(entry->dict);
    comments.erase(entry->id);
    ids.erase(entry->id);
    names.erase(it);
    entries.erase(entry);
  }
  detail::forget_in_views(box);
}

Patcher::Patcher() : impl_(std::make_unique<Impl>()) {
  host::init();
  impl_->self = this;
  impl_->handle = new h_patcher;
  detail::init_object(&impl_->handle->ob, detail::patcher_class());
  impl_->handle->patcher = this;
  view(1);
}

Patcher::~Patcher() {
  clear();
  impl_->views.clear();
  impl_->handle->patcher = nullptr;
  object_free(impl_->handle);
}

h_box *Patcher::create(const std::string &id, h_symbol *classname, h_dictionary *d,
                       std::string &error) {
  using namespace detail;
  auto refuse = [&](std::string message) -> h_box * {
    error = std::move(message);
    if (d) dictionary_free(d);
    return nullptr;
  };
  h_class *c = box_class_named(classname);
  if (!c) return refuse("unknown class " + name_of(classname));
  if (!c->is_box || !c->newfn) return refuse(name_of(classname) + " is not a box class");
  if (find(id)) return refuse("box " + id + " exists");
  if (!d) d = dictionary_new();

  h_atom arg;
  atom_setobj(&arg, d);
  Creation saved = creation();
  creation() = Creation{impl_.get(), classname};
  void *made = reinterpret_cast<h_new_method>(c->newfn)(classname, 1, &arg);
  creation() = saved;

  if (!made) return refuse(name_of(classname) + " could not be created");
  // What the creation routine answers must be a box that jbox_new set up: the host reads
  // and draws its state from then on.
  if (!is_live_object(made))
    return refuse(class_text(c, true) +
                  ": its creation routine answered something object_alloc did not make");
  if (!box_state(made)) {
    object_free(made);
    return refuse(class_text(c, true) +
                  ": its creation routine answered a box that jbox_new did not set up (call "
                  "jbox_new(&x->box, flags, ac, av) in it)");
  }
  auto *box = static_cast<h_box *>(made);
  // The box has read what it needs from its dictionary: keeping it would cost more
  // memory than the box itself.
  dictionary_free(d);
  static uint64_t last_serial = 0;
  const auto entry =
      impl_->entries.insert(impl_->entries.end(), Impl::Entry{id, box, nullptr, ++last_serial});
  impl_->ids.emplace(entry->id, entry);
  impl_->names.emplace(box, entry);
  if (h_boxstate *st = box_state(box)) {
    st->patcher = impl_.get();
    st->classname = classname;
  }
  rect_changed(box);  // a box where there was none
  return box;
}

h_dictionary *Patcher::build_legacy_dictionary(h_symbol *classname, int64_t ac, h_atom *av,
                                               std::string &error) {
  h_class *c = detail::box_class_named(classname);
  if (!c) {
    error = "unknown class " + detail::name_of(classname);
    return nullptr;
  }
  const detail::MethodObject *m = detail::find_method(c, detail::sym("stdargs"));
  if (!m || !m->info.fn) {
    error = detail::name_of(classname) + " has no stdargs";
    return nullptr;
  }
  if (ac < 0 || !av) ac = 0;
  h_dictionary *d = dictionary_new();
  dictionary_setlegacy(d, 1);
  // The class looks up fonts through the patcher it will live in.
  dictionary_appendobject(d, detail::common().s_parentpatcher, impl_->handle);
  reinterpret_cast<h_box_stdargs_method>(m->info.fn)(d, classname, ac, av);
  return d;
}

h_box *Patcher::create_legacy(const std::string &id, h_symbol *classname, int64_t ac, h_atom *av,
                              std::string &error) {
  if (find(id)) {
    error = "box " + id + " exists";
    return nullptr;
  }
  h_dictionary *d = build_legacy_dictionary(classname, ac, av, error);
  if (!d) return nullptr;
  h_box *box = create(id, classname, d, error);
  // The older format saved no height: the box is fitted to its font once it exists.
  if (box) view(1).propose_rect(box, view(1).rect(box));
  return box;
}

bool Patcher::set_comment(const std::string &id, const std::string &text) {
  h_box *box = find(id);
  if (!box) return false;
  if (text.empty())
    impl_->comments.erase(id);
  else
    impl_->comments[id] = text;
  detail::mark_for_paint(box);
  return true;
}

std::string Patcher::comment(const std::string &id) const {
  auto it = impl_->comments.find(id);
  return it == impl_->comments.end() ? std::string() : it->second;
}

bool Patcher::remove(const std::string &id) {
  auto it = impl_->ids.find(id);
  if (it == impl_->ids.end()) return false;
  h_box *box = it->second->box;
  h_dictionary *d = it->second->dict;
  it->second->dict = nullptr;
  impl_->forget(box);
  // The box has left the patcher: its free routine need not look for it here again.
  h_boxstate *st = box->b_state;
  if (st) st->patcher = nullptr;
  object_free(box);
  // A class whose free routine never called jbox_free leaves its state behind.
  detail::release_orphan_state(st);
  if (d) dictionary_free(d);
  return true;
}

void Patcher::clear() {
  while (!impl_->entries.empty()) remove(impl_->entries.back().id);
}

h_box *Patcher::find(const std::string &id) const {
  auto it = impl_->ids.find(id);
  return it == impl_->ids.end() ? nullptr : it->second->box;
}

const std::string *Patcher::id_of(const h_box *box) const {
  const Impl::Entry *e = impl_->entry_of(box);
  return e ? &e->id : nullptr;
}

std::vector<std::pair<std::string, h_box *>> Patcher::boxes() const {
  std::vector<std::pair<std::string, h_box *>> out;
  out.reserve(impl_->entries.size());
  for (const Impl::Entry &e : impl_->entries) out.emplace_back(e.id, e.box);
  return out;
}

std::vector<std::pair<std::string, h_box *>> Patcher::boxes(
    const std::vector<std::string> &ids) const {
  std::vector<std::pair<uint64_t, std::list<Impl::Entry>::iterator>> found;
  found.reserve(ids.size());
  for (const std::string &id : ids) {
    auto it = impl_->ids.find(id);
    if (it != impl_->ids.end()) found.emplace_back(it->second->serial, it->second);
  }
  // Serial numbers follow creation order.
  std::sort(found.begin(), found.end(),
            [](const auto &a, const auto &b) { return a.first < b.first; });
  found.erase(std::unique(found.begin(), found.end(),
                          [](const auto &a, const auto &b) { return a.first == b.first; }),
              found.end());
  std::vector<std::pair<std::string, h_box *>> out;
  out.reserve(found.size());
  for (const auto &f : found) out.emplace_back(f.second->id, f.second->box);
  return out;
}

h_box *Patcher::box_before(const h_box *box) const {
  auto it = impl_->names.find(box);
  if (it == impl_->names.end() || it->second == impl_->entries.begin()) return nullptr;
  return std::prev(it->second)->box;
}

namespace {

std::string cord_text(const Patcher &p, h_box *from, int outlet, h_box *to, int inlet) {
  const std::string *a = p.id_of(from);
  const std::string *b = p.id_of(to);
  return (a ? *a : "?") + "." + std::to_string(outlet) + " -> " + (b ? *b : "?") + "." +
         std::to_string(inlet);
}

}  // namespace

// The outlet of a cord from outlet OUTLET of FROM to inlet INLET of TO, when both ends
// are boxes of this patcher with such an outlet and inlet; null with a message
// otherwise. A patcher's boxes are live, so their outlets are read without further
// checks (this is every cord's path, and a large patcher makes many).
static h_outlet *cord_outlet(Patcher &p, h_box *from, int outlet, h_box *to, int inlet,
                             std::string &error) {
  const std::string *a = from ? p.id_of(from) : nullptr;
  const std::string *b = to ? p.id_of(to) : nullptr;
  if (!a || !b) {
    error = "no such box in this patcher";
    return nullptr;
  }
  h_outlet *o = outlet < 0 ? nullptr : from->b_ob.o_outlet;
  for (int i = 0; o && i < outlet; ++i) o = o->next;
  if (!o) {
    error = *a + " has no outlet " + std::to_string(outlet);
    return nullptr;
  }
  // A box has one inlet, or none when it set no first inlet (box_inlet_count).
  if (inlet != 0 || !to->b_firstin) {
    error = *b + " has no inlet " + std::to_string(inlet);
    return nullptr;
  }
  return o;
}

bool Patcher::connect(h_box *from, int outlet, h_box *to, int inlet, std::string &error) {
  h_outlet *o = cord_outlet(*this, from, outlet, to, inlet, error);
  if (!o) return false;
  if (!detail::outlet_connect(o, to, inlet)) {
    error = "cord " + cord_text(*this, from, outlet, to, inlet) + " exists";
    return false;
  }
  return true;
}

bool Patcher::disconnect(h_box *from, int outlet, h_box *to, int inlet, std::string &error) {
  h_outlet *o = cord_outlet(*this, from, outlet, to, inlet, error);
  if (!o) return false;
  if (!detail::outlet_disconnect(o, to, inlet)) {
    error = "no cord " + cord_text(*this, from, outlet, to, inlet);
    return false;
  }
  return true;
}

Patcher::Changes Patcher::take_changes() {
  Changes out;
  out.layout = impl_->removals_seen != detail::layout_edits;
  impl_->removals_seen = detail::layout_edits;
  std::vector<h_box *> changed;
  changed.swap(impl_->changed);
  out.boxes.reserve(changed.size());
  for (h_box *box : changed) {
    if (!impl_->entry_of(box)) continue;
    h_boxstate *st = detail::box_state(box);
    if (!st || !st->queued) continue;  // listed twice (a freed box's address again)
    st->queued = false;
    out.boxes.push_back(box);
  }
  return out;
}

bool Patcher::has_changes() const {
  return !impl_->changed.empty() || impl_->removals_seen != detail::layout_edits;
}

namespace {

// The cords FOUND, each with its serial number, in the order they were made, each once.
std::vector<Patcher::Cord> in_order_made(std::vector<std::pair<uint64_t, Patcher::Cord>> &found) {
  std::sort(found.begin(), found.end(),
            [](const auto &a, const auto &b) { return a.first < b.first; });
  found.erase(std::unique(found.begin(), found.end(),
                          [](const auto &a, const auto &b) { return a.first == b.first; }),
              found.end());
  std::vector<Patcher::Cord> out;
  out.reserve(found.size());
  for (const auto &f : found) out.push_back(f.second);
  return out;
}

}  // namespace

std::vector<Patcher::Cord> Patcher::cords_of(h_box *box) const {
  std::vector<Cord> out;
  if (!impl_->entry_of(box)) return out;
  impl_->each_cord_from(box, [&](uint64_t, const Cord &c) { out.push_back(c); });
  if (!box->b_ob.o_host) return out;
  for (const detail::Incoming &in : detail::object_data(box).incoming) {
    h_object *owner = in.from ? in.from->owner : nullptr;
    auto *from = reinterpret_cast<h_box *>(owner);
    if (from && from != box && impl_->entry_of(from))
      out.push_back(Cord{from, detail::outlet_index(in.from), box, in.inlet});
  }
  return out;
}

std::vector<Patcher::Cord> Patcher::cords() const {
  // The outlets hold the cords; their serial numbers give the order they were made in.
  std::vector<std::pair<uint64_t, Cord>> found;
  for (const Impl::Entry &e : impl_->entries)
    impl_->each_cord_from(e.box,
                          [&](uint64_t serial, const Cord &c) { found.emplace_back(serial, c); });
  return in_order_made(found);
}

std::vector<Patcher::Cord> Patcher::cords_of(const std::vector<h_box *> &boxes) const {
  std::vector<std::pair<uint64_t, Cord>> found;
  for (h_box *box : boxes) {
    if (!impl_->entry_of(box)) continue;
    impl_->each_cord_from(box,
                          [&](uint64_t serial, const Cord &c) { found.emplace_back(serial, c); });
    for (const detail::Incoming &in : detail::object_data(box).incoming) {
      const detail::Connection &c = in.from->connections[in.at_outlet];
      h_object *owner = in.from->owner;
      if (!c.to || !owner || !impl_->entry_of(reinterpret_cast<const h_box *>(owner))) continue;
      found.emplace_back(c.serial,
                         Cord{reinterpret_cast<h_box *>(owner), detail::outlet_index(in.from),
                              reinterpret_cast<h_box *>(c.to), c.inlet});
    }
  }
  return in_order_made(found);
}

View &Patcher::view(int n) {
  auto it = impl_->views.find(n);
  if (it != impl_->views.end()) return *it->second;
  auto made = std::make_unique<View>(*this, n);
  View &v = *made;
  impl_->views.emplace(n, std::move(made));
  return v;
}

View &Patcher::current_view() {
  return view(impl_->current);
}

void Patcher::set_current_view(int n) {
  view(n);
  impl_->current = n;
}

h_patcher *Patcher::handle() {
  return impl_->handle;
}

}  // namespace host
