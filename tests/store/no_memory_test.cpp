// A data file too big for memory: whichever big allocation fails while it is
// read, loading gives the defaults or an empty log instead of ending the
// program, and the file is kept aside before the first write, as any
// unreadable file. This program replaces the global allocator so that one
// chosen allocation fails.
#include "store/data_file.h"
#include "log/qso.h"
#include "settings/settings.h"
#include "support/data_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

using namespace zeb;
namespace fs = std::filesystem;

namespace {

// Allocations of at least this size count; smaller ones never fail here.
constexpr std::size_t BIG = 64 * 1024;

struct FailingAllocations {
    bool armed = false;
    std::size_t fail_at = 0; // which big allocation throws, from 1
    std::size_t seen = 0;
    bool fired = false;
};
// The replaced operator new can reach nothing else.
FailingAllocations failing;

void* allocate(std::size_t n) {
    if (failing.armed && n >= BIG && ++failing.seen == failing.fail_at) {
        failing.fired = true;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}

void* allocate_or_null(std::size_t n) noexcept {
    try {
        return allocate(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The `k`-th big allocation while this object lives throws std::bad_alloc.
class FailBigAllocation {
public:
    explicit FailBigAllocation(std::size_t k) { failing = {true, k, 0, false}; }
    ~FailBigAllocation() { failing.armed = false; }
    FailBigAllocation(const FailBigAllocation&) = delete;
    FailBigAllocation& operator=(const FailBigAllocation&) = delete;
    bool fired() const { return failing.fired; }
};

} // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate_or_null(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate_or_null(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

const std::string LONG_TEXT(300000, 'Q'); // several big allocations to read

std::string big_settings() {
    Settings s;
    s.my_call = "QQ2BIG";
    s.macros.push_back({"Lunga", LONG_TEXT});
    return settings_to_json(s);
}

std::string big_log() {
    std::vector<QsoEntry> log(3);
    for (QsoEntry& q : log) q.call = "QQ2BIG";
    log[1].notes = LONG_TEXT;
    return log_to_json(log);
}

} // namespace

TEST(NoMemory, AFileTooBigToReadIsUnreadableAndKeptAside) {
    struct Case {
        const char* file;
        std::string content;
    };
    const Case cases[] = {{"settings.json", big_settings()}, {"log.json", big_log()}};
    for (const Case& c : cases) {
        const bool is_log = std::string(c.file) == "log.json";
        for (std::size_t k = 1;; ++k) {
            SCOPED_TRACE(testing::Message() << c.file << ", big allocation " << k << " fails");
            ASSERT_LT(k, 100u);
            test::DataFolder data;
            const fs::path file = data.dir() / c.file;
            test::spit(file, c.content);
            Settings settings;
            std::vector<QsoEntry> log;
            bool fired = false;
            {
                FailBigAllocation fail(k);
                if (is_log) {
                    log = load_log();
                } else {
                    settings = load_settings();
                }
                fired = fail.fired();
            }
            if (!fired) {
                // Every big allocation has had its turn: now the file reads whole.
                EXPECT_GT(k, 1u);
                if (is_log) {
                    ASSERT_EQ(log.size(), 3u);
                    EXPECT_EQ(log[1].notes, LONG_TEXT);
                } else {
                    EXPECT_EQ(settings.my_call, "QQ2BIG");
                    EXPECT_EQ(settings.macros.back().text, LONG_TEXT);
                }
                EXPECT_FALSE(is_noted_unreadable(file));
                break;
            }
            EXPECT_TRUE(log.empty());
            EXPECT_EQ(settings_to_json(settings), settings_to_json(Settings{}));
            EXPECT_TRUE(is_noted_unreadable(file));
            EXPECT_EQ(test::slurp(file), c.content);

            if (is_log) {
                EXPECT_EQ(save_log({}), "");
            } else {
                save_settings(Settings{});
            }
            const auto aside = test::names_starting(data.dir(), std::string(c.file) + ".illeggibile-");
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(test::slurp(data.dir() / aside[0]), c.content);
        }
    }
}
