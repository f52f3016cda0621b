// What the remembered names of a folder meet besides plain changes: the kernel's queue of change
// notices overflowing while a folder is being read.
#include "platform/host_path.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Run once right after the next watch is set: the moment between a folder's watch and its
// reading, which no other call reaches.
std::function<void()> gAfterNextWatch;

}  // namespace

extern "C" int inotify_add_watch(int notes, const char* path, uint32_t changes) {
    using tAddWatch = int (*)(int, const char*, uint32_t);
    static const auto add = reinterpret_cast<tAddWatch>(::dlsym(RTLD_NEXT, "inotify_add_watch"));
    int watch = add(notes, path, changes);
    if (gAfterNextWatch) std::exchange(gAfterNextWatch, nullptr)();
    return watch;
}

namespace {

int QueuedNoticesAtMost() {
    std::ifstream limit("/proc/sys/fs/inotify/max_queued_events");
    int notices = 0;
    limit >> notices;
    return notices;
}

void Touch(const fs::path& file) { ::close(::open(file.c_str(), O_CREAT | O_WRONLY, 0644)); }

bool Lists(const fs::path& folder, const std::string& name) {
    tHostFolderNames names = HostFolderNames(folder.string() + "/", name);
    return names && std::find(names->begin(), names->end(), name) != names->end();
}

// Another process's changes to a watched folder fill the queue past its end between the watch of
// the next folder read and its reading, whose catch-up meets the overflow. Three files made in
// that folder afterwards are all seen, under any spelling.
TEST(HostPathFaults, AFolderReadAtAQueueOverflowSeesTheChangesAfterIt) {
    int notices = QueuedNoticesAtMost();
    if (notices <= 0 || notices > 200'000) GTEST_SKIP() << "change queue of " << notices << " notices";
    char pattern[] = "/tmp/ravoro_watch_XXXXXX";
    fs::path root = ::mkdtemp(pattern);
    fs::path busy = root / "busy", read = root / "read";
    fs::create_directories(busy);
    fs::create_directories(read);
    Touch(read / "old.dta");
    ASSERT_TRUE(Lists(busy, "."));
    gAfterNextWatch = [&] {
        for (int k = 0; k <= notices / 2; ++k) {  // a create and a removal: two notices
            Touch(busy / "flood.tmp");
            ::unlink((busy / "flood.tmp").c_str());
        }
    };
    ASSERT_TRUE(Lists(read, "old.dta"));
    ASSERT_FALSE(gAfterNextWatch) << "the folder was read without a watch";
    for (const char* name : {"new1.dta", "new2.dta", "new3.dta"}) {
        Touch(read / name);
        EXPECT_TRUE(Lists(read, name)) << name;
    }
    EXPECT_EQ(MapHostPath((read / "NEW3.DTA").string()), (read / "new3.dta").string());
    fs::remove_all(root);
}

}  // namespace
