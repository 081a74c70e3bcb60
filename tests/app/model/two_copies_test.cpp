// Two copies of the program on one data folder: the first holds it, the
// second reads it but writes nothing and says so, so no QSO is lost to the
// last writer; the claim ends with its holder, however the holder ends.
#include "app/app_env.h"
#include "platform/ports/dir_lock.h"

#include <csignal>
#include <optional>
#include <cstdio>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zeb;

namespace {

// The program in copy_child.cpp, run as a child process that talks through
// two pipes; it inherits the environment, and so the data folder.
class OtherCopy {
public:
    // `uid`: run as that user (needs root), as another user's copy would.
    explicit OtherCopy(std::optional<uid_t> uid = std::nullopt) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            if (uid && (::setgid(*uid) != 0 || ::setuid(*uid) != 0)) ::_exit(126);
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
            ::execl(ZEB_COPY_CHILD, ZEB_COPY_CHILD, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        to_ = ::fdopen(in[1], "w");
        from_ = ::fdopen(out[0], "r");
        first_status = line();
    }
    ~OtherCopy() { (void)finish(); }
    OtherCopy(const OtherCopy&) = delete;
    OtherCopy& operator=(const OtherCopy&) = delete;

    std::string first_status; // as the copy started

    // Saves a QSO with `call` in the other copy and gives its status line.
    std::string save(const std::string& call) {
        std::fprintf(to_, "%s\n", call.c_str());
        std::fflush(to_);
        return line();
    }
    // Ends the copy; its exit status.
    int finish() {
        if (to_) std::fclose(to_), to_ = nullptr;
        if (from_) std::fclose(from_), from_ = nullptr;
        if (pid_ <= 0) return -1;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    std::FILE* to_ = nullptr;
    std::FILE* from_ = nullptr;

    std::string line() {
        char buf[1024];
        if (from_ == nullptr || !std::fgets(buf, sizeof buf, from_)) return "<no answer>";
        std::string s(buf);
        if (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }
};

std::vector<std::string> calls(const std::vector<QsoEntry>& log) {
    std::vector<std::string> out;
    for (const QsoEntry& q : log) out.push_back(q.call);
    return out;
}

} // namespace

class TwoCopies : public test::AppTest {};

TEST_F(TwoCopies, TheSecondCopyWritesNothingAndSaysSo) {
    RttyApp& a = make();
    EXPECT_TRUE(a.data_claim.held());
    OtherCopy b; // started while A runs: it reads the same, empty, log
    EXPECT_EQ(b.first_status, OTHER_COPY_INFO);

    a.logbook.qso.call = "IK1AAA";
    a.save_qso();
    EXPECT_EQ(a.messages.latest(), "QSO con IK1AAA salvato");
    EXPECT_EQ(b.save("IK2BBB"), std::string("QSO con IK2BBB salvato in memoria, ma log.json non è stato scritto: ") +
                                    OTHER_COPY_REASON);
    EXPECT_EQ(calls(log_on_disk()), std::vector<std::string>{"IK1AAA"});
    EXPECT_FALSE(std::filesystem::exists(data.dir() / "settings.json")); // B's autosave wrote nothing
    EXPECT_EQ(b.finish(), 0);

    // Once A has ended, the next copy holds the folder and keeps A's QSO.
    app.reset();
    OtherCopy c;
    EXPECT_NE(c.first_status, OTHER_COPY_INFO);
    EXPECT_EQ(c.save("IK3CCC"), "QSO con IK3CCC salvato");
    EXPECT_EQ(calls(log_on_disk()), (std::vector<std::string>{"IK1AAA", "IK3CCC"}));
    EXPECT_EQ(load_settings().my_qth, "QTH IK3CCC");
    EXPECT_EQ(c.finish(), 0);
}

TEST_F(TwoCopies, TheFirstCopyKeepsWritingAndTheSecondOneShowsWhy) {
    OtherCopy b; // holds the folder now
    RttyApp& a = make();
    EXPECT_TRUE(a.data_claim.busy());
    EXPECT_FALSE(a.files.may_write);
    EXPECT_EQ(a.messages.latest(), OTHER_COPY_INFO);
    ASSERT_GE(a.rx_text.lines.size(), 2u);
    bool shown = false;
    for (const Line& l : a.rx_text.lines) {
        for (const Segment& seg : l.segments) shown = shown || (seg.kind == Kind::Info && seg.text == OTHER_COPY_INFO);
    }
    EXPECT_TRUE(shown);

    a.logbook.log = {test::logged("IK9ZZZ", 14080, "")};
    a.delete_log_entry(0);
    EXPECT_EQ(a.messages.latest(), std::string("QSO con IK9ZZZ eliminato dal registro, ma log.json non è stato scritto: ") +
                            OTHER_COPY_REASON);
    EXPECT_FALSE(std::filesystem::exists(log_file()));
    EXPECT_EQ(b.save("IK2BBB"), "QSO con IK2BBB salvato");
    EXPECT_EQ(calls(log_on_disk()), std::vector<std::string>{"IK2BBB"});
}

TEST_F(TwoCopies, LeftoversOfInterruptedSavesGoOnlyWhileHoldingTheFolder) {
    const std::vector<std::string> ours = {"log.json.tmp-Ab3xY9", "settings.json.tmp-000000"};
    const std::vector<std::string> others = {"log.json.tmp-Ab3xY", "appunti.txt.tmp-Ab3xY9", "log.json"};
    auto put = [&](const std::vector<std::string>& names) {
        for (const auto& n : names) test::spit(data.dir() / n, "[]");
    };
    auto present = [&](const std::vector<std::string>& names) {
        std::size_t n = 0;
        for (const auto& name : names) n += std::filesystem::exists(data.dir() / name) ? 1 : 0;
        return n;
    };
    put(ours);
    put(others);
    {
        OtherCopy b; // holds the folder, so it removes ours as it starts
        EXPECT_EQ(present(ours), 0u);
        EXPECT_EQ(present(others), others.size());
        // Now these may be b's saves in progress: a second copy leaves them.
        put(ours);
        make();
        EXPECT_TRUE(app->data_claim.busy());
        EXPECT_EQ(present(ours), ours.size());
        app.reset();
        EXPECT_EQ(b.finish(), 0);
    }
    make(); // b has ended: this copy holds the folder

    EXPECT_TRUE(app->data_claim.held());
    EXPECT_EQ(present(ours), 0u);
    EXPECT_EQ(present(others), others.size());
}

// The report's case: with a lock file that cannot be used, both copies
// wrote and the second one's QSO was lost. Now neither writes, and each says
// why, naming the file and the system's reason.
TEST_F(TwoCopies, ALockFileThatCannotBeUsedMakesEveryCopyReadOnly) {
    const auto lock = data.dir() / "zeb-tty.lock";
    struct Case {
        const char* what;
        void (*put)(const std::filesystem::path&);
    };
    const Case cases[] = {
        {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directories(p); }},
        {"a FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a link to itself", [](const std::filesystem::path& p) { std::filesystem::create_symlink(p, p); }},
    };
    for (const Case& c : cases) {
        std::filesystem::create_directories(data.dir());
        c.put(lock);
        RttyApp& a = make();
        EXPECT_EQ(a.data_claim.state(), platform::DirLock::State::Failed) << c.what;
        EXPECT_FALSE(a.files.may_write) << c.what;
        const std::string info = no_claim_info(lock, a.data_claim.error());
        EXPECT_NE(info.find(lock.string() + " non si può usare ("), std::string::npos) << info;
        EXPECT_EQ(a.messages.text(Topic::DataFolder), info) << c.what;
        OtherCopy b;
        EXPECT_EQ(b.first_status, info) << c.what;

        a.logbook.qso.call = "QA1AAA";
        a.save_qso();
        const std::string not_written = "salvato in memoria, ma log.json non è stato scritto: ";
        EXPECT_EQ(a.messages.latest(), "QSO con QA1AAA " + not_written + NO_CLAIM_REASON) << c.what;
        EXPECT_EQ(b.save("QB2BBB"), "QSO con QB2BBB " + not_written + NO_CLAIM_REASON) << c.what;
        EXPECT_FALSE(std::filesystem::exists(log_file())) << c.what;
        EXPECT_FALSE(std::filesystem::exists(data.dir() / "settings.json")) << c.what;
        EXPECT_EQ(b.finish(), 0) << c.what;
        app.reset();
        std::filesystem::remove_all(lock);
    }
}

// A lock file left owned by root after a run with sudo: a copy of another
// user cannot open it, in a folder it may write, and writes nothing.
TEST_F(TwoCopies, ALockFileOfAnotherUserMakesTheCopyReadOnly) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to be another user's copy";
    make();
    ASSERT_TRUE(app->data_claim.held());
    app->logbook.qso.call = "QA1AAA";
    app->save_qso();
    app.reset(); // the root run ends; its lock file stays, root's, mode 644
    for (auto p = data.dir(); p != data.base.path.parent_path(); p = p.parent_path())
        std::filesystem::permissions(p, std::filesystem::perms::all, std::filesystem::perm_options::add);
    std::filesystem::permissions(log_file(), std::filesystem::perms::all, std::filesystem::perm_options::add);

    OtherCopy nobody(65534);
    EXPECT_NE(nobody.first_status.find("zeb-tty.lock non si può usare ("), std::string::npos) << nobody.first_status;
    EXPECT_NE(nobody.save("QB2BBB").find(NO_CLAIM_REASON), std::string::npos);
    EXPECT_EQ(nobody.finish(), 0);
    EXPECT_EQ(calls(log_on_disk()), std::vector<std::string>{"QA1AAA"});
}

TEST(DirLock, TheClaimEndsWithItsHolderEvenWhenKilled) {
    test::TempDir tmp;
    const auto file = tmp.path / "zeb-tty.lock";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const auto lock = platform::DirLock::claim(file);
        const char c = lock.held() ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(c, 'y');

    EXPECT_EQ(platform::DirLock::claim(file).state(), platform::DirLock::State::Busy);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_TRUE(platform::DirLock::claim(file).held());
}
