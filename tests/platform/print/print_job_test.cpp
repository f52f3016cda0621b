/*
 * Runs print jobs and raw ports against a shell script that is found as lp, so each test decides
 * how the spooler behaves. The fixture owns a temporary folder for the script, the files it
 * records and the printed output, and restores PATH afterwards. Results come back as a
 * tPrintOutcome, whose error text is searched for the queue or port and the cause.
 */
#include "platform/print/print_job.h"
#include "tests/stream_bytes.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A fake lp first on PATH: the body of a shell script.
class SpoolerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name into this array, so it cannot be a string constant.
        char pattern[] = "/tmp/ravoro_print_XXXXXX";
        Root = mkdtemp(pattern);
        const char* path = std::getenv("PATH");
        // Kept as a copy, because setenv may invalidate the pointer from getenv, which is null
        // when PATH is not set.
        OldPath = path ? path : "";
        setenv("PATH", (Root.string() + ":" + OldPath).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", OldPath.c_str(), 1);
        fs::remove_all(Root);
    }
    void FakeLp(const std::string& body) {
        // The temporary stream is closed at the end of the statement; a script still open for
        // writing could not be executed.
        std::ofstream(Root / "lp") << "#!/bin/sh\n" << body;
        fs::permissions(Root / "lp", fs::perms::owner_all);
    }
    std::string Read(const std::string& name) {
        return ::ReadBytes(Root / name);
    }
    tPrintOutcome PrintOnePage(const std::string& queue) {
        // An empty file name in the middle sends the job to the queue instead of into a PDF file.
        tPrintJob job({queue, "", "Sestava"});
        tPrintPage page;
        page.Texts.push_back({0, 0, {}, "Dobrý den"});
        job.PrintPage(page);
        return job.Finish();
    }
    fs::path Root;
    std::string OldPath;
};

}  // namespace

TEST(QueueNames, OptionLikeOrControlCharactersAreRefused) {
    EXPECT_TRUE(IsSafeQueueName("q1"));
    EXPECT_TRUE(IsSafeQueueName(""));
    EXPECT_TRUE(IsSafeQueueName("HP LaserJet"));
    // lp would read a name with a leading dash as an option.
    EXPECT_FALSE(IsSafeQueueName("-oraw"));
    EXPECT_FALSE(IsSafeQueueName("q1\n-d"));
}

TEST_F(SpoolerTest, OneJobWithThePdfOnStandardInput) {
    // The script writes its arguments one to a line and copies its standard input to a file.
    FakeLp("printf '%s\\n' \"$@\" > '" + (Root / "args").string() + "'\ncat > '" + (Root / "data").string() + "'\n");
    EXPECT_TRUE(PrintOnePage("q1").Done());
    EXPECT_EQ(Read("args"), "-d\nq1\n-t\nSestava\n");
    EXPECT_EQ(Read("data").substr(0, 5), "%PDF-");
}

TEST_F(SpoolerTest, EveryFailureOfTheSpoolerIsReported) {
    struct Case {
        std::string body;  // empty: no lp at all
        const char* says;
    };
    const std::vector<Case> cases = {
        {"exit 3\n", "chybou 3"},
        {"", "nelze spustit"},
    };
    // The scripts still run without the usual folders, since /bin/sh is named in full and exit is
    // built into the shell.
    setenv("PATH", Root.string().c_str(), 1);  // no real lp behind the fake
    for (const Case& c : cases) {
        fs::remove(Root / "lp");
        if (!c.body.empty()) FakeLp(c.body);
        tPrintOutcome outcome = PrintOnePage("q1");
        EXPECT_FALSE(outcome.Done()) << c.body;
        // The expected words are UTF-8 in this source, the error text is cp1250.
        EXPECT_NE(outcome.Error.find(Utf8ToCp1250(c.says)), std::string::npos) << outcome.Error;
        EXPECT_NE(outcome.Error.find("q1"), std::string::npos) << outcome.Error;
    }
}

TEST_F(SpoolerTest, RawQueueThatStopsReadingIsNoPrint) {
    // The script closes its input at once and still exits with 0, so its exit status alone would
    // look like a success. The megabyte written below is more than a pipe usually holds, so it
    // cannot all vanish into the buffer.
    FakeLp("exec 0<&-\nsleep 0.2\nexit 0\n");
    tRawPort port;
    ASSERT_TRUE(port.Open("LPT1", "lp:q1").Done());
    port.Write(std::string(1 << 20, 'x'));
    tPrintOutcome outcome = port.Close();
    EXPECT_FALSE(outcome.Done());
    EXPECT_NE(outcome.Error.find("LPT1 (q1)"), std::string::npos) << outcome.Error;
    EXPECT_NE(outcome.Error.find(Utf8ToCp1250("nepřevzal")), std::string::npos) << outcome.Error;
}

TEST_F(SpoolerTest, PdfFileAndRawDevice) {
    tPrintJob job({"", (Root / "out.pdf").string(), "x"});
    EXPECT_TRUE(job.Finish().Done());
    EXPECT_FALSE(fs::exists(Root / "out.pdf")) << "a job without pages writes nothing";

    tRawPort port;
    ASSERT_TRUE(port.Open("LPT1", (Root / "lpt1").string()).Done());
    port.Write("AB\r\n");
    EXPECT_TRUE(port.Close().Done());
    EXPECT_EQ(Read("lpt1"), "AB\r\n");
    tPrintOutcome missing = port.Open("LPT1", (Root / "no" / "lpt1").string());
    EXPECT_FALSE(missing.Done());
    EXPECT_NE(missing.Error.find("LPT1"), std::string::npos);
    // /dev/full can be opened, but each write to it fails for lack of space, and Close has to
    // report that.
    if (fs::exists("/dev/full")) {
        ASSERT_TRUE(port.Open("LPT2", "/dev/full").Done());
        port.Write(std::string(100000, 'x'));
        EXPECT_FALSE(port.Close().Done()) << "a device that cannot be written is no print";
    }
}

// LeakSanitizer looks this function up by its plain C name and ignores leaks whose stack passes
// through fontconfig.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
