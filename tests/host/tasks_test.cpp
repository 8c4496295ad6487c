// The host core's deferred tasks and presets.
// Number boxes come from the real plug-in; where only the host's own machinery is under
// test, the probe class of object_probe.hpp stands in.
#include <cinttypes>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <thread>

#include "tests/host/object_probe.hpp"
#include "tests/support/support.hpp"

namespace coretest {
namespace {

using support::afloat;
using support::along;
using support::asym;

// ---- Tasks ------------------------------------------------------------------------------------

std::vector<std::string> ran;
void task_a(void *) {
  ran.push_back("a");
}
void task_b(void *x) {
  ran.push_back("b");
  if (x) qelem_set(static_cast<h_qelem *>(x));  // sets a task while servicing
}

TEST(TaskTest, a_task_runs_once_per_setting_in_order_at_the_next_service) {
  ran.clear();
  h_qelem *a = qelem_new(nullptr, reinterpret_cast<h_method>(task_a));
  h_qelem *b = qelem_new(a, reinterpret_cast<h_method>(task_b));
  qelem_set(b);
  qelem_set(a);
  qelem_set(b);              // already scheduled: keeps its place
  EXPECT_TRUE(ran.empty());  // nothing runs before the service
  host::service_tasks();
  EXPECT_EQ(ran, (std::vector<std::string>{"b", "a"}));
  ran.clear();
  host::service_tasks();  // nothing due
  EXPECT_TRUE(ran.empty());
  qelem_set(b);  // b sets a while the queue is serviced: a waits for the next service
  host::service_tasks();
  EXPECT_EQ(ran, (std::vector<std::string>{"b"}));
  host::service_tasks();
  EXPECT_EQ(ran, (std::vector<std::string>{"b", "a"}));
  ran.clear();
  qelem_set(a);
  qelem_unset(a);
  qelem_set(b);
  qelem_free(b);  // freeing unschedules
  host::service_tasks();
  EXPECT_TRUE(ran.empty());
  qelem_free(a);
}

// ---- Presets -----------------------------------------------------------------------------------

class PresetTest : public support::PluginTest {};

std::vector<std::string> records_text(host::Patcher &p, int slot) {
  std::vector<std::string> out;
  for (const host::PresetRecord &r : host::preset_records(slot)) {
    const std::string *id = p.id_of(r.box);
    out.push_back((id ? *id : "?") + " " +
                  atoms_text(static_cast<int64_t>(r.items.size()), r.items.data()));
  }
  return out;
}

TEST_F(PresetTest, store_collects_records_in_creation_order_and_recall_sends_them) {
  h_box *a = make("a", "number");
  h_box *f = make("f", "floatbox");
  std::string error;
  h_atom five = along(5), quarter = afloat(0.25);
  host::send_message(a, gensym("int"), 1, &five, error);
  host::send_message(f, gensym("float"), 1, &quarter, error);
  host::preset_store(*patcher, 3);
  EXPECT_EQ(gensym("_preset")->s_thing, nullptr);  // bound only while storing
  EXPECT_EQ(records_text(*patcher, 3),
            (std::vector<std::string>{"a number int 5", "f floatbox float 0.25.f"}));
  h_atom zero = along(0);
  host::send_message(a, gensym("int"), 1, &zero, error);
  host::send_message(f, gensym("int"), 1, &zero, error);
  ASSERT_TRUE(host::preset_recall(*patcher, 3, error)) << error;
  int64_t ac = 0;
  h_atom *av = nullptr;
  auto value = [&](h_box *b) {
    object_method_imp(b, gensym("getvalueof"), &ac, &av, nullptr, nullptr);
    std::string out = atoms_text(ac, av);
    sysmem_freeptr(av);
    av = nullptr;
    ac = 0;
    return out;
  };
  EXPECT_EQ(value(a), "5");
  EXPECT_EQ(value(f), "0.25.f");
  // A box freed since the store is skipped; an empty slot is refused.
  ASSERT_TRUE(patcher->remove("a"));
  EXPECT_TRUE(host::preset_recall(*patcher, 3, error));
  EXPECT_FALSE(host::preset_recall(*patcher, 99, error));
  EXPECT_EQ(error, "no preset 99");
  preset_int(f, 1);  // outside a store: nothing recorded anywhere
  binbuf_vinsert(gensym("_preset")->s_thing, "l", int64_t{1});
}

// Records were kept by the box's address: a box made after the store at a freed box's
// address received the freed box's record (and "preset show" named it).
TEST_F(PresetTest, record_of_a_freed_box_never_reaches_a_box_made_at_its_address) {
  h_box *a = make("a", "number");
  std::string error;
  h_atom five = along(5);
  host::send_message(a, gensym("int"), 1, &five, error);
  host::preset_store(*patcher, 1);
  const void *freed = a;
  ASSERT_TRUE(patcher->remove("a"));
  // The allocator hands the freed memory out again soon (a sanitizer may hold it back).
  std::vector<h_box *> later;
  for (int i = 0; i < 64 && (later.empty() || later.back() != freed); ++i)
    later.push_back(make("n" + std::to_string(i), "number"));
  ASSERT_TRUE(host::preset_recall(*patcher, 1, error)) << error;
  for (h_box *b : later) EXPECT_EQ(support::record(b)->value.a_w.w_long, 0);
  EXPECT_TRUE(records_text(*patcher, 1).empty());
}

}  // namespace
}  // namespace coretest
