/*
 * Checks how the name of a data file becomes a full path with the help of small text files in the
 * start folder: a pointer file such as data.adr holds a folder, and a file named ^ plus a name
 * sends that one name elsewhere. The tests lay out the start folder, drop what is cached of it and
 * compare the resulting paths as text. Later tests change the files without dropping the caches,
 * to tell what is remembered from what is read at every call.
 */
#include "runtime/folders.h"

#include "runtime_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <ctime>
#include <functional>

namespace {

class FoldersTest : public RuntimeTest {
protected:
    // The start folder holds exactly these pointer and redirect files.
    void StartFolderHolds(const std::vector<std::pair<std::string, std::string>>& files) {
        for (const auto& entry : fs::directory_iterator(Start)) fs::remove_all(entry.path());
        // A name such as ^par/okna2.par lies in a subfolder, which has to exist before its file
        // can be written.
        for (const auto& [name, text] : files) {
            fs::create_directories((Start / name).parent_path());
            WriteBytes(Start / name, text);
        }
        // The data folder is remembered after its first read, so without this a case would be
        // answered from the files of the case before it.
        ResetFolderCaches();
    }
};

TEST_F(FoldersTest, DataPathResolvesPointerRedirectAndDirectNames) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> files;
        std::string name, expected;
    };
    const std::vector<Case> cases = {
        {{{"data.adr", "D:\\DATA\\\r\n"}}, "sk03.dta", "D:\\DATA\\sk03.dta"},
        {{{"data.adr", "D:\\DATA\\\r\n"}}, "\\sk03.dta", "D:\\DATA\\sk03.dta"},
        {{{"data.adr", "D:\\DATA\\\r\n"}}, "", "D:\\DATA\\"},
        {{{"data.adr", "D:\\DATA\\\r\n"}}, "=C:\\X\\a.txt", "C:\\X\\a.txt"},
        {{{"data.adr", "D:\\DATA\r\n"}}, "sk03.dta", "D:\\DATA\\sk03.dta"},
        {{{"data.adr", "D:\\DATA\\"}, {"^sk03.dta", "E:\\OLD\\\r\n"}}, "sk03.dta", "E:\\OLD\\sk03.dta"},
        {{{"data.adr", "D:\\DATA\\"}, {"^sk03.dta", "E:\\OLD\\"}}, "sk01h.dta", "D:\\DATA\\sk01h.dta"},
        {{{"DATA.ADR", "D:\\FIRMY\\ALFA\r\n"}, {"^SK03.DTA", "E:\\OLD\\"}}, "sk03.dta", "E:\\OLD\\sk03.dta"},
        {{{"DATA.ADR", "D:\\FIRMY\\ALFA\r\n"}}, "sk02.dta", "D:\\FIRMY\\ALFA\\sk02.dta"},
        {{{"data.adr", "D:\\DATA\\"}, {"^par/okna2.par", "F:\\SPOLECNE\\"}}, "par\\okna2.par",
         "F:\\SPOLECNE\\par\\okna2.par"},
        {{}, "sk03.dta", "sk03.dta"},
        {{}, "", ""},
        {{{"data.adr", "D:\\A folder name well beyond sixty characters, which the cache keeps whole\\"}},
         "sk03.dta", "D:\\A folder name well beyond sixty characters, which the cache keeps whole\\sk03.dta"},
        {{{"data.adr", "D:\\" + std::string(300, 'F') + "\r\n"}}, "sk03.dta",
         "D:\\" + std::string(300, 'F') + "\\sk03.dta"},
    };
    for (const Case& c : cases) {
        StartFolderHolds(c.files);
        EXPECT_EQ(DataPath(c.name), c.expected) << "name '" << c.name << "' with " << c.files.size() << " files";
    }
}

// What is known of the start folder's redirect files is checked against the folder at every
// call: another workstation (process) that creates, renames or removes one is followed at the
// next call, also when the folder had not changed for a long time before.
TEST_F(FoldersTest, ARedirectFileAnotherProcessChangesCountsAtTheNextCall) {
    StartFolderHolds({{"data.adr", "D:\\DATA\\"}});
    auto elsewhere = [&](const std::function<void()>& change) {
        timespec hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, Start.c_str(), hourAgo, 0), 0);
        DataPath("sk03.dta");  // the folder as it stands now is remembered
        // The child works on a copy of this process's memory, so only the disk can tell the parent
        // of the change.
        pid_t child = fork();
        if (child == 0) {
            change();
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
    };
    struct Case {
        std::function<void()> change;
        std::string expected;
    };
    // The order counts: each change starts from the file the one before it left, and the renamed
    // ^sk03.old matches no asked name until it is renamed back.
    const std::vector<Case> cases = {
        {[&] { WriteBytes(Start / "^SK03.DTA", "E:\\OLD\\\r\n"); }, "E:\\OLD\\sk03.dta"},
        {[&] { fs::rename(Start / "^SK03.DTA", Start / "^sk03.old"); }, "D:\\DATA\\sk03.dta"},
        {[&] { fs::rename(Start / "^sk03.old", Start / "^sk03.dta"); }, "E:\\OLD\\sk03.dta"},
        {[&] { fs::remove(Start / "^sk03.dta"); }, "D:\\DATA\\sk03.dta"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        elsewhere(cases[i].change);
        EXPECT_EQ(DataPath("sk03.dta"), cases[i].expected) << "change " << i;
    }
}

TEST_F(FoldersTest, TheDataFolderIsReadOnceButViaAndDirNameReadEveryTime) {
    StartFolderHolds({{"data.adr", "D:\\FIRMY\\ALFA\\"}, {"data2.adr", "D:\\FIRMY\\BETA"}, {"prog.adr", "P:\\PROG"}});
    EXPECT_EQ(DataPath("x"), "D:\\FIRMY\\ALFA\\x");
    EXPECT_EQ(DataDirName(), "ALFA");
    EXPECT_EQ(DataPathVia("2", "x"), "D:\\FIRMY\\BETA\\x");
    EXPECT_EQ(ProgPath("\\JMENA.tab"), "P:\\PROG\\JMENA.tab");
    WriteBytes(Start / "data.adr", "D:\\FIRMY\\GAMA\\");
    WriteBytes(Start / "data2.adr", "D:\\FIRMY\\DELTA\\");
    EXPECT_EQ(DataPath("x"), "D:\\FIRMY\\ALFA\\x");  // a changed data.adr counts from the next start
    EXPECT_EQ(DataDirName(), "GAMA");
    EXPECT_EQ(DataPathVia("2", "x"), "D:\\FIRMY\\DELTA\\x");
    fs::remove(Start / "data.adr");
    EXPECT_EQ(DataDirName(), "");
}

}  // namespace
