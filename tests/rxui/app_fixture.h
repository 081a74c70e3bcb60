#pragma once
// An RttyApp on fake devices. The caller points the data folder at a fresh
// temporary directory first (TempHome).
#include "app/model/rtty_app.h"
#include "support/fakes.h"
#include "support/temp_data.h"

#include <memory>

namespace zeb::test {

using TempHome = ScopedDataDir;

inline std::unique_ptr<RttyApp> make_app(Platform p, Settings s = Settings{}) {
    return std::make_unique<RttyApp>(p, LaunchOptions{}, std::move(s));
}

} // namespace zeb::test
