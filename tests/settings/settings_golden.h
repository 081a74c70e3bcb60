#pragma once
// The default settings file the golden test pins, and what a key written
// beyond it must do: stand after the default's keys and read back the same.
#include "settings/settings.h"
#include "support/data_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zeb::test {

inline std::string golden_default() {
    return slurp(std::filesystem::path(ZEB_SOURCE_DIR) / "tests/settings/golden/settings_default.json");
}

// The default file with `lines` added before its closing brace.
inline std::string golden_with(const std::string& lines) {
    const std::string golden = golden_default();
    return golden.substr(0, golden.size() - 2) + ",\n  " + lines + "\n}";
}

// `s` writes the default file plus `lines`, and both its forms read back to it.
inline void expect_written_after_the_default(const Settings& s, const std::string& lines) {
    const std::string text = settings_to_json(s);
    EXPECT_EQ(text, golden_with(lines));
    const auto back = settings_from_json(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(settings_to_json(*back), text);
    const auto compact = settings_from_json(settings_to_compact_json(s));
    ASSERT_TRUE(compact);
    EXPECT_EQ(settings_to_json(*compact), text);
}

} // namespace zeb::test
