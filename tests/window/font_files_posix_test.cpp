// The system's font lookup on Linux: fontconfig.
#include "platform/window/fonts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(FontFiles, FontconfigFindsTheThreeFamilies) {
    const auto f = zeb::ui::find_font_files();
    // The ASSERTs end the test before an empty optional is dereferenced or symbols[0] is read from
    // an empty list. The symbol list holds exactly one file here, and it has to be Symbola.
    ASSERT_TRUE(f.sans);
    ASSERT_TRUE(f.mono);
    ASSERT_EQ(f.symbols.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_regular_file(*f.sans));
    EXPECT_TRUE(std::filesystem::is_regular_file(*f.mono));
    EXPECT_TRUE(std::filesystem::is_regular_file(f.symbols[0]));
    EXPECT_NE(*f.sans, *f.mono);
    EXPECT_NE(f.symbols[0].find("Symbola"), std::string::npos) << f.symbols[0];
}

} // namespace
