// The Windows build's radio link under wine, against a Linux rigctld on
// localhost: Hamlib's network model over Winsock reads the dummy's frequency
// and mode and keys its PTT. What the probe does is in probes/rig.cpp.
#include "support/rigctld.h"
#include "support/temp_data.h"
#include "wine/wine_run.h"

#include <gtest/gtest.h>

namespace zeb::test {
namespace {

TEST(WineRig, ReadsAndKeysALinuxRigctld) {
    Wine wine;
    ASSERT_TRUE(wine.ok()) << wine.error();
    Rigctld rig;
    ASSERT_TRUE(rig.ok()) << rig.error();
    rig.ctl({"M", "USB", "2400", "F", "14083500"});
    TempDir dir;
    const WineRan r = wine.run({wine.exe("tests/wine/probe_rig.exe").string(), rig.address()}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "14083500 USB\nptt on\nptt off\n");
    EXPECT_EQ(rig.ctl1({"t"}), "0");
}

} // namespace
} // namespace zeb::test
