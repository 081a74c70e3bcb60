// A recording that reaches the 32-bit size limit of the WAV format is
// finished there, with a status message, instead of wrapping its sizes.
#include "rx/rx_support.h"

#include <gtest/gtest.h>

namespace zeb::test {
namespace {

TEST(RecordingLimit, FinishedCleanlyWhenTheFormatIsFull) {
    FakePlatform fp;
    auto app = make_app(fp);
    fp.dialogs.replies.push_back(std::filesystem::path("/dev/null"));
    app->toggle_record();
    ASSERT_TRUE(app->recorder.has_value());

    // Bring the recorder to 1000 samples short of the limit.
    const std::vector<float> big(1 << 22, 0.1f);
    const std::uint32_t target = WavWriter::MAX_SAMPLES - 1000;
    while (app->recorder->samples() < target) {
        const std::size_t n = std::min<std::size_t>(big.size(), target - app->recorder->samples());
        ASSERT_EQ(app->recorder->write(std::span<const float>(big.data(), n)), n);
    }
    feed(*app, std::vector<float>(900, 0.1f));
    ASSERT_TRUE(app->recorder.has_value()) << "not full yet";
    EXPECT_EQ(app->status, "");

    // This block crosses the limit: 100 samples fit, then the file is finished.
    feed(*app, std::vector<float>(2048, 0.1f));
    EXPECT_FALSE(app->recorder.has_value());
    EXPECT_EQ(app->status,
              "Registrazione salvata (194783 s): raggiunta la dimensione massima di un file WAV");
    // Reception goes on without a recorder.
    feed(*app, std::vector<float>(2048, 0.1f));
    EXPECT_FALSE(app->recorder.has_value());
}

} // namespace
} // namespace zeb::test
