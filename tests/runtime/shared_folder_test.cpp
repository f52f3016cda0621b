// The names of a data folder that another workstation changes while this one works in it: what
// this process remembers of the folder must answer as a fresh reading would, at every moment.
#include "runtime/file_helpers.h"
#include "runtime/host_file.h"
#include "runtime_fixture.h"

#include <atomic>
#include <dirent.h>
#include <chrono>
#include <fcntl.h>
#include <linux/futex.h>
#include <random>
#include <set>
#include <strings.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class SharedFolderTest : public RuntimeTest {
protected:
    // The names held now that begin with head, its ASCII letters in either case, "." and ".."
    // among them when they do: as a fresh reading of the folder gives them.
    std::set<std::string> Held(const std::string& head) const {
        std::set<std::string> names;
        DIR* folder = ::opendir(Data.c_str());
        while (dirent* entry = folder ? ::readdir(folder) : nullptr)
            if (::strncasecmp(entry->d_name, head.c_str(), head.size()) == 0) names.insert(entry->d_name);
        if (folder) ::closedir(folder);
        return names;
    }
    std::set<std::string> Remembered(const std::string& head) const {
        tHostFolderNames names = HostFolderNames(Data.string() + "/", head);
        return names ? std::set<std::string>(names->begin(), names->end()) : std::set<std::string>{};
    }
};

void SpinMicroseconds(int microseconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
    while (std::chrono::steady_clock::now() < until) {
    }
}

// Waits for value to reach at least round: spinning a while, as the other process is then
// likely on another core and the rounds stay microseconds apart, then asleep, as on a busy
// machine it may not run for a while.
void AwaitRound(std::atomic<int>& value, int round) {
    for (int spins = 0; spins < 20000; ++spins)
        if (value.load(std::memory_order_acquire) >= round) return;
    for (int seen; (seen = value.load(std::memory_order_acquire)) < round;)
        ::syscall(SYS_futex, &value, FUTEX_WAIT, seen, nullptr, nullptr, 0);
}

void TellRound(std::atomic<int>& value, int round) {
    value.store(round, std::memory_order_release);
    ::syscall(SYS_futex, &value, FUTEX_WAKE, 1, nullptr, nullptr, 0);
}

std::string SpeltAs(const std::string& name, unsigned caseBits) {
    std::string spelt = name;
    for (std::size_t i = 0; i < spelt.size(); ++i)
        if (caseBits >> i & 1) spelt[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(spelt[i])));
    return spelt;
}

// What the two processes share: the round each has reached, and how long the other waits in it.
struct tRounds {
    std::atomic<int> Started{0};
    std::atomic<int> OthersDone{0};
    std::atomic<int> OthersDelayUs{0};
};

