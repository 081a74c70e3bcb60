/*
 * Prints the items drawn by the controls panel, with their boxes and visibility, and whether two
 * labels are found; it checks no values itself.
 */
#include "ui_fixture.h"
#include <gtest/gtest.h>
#include <cstdio>
namespace zeb {
TEST(ZZDebug, Items) {
    test::PanelHarness h{[](RttyApp& a) { a.controls(); }, ImVec2(310, 1500), ImVec2(1360, 1500)};
    h.frames(3);
    for (auto& it : test::all_items()) printf("%08x %s (%g,%g)-(%g,%g) vis %d\n", it.id, it.window.c_str(), it.min.x, it.min.y, it.max.x, it.max.y, it.visible);
    printf("AFC found %d\n", (int)test::find_item("AFC").has_value());
    printf("##shift found %d\n", (int)test::find_item("##shift").has_value());
}
}
