// Presets: the buffer a preset is stored into (bound to "_preset" while boxes add
// their records), the record calls preset_int and binbuf_vinsert, and storing,
// recalling and listing the slots of the program's presets. A stored record names its
// box by the box's serial number as well as its address: a box made after the store may
// be given a freed box's address, and must not receive the freed box's record.
#include <cstdarg>
#include <map>
#include <unordered_set>

#include "patch/patch.hpp"

using namespace host::detail;

// The buffer of one preset being stored: records of atoms, the first being the box.
struct h_binbuf {
  std::vector<std::vector<h_atom>> records;
};

namespace {

std::unordered_set<const void *> &live_binbufs() {
  static auto *s = new std::unordered_set<const void *>;
  return *s;
}

struct StoredRecord {
  h_box *box;
  uint64_t serial;            // the box's serial number when the record was stored
  std::vector<h_atom> items;  // after the box: class name, message, arguments
};

std::map<int, std::vector<StoredRecord>> &slots() {
  static auto *m = new std::map<int, std::vector<StoredRecord>>;
  return *m;
}

// The record's box while it still lives, or null: a box with another serial number at
// the address is a later box.
h_box *live_box(const StoredRecord &r) {
  return box_serial(r.box) == r.serial ? r.box : nullptr;
}

h_symbol *preset_symbol() {
  static h_symbol *const s = gensym("_preset");
  return s;
}

h_binbuf *current_binbuf() {
  void *b = preset_symbol()->s_thing;
  return live_binbufs().count(b) ? static_cast<h_binbuf *>(b) : nullptr;
}

}  // namespace

void preset_int(void *x, int64_t n) {
  h_binbuf *b = current_binbuf();
  if (!b || !is_live_object(x)) return;
  h_atom items[4];
  atom_setobj(&items[0], x);
  atom_setsym(&items[1], object_classname(x));
  atom_setsym(&items[2], common().s_int);
  atom_setlong(&items[3], n);
  b->records.emplace_back(items, items + 4);
}

void binbuf_vinsert(void *buf, const char *types, ...) {
  if (!buf || !live_binbufs().count(buf) || !types) return;
  std::vector<h_atom> record;
  va_list ap;
  va_start(ap, types);
  for (const char *p = types; *p; ++p) {
    h_atom a;
    if (*p == 'o')
      atom_setobj(&a, va_arg(ap, void *));
    else if (*p == 's')
      atom_setsym(&a, va_arg(ap, h_symbol *));
    else if (*p == 'l')
      atom_setlong(&a, va_arg(ap, int64_t));
    else if (*p == 'i')
      atom_setlong(&a, va_arg(ap, int));
    else if (*p == 'f')
      atom_setfloat(&a, va_arg(ap, double));
    else
      break;  // an unknown letter ends the record
    record.push_back(a);
  }
  va_end(ap);
  if (!record.empty()) static_cast<h_binbuf *>(buf)->records.push_back(std::move(record));
}

namespace host {

void preset_store(Patcher &p, int slot) {
  h_binbuf buffer;
  live_binbufs().insert(&buffer);
  h_symbol *s = preset_symbol();
  void *saved = s->s_thing;
  s->s_thing = &buffer;
  static h_symbol *const s_preset = gensym("preset");
  const auto boxes = p.boxes();
  for (const auto &[id, box] : boxes) {
    const MethodObject *m = find_method(object_class(box), s_preset);
    if (m && m->info.code == ARG_NONE) object_method_typed(box, s_preset, 0, nullptr, nullptr);
  }
  s->s_thing = saved;
  live_binbufs().erase(&buffer);
  // Keep the records of this patcher's boxes: the first item is the box, then at least
  // the class name and the message.
  std::vector<StoredRecord> records;
  for (const auto &r : buffer.records) {
    if (r.size() < 3 || r[0].a_type != ATOM_OBJ) continue;
    auto *box = static_cast<h_box *>(r[0].a_w.w_obj);
    const Patcher::Impl::Entry *entry = p.impl()->entry_of(box);
    if (!entry) continue;
    records.push_back(
        StoredRecord{box, entry->serial, std::vector<h_atom>(r.begin() + 1, r.end())});
  }
  slots()[slot] = std::move(records);
}

bool preset_recall(Patcher &p, int slot, std::string &error) {
  auto it = slots().find(slot);
  if (it == slots().end()) {
    error = "no preset " + std::to_string(slot);
    return false;
  }
  const std::vector<StoredRecord> records = it->second;  // a recalled box may store again
  for (const StoredRecord &r : records) {
    // A box freed since the store, one of another patcher, or a record without a
    // message, is skipped.
    h_box *box = live_box(r);
    if (!box || !p.impl()->entry_of(box) || r.items.size() < 2 || r.items[1].a_type != ATOM_SYM)
      continue;
    std::vector<h_atom> args(r.items.begin() + 2, r.items.end());
    object_method_typed(box, r.items[1].a_w.w_sym, static_cast<int64_t>(args.size()),
                        args.empty() ? nullptr : args.data(), nullptr);
  }
  return true;
}

std::vector<PresetRecord> preset_records(int slot) {
  std::vector<PresetRecord> out;
  auto it = slots().find(slot);
  if (it == slots().end()) return out;
  for (const StoredRecord &r : it->second)
    if (h_box *box = live_box(r)) out.push_back(PresetRecord{box, r.items});
  return out;
}

}  // namespace host
