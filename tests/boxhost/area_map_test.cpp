// The map of where a view's boxes and cords lie: what it finds in an area is what looking
// at every box and cord finds, before and after boxes move, for small and large areas,
// boxes with comments, a cord that crosses much of the patcher, a very wide box and a box
// far out.
#include "patcher/area_map.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "script/runner.hpp"
#include "tests/support/support.hpp"

namespace {

using Cord = host::Patcher::Cord;

bool meets(const h_rect &a, const h_rect &b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::string name(host::Patcher &p, h_box *box) {
  const std::string *id = p.id_of(box);
  return id ? *id : "?";
}

class AreaMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    support::load_number_plugin();
    runner = std::make_unique<boxhost::Runner>(out, err);
    runner->set_location("t.bh", 1);
  }
  void run(const std::string &line) { ASSERT_TRUE(runner->run_line(line)) << line << err.str(); }
  host::Patcher &patcher() { return runner->document().patcher(); }
  host::View &view() { return patcher().current_view(); }

  // A grid of COLUMNS by ROWS boxes 60 by 36 apart, each feeding the one under it and the
  // one at its right.
  void grid(int columns, int rows) {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c)
        run("new g" + std::to_string(r * columns + c) + " number @patching_rect " +
            std::to_string(20 + 60 * c) + " " + std::to_string(20 + 36 * r) + " 50 24");
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        const std::string from = "g" + std::to_string(r * columns + c) + " 0 ";
        if (r + 1 < rows)
          run("connect " + from + "g" + std::to_string((r + 1) * columns + c) + " 0");
        if (c + 1 < columns)
          run("connect " + from + "g" + std::to_string(r * columns + c + 1) + " 0");
      }
    }
  }

  // What the map finds in AREA and what looking at everything finds, as text.
  void expect_same(const boxhost::AreaMap &map, const h_rect &area) {
    std::vector<h_box *> boxes;
    std::vector<Cord> cords;
    ASSERT_TRUE(map.find(area, boxes, cords));
    std::string found, wanted;
    for (h_box *b : boxes) found += name(patcher(), b) + " ";
    found += "|";
    for (const Cord &c : cords)
      found += " " + name(patcher(), c.from) + ">" + name(patcher(), c.to);
    std::vector<std::string> all_cords;
    for (const auto &[id, box] : patcher().boxes())
      if (meets(view().footprint(box, view().rect(box)), area)) wanted += id + " ";
    wanted += "|";
    for (const Cord &c : patcher().cords()) {
      h_point a{0, 0}, b{0, 0};
      view().cord_ends(c, a, b);
      const h_rect span{std::min(a.x, b.x) - 2, std::min(a.y, b.y) - 2, std::fabs(b.x - a.x) + 4,
                        std::fabs(b.y - a.y) + 4};
      if (meets(span, area))
        all_cords.push_back(name(patcher(), c.from) + ">" + name(patcher(), c.to));
    }
    // The map lists cords in the order made, as cords() does.
    for (const std::string &c : all_cords) wanted += " " + c;
    EXPECT_EQ(found, wanted) << "area " << area.x << " " << area.y << " " << area.width << " "
                             << area.height;
  }

  // Areas from a box's own to most of the patcher, all over it and around it.
  void expect_same_everywhere(const boxhost::AreaMap &map) {
    for (double x = -300; x < 1700; x += 170)
      for (double y = -200; y < 900; y += 130)
        for (const double size : {1.0, 30.0, 140.0, 600.0})
          expect_same(map, h_rect{x, y, size, size * 0.7});
  }

  std::ostringstream out, err;
  std::unique_ptr<boxhost::Runner> runner;
};

TEST_F(AreaMapTest, finds_what_looking_at_everything_finds_in_the_patchers_order) {
  grid(12, 10);
  // A cord across most of the patcher, a box far out fed from it, a comment beside a box.
  run("new far number @patching_rect 5000000000 30 50 24");
  run("connect g0 0 g119 0");
  run("connect g119 0 far 0");
  // A box across more cells than the grid enters an item in.
  run("new wide number @patching_rect 40 400 9000 24");
  ASSERT_TRUE(patcher().set_comment("g5", "a note beside the box, long enough to reach on"));
  boxhost::AreaMap map;
  map.build(patcher(), view());
  EXPECT_TRUE(map.built_for(patcher(), view()));
  expect_same_everywhere(map);
  // An area that only touches a box, on any of its four sides, does not meet it.
  for (const char *id : {"g0", "g13", "g5"}) {
    h_box *box = patcher().find(id);
    const h_rect f = view().footprint(box, view().rect(box));
    for (const h_rect &area :
         {h_rect{f.x - 20, f.y, 20, f.height}, h_rect{f.x + f.width, f.y, 20, f.height},
          h_rect{f.x, f.y - 20, f.width, 20}, h_rect{f.x, f.y + f.height, f.width, 20}})
      expect_same(map, area);
  }
  // So far out, the caller looks at everything itself.
  std::vector<h_box *> boxes;
  std::vector<Cord> cords;
  EXPECT_FALSE(map.find(h_rect{4999999990, 0, 100, 100}, boxes, cords));
}

TEST_F(AreaMapTest, boxes_that_moved_are_found_where_they_are_now) {
  grid(8, 6);
  boxhost::AreaMap map;
  map.build(patcher(), view());
  h_box *g0 = patcher().find("g0");
  h_box *g20 = patcher().find("g20");
  // Far from where they were, one onto another, one only painted again in place.
  run("rect g0 900 700 50 24");
  run("rect g20 20 20 80 24");
  for (h_box *box : {g0, g20, patcher().find("g7")}) ASSERT_TRUE(map.update(view(), box));
  ASSERT_NE(map.rect_of(g0), nullptr);
  EXPECT_EQ(map.rect_of(g0)->x, 900);
  EXPECT_EQ(map.rect_of(g20)->width, 80);
  expect_same_everywhere(map);
  expect_same(map, h_rect{880, 690, 100, 40});
}

TEST_F(AreaMapTest, a_box_made_since_is_not_known_and_a_huge_area_is_left_to_the_caller) {
  grid(3, 3);
  boxhost::AreaMap map;
  map.build(patcher(), view());
  run("new late number @patching_rect 40 40 50 24");
  h_box *late = patcher().find("late");
  EXPECT_FALSE(map.update(view(), late));
  EXPECT_EQ(map.rect_of(late), nullptr);
  std::vector<h_box *> boxes;
  std::vector<Cord> cords;
  EXPECT_FALSE(map.find(h_rect{0, 0, 1e7, 1e7}, boxes, cords));
  map.clear();
  EXPECT_FALSE(map.built_for(patcher(), view()));
  EXPECT_FALSE(map.find(h_rect{0, 0, 10, 10}, boxes, cords));
}

}  // namespace
