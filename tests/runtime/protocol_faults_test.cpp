// PROTOKOL.PRT when several workstations start it and write to it at once.
#include "workstations.h"

#include "runtime/protocol.h"

#include <set>

namespace {

class ProtocolFaultsTest : public RuntimeTest {
protected:
    tFastClock Fast;
    tScopedClock UseFast{Fast};
};

TEST_F(ProtocolFaultsTest, EightWorkstationsStartingTheProtocolAtOnceKeepEveryLine) {
    constexpr int kWorkstations = 8, kLines = 200;
    tSignal go;
    std::vector<pid_t> workstations;
    for (int w = 1; w <= kWorkstations; ++w) {
        std::string code = "0" + std::to_string(w);
        workstations.push_back(StartWorkstation(code, [&, code] {
            go.Wait(10000);
            for (int i = 0; i < kLines; ++i) WriteProtocol("line " + code + "/" + std::to_string(i));
        }));
    }
    // Each child waits once, so there is one raise per workstation, and only after all eight are
    // started, so that their first writes compete to create the file.
    for (int w = 0; w < kWorkstations; ++w) go.Raise();
    for (pid_t pid : workstations) EXPECT_TRUE(Finished(pid));

    std::string bytes = ReadBytes(Data / "PROTOKOL.PRT");
    ASSERT_EQ(bytes.size() % kProtocolRecordBytes, 0u);
    std::set<std::string> lines;
    int starts = 0;
    for (std::size_t at = 0; at < bytes.size(); at += kProtocolRecordBytes) {
        // Byte 0 of a record is the length of its text, which begins at byte 1.
        std::string text = bytes.substr(at + 1, static_cast<unsigned char>(bytes[at]));
        std::size_t line = text.find("line ");
        if (line != std::string::npos) lines.insert(text.substr(line));
        if (text.find(" Prázdný protokol"_cp) != std::string::npos) ++starts;
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(kWorkstations * kLines));
    // The set hides a line written twice, the size does not: 8 * 200 lines and one empty mark make
    // 1601 records.
    EXPECT_EQ(bytes.size(), (kWorkstations * kLines + 1u) * kProtocolRecordBytes);
}

}  // namespace