// Another workstation creates, removes and renames to another letter case the names race0.dta
// to race3.dta with plain system calls, while this one, through the file layer, does the same to
// own0.dta to own3.dta, each at a random offset of a few microseconds in each round. After
// each round the names of the other are looked up, listed and opened for creation under another
// spelling: not one is missed, twinned or found after it went.
TEST_F(SharedFolderTest, ChangesOfTwoProcessesAtOnceAreAllSeen) {
    constexpr int kRounds = 2000, kNames = 4, kSpreadUs = 12;
    for (int i = 0; i < 40; ++i) WriteBytes(Data / ("ARCH" + std::to_string(i) + ".001"), "x");
    auto* rounds = static_cast<tRounds*>(
        ::mmap(nullptr, sizeof(tRounds), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(rounds, MAP_FAILED);
    new (rounds) tRounds;
    ASSERT_EQ(HostFolderNames(Data.string() + "/").has_value(), true);  // remembered from now on
    pid_t other = ::fork();
    if (other == 0) {
        std::mt19937 random(11);
        std::vector<std::string> spelt(kNames);  // "" while the name is not there
        for (int round = 1; round <= kRounds; ++round) {
            AwaitRound(rounds->Started, round);
            SpinMicroseconds(rounds->OthersDelayUs.load());
            std::string& name = spelt[round % kNames];
            std::string base = "race" + std::to_string(round % kNames) + ".dta";
            std::string path = (Data / name).string(), next = SpeltAs(base, random());
            if (name.empty()) {
                ::close(::open((Data / next).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
                name = next;
            } else if (random() % 2 == 0) {
                ::unlink(path.c_str());
                name.clear();
            } else {
                ::rename(path.c_str(), (Data / next).c_str());
                name = next;
            }
            TellRound(rounds->OthersDone, round);
        }
        ::_exit(0);
    }
    std::mt19937 random(5);
    std::vector<bool> own(kNames);
    int misses = 0, twins = 0, stale = 0, listings = 0;
    std::string first;
    auto fault = [&](int& count, const std::string& what) {
        if (count++ == 0 && first.empty()) first = what;
    };
    for (int round = 1; round <= kRounds; ++round) {
        int ownDelay = static_cast<int>(random() % kSpreadUs);
        rounds->OthersDelayUs.store(static_cast<int>(random() % kSpreadUs));
        TellRound(rounds->Started, round);
        SpinMicroseconds(ownDelay);
        int k = static_cast<int>(random() % kNames);
        std::string program = "D:\\DATA\\" + SpeltAs("own" + std::to_string(k) + ".dta", random());
        if (!own[k]) {
            tHostFile file;
            own[k] = file.Open(program, O_CREAT | O_WRONLY) == 0;
        } else if (random() % 2 == 0) {
            own[k] = RemoveHostName(MapHostPath(program)) != 0;
        } else {
            std::string host = MapHostPath(program);
            RenameHostName(host, HostFolderOf(host) + SpeltAs("own" + std::to_string(k) + ".dta", random()));
        }
        AwaitRound(rounds->OthersDone, round);

        std::string base = "race" + std::to_string(round % kNames) + ".dta";
        std::set<std::string> held = Held("race"), spellings;
        for (const std::string& name : held)
            if (::strcasecmp(name.c_str(), base.c_str()) == 0) spellings.insert(name);
        std::string asked = SpeltAs(base, ~0u), found = MapHostPath("D:\\DATA\\" + asked);
        std::string where = "round " + std::to_string(round) + ": ";
        if (spellings.empty() && found != (Data / asked).string()) fault(stale, where + found + " after it went");
        if (!spellings.empty() && !spellings.count(fs::path(found).filename().string()))
            fault(misses, where + asked + " found as " + found + " beside " + *spellings.begin());
        if (Remembered("race") != held) fault(listings, where + "the listing of race*");
        if (!spellings.empty()) {
            tHostFile file;
            file.Open("D:\\DATA\\" + SpeltAs(base, 0x15), O_CREAT | O_RDWR);
            if (Held(base).size() > 1) {
                fault(twins, where + "a twin of " + *spellings.begin());
                break;  // the other process's names are no longer its own
            }
        }
    }
    TellRound(rounds->Started, kRounds);
    int status = 0;
    ::waitpid(other, &status, 0);
    ::munmap(rounds, sizeof(tRounds));
    EXPECT_EQ(misses, 0);
    EXPECT_EQ(twins, 0);
    EXPECT_EQ(stale, 0);
    EXPECT_EQ(listings, 0);
    EXPECT_TRUE(first.empty()) << first;
}

// The code page 1250 form of a host name with its letters in one case, for the few letters the
// names below hold; false when the name is no valid UTF-8 of the code page's characters.
bool Folded(const std::string& host, std::string& folded) {
    folded = Utf8ToCp1250(host);
    if (Cp1250ToUtf8(folded) != host) return false;
    for (char& c : folded) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c == "č"_cp[0]) c = "Č"_cp[0];
        if (c == "ž"_cp[0]) c = "Ž"_cp[0];
    }
    return true;
}

// Names made and taken away, by this process through the file layer and by another with plain
// system calls, among them names that are no valid UTF-8 of the code page (overlong sequences
// for "." and "A", a stray byte, a letter the code page lacks) beside the letters they would
// read as: after each change, every name looked up and every listing answers as the plain model
// of the folder says. A name outside the code page is only itself.
TEST_F(SharedFolderTest, TheRememberedNamesAnswerAsAPlainModelOfTheFolder) {
    const std::vector<std::string> pieces = {"a", "A", "b", "č", "Č", "ž", ".", "?", "\xC0\xAE", "\xC1\x81", "\xC1\xA1",
                                             "\xC4\x89" /* ĉ */, "\xFF", "\xE6\x97\xA5" /* 日 */};
    const std::size_t kInCodePage = 8;  // the pieces before it
    std::mt19937 random(3);
    auto someName = [&](std::size_t among) {
        std::string name = random() % 2 ? "a" : "A";
        for (std::size_t n = 1 + random() % 3; n > 0; --n) name += pieces[random() % among];
        return name;
    };
    const std::string folder = Data.string() + "/";
    std::set<std::string> model;
    auto some = [&](const std::set<std::string>& names) { return *std::next(names.begin(), random() % names.size()); };
    ASSERT_TRUE(HostFolderNames(folder).has_value());
    for (int step = 0; step < 1500; ++step) {
        std::string name = someName(pieces.size()), path = folder + name;
        std::string gone = model.empty() ? name : some(model), from = folder + gone;
        switch (model.empty() ? random() % 2 * 3 : random() % 6) {
        case 0: ::close(::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644)); model.insert(name); break;
        case 1: ::unlink(from.c_str()); model.erase(gone); break;
        case 2: ::rename(from.c_str(), path.c_str()); model.erase(gone); model.insert(name); break;
        case 3: { tHostFile own; own.OpenHost(path, O_CREAT | O_WRONLY); model.insert(name); break; }
        case 4: RemoveHostName(from); model.erase(gone); break;
        default: RenameHostName(from, path); model.erase(gone); model.insert(name); break;
        }
        std::string asked = someName(kInCodePage), askedFolded, heldFolded;
        std::set<std::string> spellings;
        for (const std::string& held : model)
            if (held == asked || (Folded(held, heldFolded) && Folded(asked, askedFolded) && heldFolded == askedFolded))
                spellings.insert(held);
        std::string found = MapHostPath("D:\\DATA\\" + Utf8ToCp1250(asked)).substr(folder.size());
        if (model.count(asked)) ASSERT_EQ(found, asked) << "step " << step;
        else if (spellings.empty()) ASSERT_EQ(found, asked) << "step " << step;
        else ASSERT_TRUE(spellings.count(found)) << "step " << step << ": " << asked << " found as " << found;
        std::string head = std::vector<std::string>{"", "a", "A", "a?", "AA"}[random() % 5];
        std::set<std::string> expected;
        for (const std::string& held : model)
            if (::strncasecmp(held.c_str(), head.c_str(), head.size()) == 0) expected.insert(held);
        if (head.empty()) expected.insert({".", ".."});
        ASSERT_EQ(Remembered(head), expected) << "step " << step;
        ASSERT_EQ(Held(head), expected) << "step " << step;  // the model itself is true
    }
}

}  // namespace
