// The shifting rewrites killed before and after their new file takes the old one's place: a new
// start finds the file as it was or as it became, never an entry lost or doubled, and nothing
// of the killed rewrite beside it.
#include "tests/accounting/journal_editor_fixture.h"

#include "accounting/file_rewrite.h"
#include "tests/runtime/workstations.h"

namespace {

// Runs in the killed workstation only, since the hook ends whichever process installs it. _exit
// skips destructors and exit handlers, so whatever the rewrite has put on disk by that step stays
// there, as after a real kill.
void KillAt(int step) {
    SetFileSwitchHook([step](tSwitchPoint at, int index) {
        if (at == tSwitchPoint::RunStep && index == step) ::_exit(kCrashedExit);
    });
}

// RecordsAfter is the length expected once the new file is in place. RecordSize also tells the
// check below whether the file holds journal entries or posting templates.
struct tRun {
    const char* Name;
    std::function<void()> Script;  // in the killed workstation
    std::string File;              // in the data folder
    std::size_t RecordSize;
    std::size_t RecordsAfter;
};

class JournalShiftCrashTest : public JournalEditorTest {};

}  // namespace

TEST_F(JournalShiftCrashTest, AKilledRewriteLeavesTheFileBeforeOrAfter) {
    std::vector<tJournalEntry> entries;
    for (int k = 1; k <= 5; ++k) {
        // Text and amount differ from entry to entry (E1 with 1 up to E5 with 5), so a byte
        // comparison tells them all apart.
        tJournalEntry e = Entry("SK0101", "0" + std::to_string(k), "131000", "321000", k);
        e.Text.Set("E" + std::to_string(k));
        entries.push_back(e);
    }
    WriteBytes(Data / "uc01.dta", Bytes(entries));
    WriteBytes(Data / "CI11.DTA", Bytes(std::vector<tPostingTemplate>{Template("004"), Template("010")}));
    // The keys are queued first and played once ShowModal runs. The closure keeps its own copy of
    // keys, because it is called long after this helper has returned.
    auto journal = [this](const std::function<void()>& keys) {
        return [this, keys] {
            keys();
            fUc().OpenJournal("", "uc01.dta");
            fUc().ShowModal();
        };
    };
    auto templates = [this](const std::function<void()>& keys) {
        return [keys] {
            keys();
            fCis11().OpenPostingTemplates();
            fCis11().ShowModal();
        };
    };
    // The journal list opens on its last entry: two Ups reach E3 for the insert, one Up reaches E4
    // for the doubling, and each makes 5 entries into 6. Template 005 falls between 004 and 010
    // and makes 3, while the deletion is expected to keep the length of 2.
    std::vector<tRun> runs = {
        {"Ctrl+F4", journal([this] { Ui().Key(vkUp).Key(vkUp).Key(vkF4, ssCtrl).Key(vkF2); }), "uc01.dta",
         sizeof(tJournalEntry), 6},
        {"Alt+F4", journal([this] { Ui().Key(vkUp).Key(vkF4, ssAlt); }), "uc01.dta", sizeof(tJournalEntry), 6},
        {"new template", templates([this] { Ui().Key(vkF4).Key('A', ssCtrl).Text("005").Key(vkF2); }), "CI11.DTA",
         sizeof(tPostingTemplate), 3},
        {"deleted template", templates([this] { Ui().Key(vkF8); }), "CI11.DTA", sizeof(tPostingTemplate), 2},
    };
    std::map<std::string, std::string> fixture = FolderFiles(Data);
    for (const tRun& run : runs) {
        for (int step : {kRewriteStaged, kRewriteCommitted}) {
            SCOPED_TRACE(std::string(run.Name) + " " + std::to_string(step));
            // A committed run has really changed the folder, so every step starts again from the
            // same files.
            RestoreFolder(Data, fixture);
            std::string before = ReadBytes(Data / run.File);
            // The exit status proves that the script got as far as the step; without it an
            // unchanged file would say nothing.
            EXPECT_EQ(ExitStatusOf(StartWorkstation("01", [&] {
                          SetClock(&Ui().Clock);
                          KillAt(step);
                          run.Script();
                          return false;
                      })),
                      kCrashedExit);
            // The new start removes a temporary the kill left.
            EXPECT_EQ(ExitStatusOf(StartWorkstation("01", [&] {
                          SetClock(&Ui().Clock);
                          return Run() == kExitNormal;
                      })),
                      0);
            EXPECT_EQ(ReplacementTemporaries(Root), std::vector<std::string>{});
            std::string after = ReadBytes(Data / run.File);
            if (step == kRewriteStaged) {
                EXPECT_EQ(after, before);
                continue;
            }
            // Fatal, so that the records below are read only from a file of the expected length.
            ASSERT_EQ(after.size(), run.RecordsAfter * run.RecordSize);
            if (run.RecordSize == sizeof(tJournalEntry)) {
                // The old entries in their order around the one new entry.
                std::vector<tJournalEntry> now = Records<tJournalEntry>(after);
                int extra = 0;
                // old moves on only when the next old entry is met in its turn. For E1 E2 new E3
                // E4 E5 it reaches 5 with one extra; were E3 lost, old would stay at 2 and every
                // later record would count as extra.
                for (std::size_t k = 0, old = 0; k < now.size(); ++k) {
                    if (old < entries.size() && std::memcmp(&now[k], &entries[old], sizeof(tJournalEntry)) == 0) ++old;
                    else ++extra;
                }
                EXPECT_EQ(extra, 1);
            }
        }
    }
}
