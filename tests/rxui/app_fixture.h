#pragma once
// An RttyApp on fake devices, with the data folder pointed at a fresh
// temporary directory and no files of its own written.
#include "app/model/rtty_app.h"
#include "support/fakes.h"
#include "support/temp_data.h"

#include <memory>

namespace zeb::test {

using TempHome = ScopedDataDir;

inline std::unique_ptr<RttyApp> make_app(Platform p, Settings s = Settings{}) {
    LaunchOptions launch;
    launch.no_files = true;
    return std::make_unique<RttyApp>(p, launch, std::move(s));
}

} // namespace zeb::test
