/*
 * Exercises the list of stored reports and its work on whole files: translating, sorting,
 * deleting, splitting and merging archives, scrambling, and sharing files with other workstations.
 * As with the viewer, input is queued on ui first, and the call that shows the list or dictionary
 * plays it. WriteHere puts files into the start folder, which the list shows, and WriteBytes into
 * the data folder, so some tests prepare both. A second workstation is a forked process: it shares
 * files and their locks with the test but none of its variables.
 */
#include "tests/reports/viewer_fixture.h"
#include "tests/runtime/workstations.h"

#include "reports/partner_scrambling.h"
#include "reports/translation_dictionary.h"
#include "framework/list_services.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "runtime/folders.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace {

// Builds a record with fields of fixed width. The length is passed as the two characters stored,
// such as " 4", or as blanks for a phrase without a length; the length of the translation is left
// blank.
tDictionaryEntry DictionaryEntry(const std::string& czech, const std::string& length, const std::string& translation) {
    tDictionaryEntry entry{};
    entry.Czech.Set(Padded(czech, 50));
    entry.CzechLength.Set(length);
    entry.Translation.Set(Padded(translation, 50));
    entry.TranslationLength.Set("  ");
    return entry;
}

// Uses the records' memory as the file's content, which holds only as long as tDictionaryEntry
// keeps its characters inside itself and has the layout of the file.
std::string Bytes(const std::vector<tDictionaryEntry>& entries) {
    return std::string(reinterpret_cast<const char*>(entries.data()), entries.size() * sizeof(tDictionaryEntry));
}

void SetModified(const std::filesystem::path& path, int daysAgo) {
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * daysAgo));
}

}  // namespace

// Adds the choice of normally disabled menu entries to the viewer's fixture; tests that do not
// need it use tViewerTest directly.
class tStoredReportsTest : public tViewerTest {
protected:
    // A Ctrl + right click enables the archive and scrambling entries, then the menu's entry
    // steps entries below the first ("Dle velikosti") is chosen.
    void ChooseHidden(int steps) {
        // This only queues the clicks and keys, so it belongs before the call that shows the list.
        RightClick(ssCtrl);
        RightClick();
        for (int i = 0; i < steps; ++i) ui.Key(vkDown);
        ui.Key(vkEnter);
    }
};

TEST_F(tViewerTest, DictionaryTranslatesPhrasesInPlace) {
    WriteBytes("slov1.dta", Bytes({DictionaryEntry("Cena", " 4", "Price"), DictionaryEntry("Kč"_cp, " 3", "CZK"),
                                   DictionaryEntry("Sklad", "  ", "Store")}));
    TfSlov& dictionary = fSlov();
    // The dictionary file has to be in place before this call, and CloseList at the end matches
    // it.
    dictionary.OpenCurrentDictionary();
    struct tCase {
        std::string Line, Translated;
    };
    // A match is replaced over its own length so that columns stay put: "Cena" has length 4, so
    // "Price" is cut to "Pric". "Kč" has length 3 and so includes a blank, which is why "Kč za"
    // becomes "CZKza".
    std::vector<tCase> cases = {
        {"Cena celkem", "Pric celkem"},
        {"Cena 10 Kč za kus"_cp, "Pric 10 CZKza kus"},
        {"Cena 10 Kč"_cp, "Pric 10 Kč"_cp},  // "Kč " at a line end without its blank
        {"Sklad 1", "Sklad 1"},               // a blank length never matches
        {"C", "C"},
    };
    for (const tCase& c : cases) EXPECT_EQ(dictionary.TranslateLine(c.Line), c.Translated) << c.Line;
    dictionary.CloseList();
}

TEST_F(tViewerTest, LeavingADictionaryTextFillsABlankLengthFromIt) {
    WriteBytes("slov1.dta", "");
    TfSlov& dictionary = fSlov();
    dictionary.OpenCurrentDictionary();
    // Ctrl+A selects the field's old text, so what is typed replaces it instead of being added.
    auto type = [&](const std::string& text) -> tHeadless& { return ui.Key('A', ssCtrl).Text(text); };
    ui.Key(vkF4);
    type("Cena s DPH").Key(vkDown);
    // Leaving the text field measures "Cena s DPH", 10 characters, and fills the empty length.
    ui.Do([&] { EXPECT_EQ(dictionary.EditorControls[2].Edit->Text(), "10"); });
    type("4").Key(vkDown);  // a length given stays
    type("Price").Key(vkDown);
    ui.Do([&] {
        // The length field is two characters wide, so blanks are removed before comparing.
        EXPECT_EQ(RemoveSpaces(dictionary.EditorControls[2].Edit->Text()), "4");
        EXPECT_EQ(RemoveSpaces(dictionary.EditorControls[4].Edit->Text()), "5");
    });
    ui.Key(vkF2).Key(vkEscape);
    dictionary.ShowModal();
    ASSERT_EQ(dictionary.RecordCount, 1);
    // Loads record 1 into Entry; records count from 1.
    dictionary.ReadRecord(1);
    EXPECT_EQ(RemoveSpaces(dictionary.Entry.TranslationLength.Get()), "5");
    // The phrase is "Cena s DPH", but the length typed was 4, so its first four characters are
    // enough to match here. The translation is cut to the same 4 although its own length is 5.
    EXPECT_EQ(dictionary.TranslateLine("Cena celkem"), "Pric celkem");
    dictionary.CloseList();
}

TEST_F(tViewerTest, TranslatedSectionOfAScrambledReportIsPaddedThenScrambled) {
    WriteBytes("slov1.dta", Bytes({DictionaryEntry("Cena", " 4", "Price")}));
    gScrambleOutput = true;
    WriteHere("ZKUS.txt", Stored({"Cena celkem", "Cena 2"}, 40, true));
    ui.Key(vkF6, ssAlt).ExpectTop("fSlov").Key(vkEscape)  // the dictionary, for checking
        .Key(vkEnter)                                      // "aaa"
        .Key(vkEscape);
    ShowReport("ZKUS");
    // The report is 40 columns wide, the output 250. The padding must have been scrambled together
    // with the text for all 250 columns to unscramble to text and blanks.
    EXPECT_EQ(Lines(ReadHere("AAA.TXT"), 250, true),
              (std::vector<std::string>{Padded("Pric celkem", 250), Padded("Pric 2", 250)}));
}

TEST_F(tViewerTest, StoredReportsListSizesTitlesAndSorts) {
    WriteHere("SK41A.txt", "x");
    WriteHere("PRAZDNA.txt", "");
    // 2500 bytes must show as 3 and the single byte of SK41A as 1: sizes are rounded up, so a
    // small report never shows as 0.
    WriteHere("RM07.txt", std::string(2500, 'r'));
    // A mask fills eight characters, with asterisks for any character: "SK41*** " fits SK41A
    // padded with blanks. The second mask lacks its eighth character.
    WriteHere("listw.tab", "SK41*** |xxxxxxxx|Příjemky skladu\r\nRM07***\r\n"_cp);
    // Distinct ages give the sort by date a definite order, with no ties.
    SetModified(folder / "SK41A.txt", 3);
    SetModified(folder / "RM07.txt", 1);
    TfSpool& list = fSpool();
    auto names = [&] {
        std::vector<std::string> shown;
        for (const tStoredReport& r : list.Reports) shown.push_back(TrimRightBlanks(r.Name.Get()));
        return shown;
    };
    ui.Do([&] {
          ASSERT_EQ(list.RecordCount, 2) << "the empty file is not listed";
          EXPECT_EQ(names(), (std::vector<std::string>{"RM07", "SK41A"}));
          int32_t size0 = list.Reports[0].SizeK, size1 = list.Reports[1].SizeK;
          EXPECT_EQ(size0, 3);
          EXPECT_EQ(size1, 1);
          EXPECT_EQ(TrimRightBlanks(list.Reports[1].Title.Get()), "Příjemky skladu"_cp);
          EXPECT_EQ(TrimRightBlanks(list.Reports[0].Title.Get()), "") << "a 7-character mask matches nothing";
          EXPECT_EQ(list.CurrentRecord, 2) << "on the last entry";
      });
    std::vector<std::string> first;
    RightClick();
    ui.Key(vkDown).Key(vkEnter).Do([&] { first = names(); });  // "Dle data"
    RightClick();
    ui.Key(vkDown).Key(vkEnter).Do([&] {
            // Which direction comes first is left open; the second sort must only be the reverse
            // of the first.
            std::vector<std::string> second = names();
            std::reverse(second.begin(), second.end());
            EXPECT_EQ(first, second) << "a second date sort reverses";
        });
    // Deleting overwrites the name with ######## and keeps the row, so the other entries do not
    // change their numbers.
    ui.Key(vkHome).Key(vkF8).Do([&] {
            EXPECT_EQ(TrimRightBlanks(list.Reports[0].Name.Get()), "########");
            EXPECT_EQ(list.RecordCount, 2) << "the entry stays";
        })
        .Key(vkEscape);
    ShowStoredReportsList();
    // The order after sorting is left open, so it is not known which report was first and got
    // deleted. The two results add up as 0 or 1, and exactly one file must remain.
    EXPECT_EQ(std::filesystem::exists(folder / "SK41A.txt") + std::filesystem::exists(folder / "RM07.txt"), 1);
}

TEST_F(tViewerTest, SpaceOrADoubleClickShowsAStoredReportAndEnterChoosesOne) {
    WriteHere("SK41.txt", Stored({"Inventura skladu"}, 30, false));
    // Space and the double click each open the viewer, and Escape leads back to the list each
    // time. Enter then ends the list with the report as its result.
    ui.Key(vkSpace).Do([&] { EXPECT_TRUE(ui.ScreenContains("Inventura skladu")); }).Key(vkEscape)
        .Do([&] { EXPECT_EQ(ui.ActiveFormName(), "fSpool"); })
        .DblClickCell(4, 2)  // the row of SK41
        .Do([&] { EXPECT_TRUE(ui.ScreenContains("Inventura skladu")) << ui.Dump(); }).Key(vkEscape)
        .Do([&] { EXPECT_EQ(ui.ActiveFormName(), "fSpool"); })
        .Key(vkEnter);
    // The result is a path in the start folder without the .txt extension.
    EXPECT_EQ(OpenReportList(), ".\\SK41");
    fSpool().CloseList();
}

TEST_F(tStoredReportsTest, ArchiveSplitRefusesToOverwriteAPart) {
    // The parts of archive 0105 go to the next two numbers, 0106 and 0107. As 0106 is taken, the
    // split must stop before it writes either part.
    WriteHere("OFAR0105.txt", Stored({"a", "b", "c"}, 10, false));
    WriteHere("OFAR0106.txt", Stored({"jina"}, 10, false));
    // Home is needed because the list opens on its last entry, while the archive to split is the
    // first.
    ui.Key(vkHome);
    ChooseHidden(9);  // "Rozděl archiv"
    ui.Key(vkEnter)   // the warning
        .Key(vkEscape);
    ShowStoredReportsList();
    EXPECT_FALSE(std::filesystem::exists(folder / "OFAR0107.txt"));
    EXPECT_EQ(ReadHere("OFAR0106.txt"), Stored({"jina"}, 10, false));

    std::filesystem::remove(folder / "OFAR0106.txt");
    ui.Key(vkHome);
    ChooseHidden(9);
    // The 1 is the number of lines for the first part: "a" goes to 0106, and the remaining "b" and
    // "c" go to 0107.
    ui.Text("1").Key(vkEnter).Key(vkEscape);
    ShowStoredReportsList();
    EXPECT_EQ(ReadHere("OFAR0106.txt"), Stored({"a"}, 10, false));
    EXPECT_EQ(ReadHere("OFAR0107.txt"), Stored({"b", "c"}, 10, false));
}

// The titles live in the shared program folder, whose lock keeps the two read-change-writes apart
// (the workstation's own start folder takes no locks).
TEST_F(tViewerTest, TwoWorkstationsUpdatingTheTitlesKeepBothChanges) {
    // Each line is a four-digit number and a name; with the prefix OF, 0001 becomes the title
    // entry OFAR0001.
    WriteBytes("OFCRP.DTA", "0001Odberatele Praha\r\n");
    WriteBytes("ZFCRP.DTA", "0002Dodavatele Brno\r\n");
    std::filesystem::create_directories(folder / "PROG");
    WriteHere("prog.adr", "D:\\PROG\\\r\n");
    // Folder paths are cached, so the cache is dropped after prog.adr has named the new program
    // folder.
    ResetFolderCaches();
    auto titlesHere = [&] { return ReadHere("PROG/listw.tab"); };
    std::vector<pid_t> children;
    for (auto [prefix, title, user] : {std::tuple{"OF", "OFAR0001|OF      |Odberatele Praha", "01"},
                                       std::tuple{"ZF", "ZFAR0002|OF      |Dodavatele Brno", "02"}}) {
        // The child gets its own copy of the variables, gUserCode and ui included, so the two can
        // meet only through the files and their locks.
        pid_t pid = fork();
        if (pid == 0) {
            gUserCode = user;
            int status = 0;
            // A round ends in the headless error where a window waits for the user: the "OK"
            // after the write. The waiting window, shown while the other workstation holds the
            // share table or the lock on a busy machine, closes on its timer, as time is let pass;
            // it may come in an unlock of a destructor, where an error would end the process.
            // A round is repeated until this workstation's title is in.
            for (int round = 0; round < 200 && titlesHere().find(title) == std::string::npos; ++round) {
                for (int k = 0; k < 20; ++k) ui.Wait(1000);
                try {
                    fSpool().CopyArchiveTitles(prefix);
                } catch (const tHeadlessError&) {
                } catch (...) {
                    // An unexpected exception must not pass for a window that waits; it reaches
                    // the parent as exit status 1.
                    status = 1;
                    break;
                }
            }
            // Leaves without running exit handlers or returning into the test runner, which would
            // otherwise go on in the child too.
            _exit(status);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        // WIFEXITED is checked first, because a child ended by a signal has no valid exit status.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // This is the real proof: a child also ends with 0 when its rounds run out, and a title seen
    // by its writer could still be overwritten by the other one.
    std::string titles = titlesHere();
    EXPECT_NE(titles.find("OFAR0001|OF      |Odberatele Praha"), std::string::npos) << titles;
    EXPECT_NE(titles.find("ZFAR0002|OF      |Dodavatele Brno"), std::string::npos) << titles;
}

TEST_F(tStoredReportsTest, ScramblingAllReportsAndBackRestoresTheirBytes) {
    // The partner register's step, which the program installs, scrambles no partner here.
    struct tNoPartners : tPartnerScrambling {
        bool ScrambleAllPartners() override { return true; }
    } partners;
    SetPartnerScrambling(&partners);
    // The two reports differ in width, 30 and 12, so the conversion has to find the line length of
    // each file for itself.
    std::string sk41 = Stored({"Příjemka 1"_cp, "Řádek 2"_cp}, 30, false), rm07 = Stored({"Výdej"_cp}, 12, false);
    WriteHere("SK41.txt", sk41);
    WriteHere("RM07.txt", rm07);
    ChooseHidden(10);  // "Zašifruj sestavy"
    ui.Key(vkEnter).Do([&] {
            EXPECT_EQ(ReadHere("SK41.txt"), Stored({"Příjemka 1"_cp, "Řádek 2"_cp}, 30, true));
            EXPECT_TRUE(gScrambleOutput);
            EXPECT_EQ(GetJobParamIn(DataPath(""), "GDPR"), "ANO");
            // The list of administrators changes inside a step because the whole script is queued
            // before it plays; an assignment between the queued calls would take effect before the
            // first key.
            gRestrictionAdmins = "02";
        });
    ChooseHidden(11);  // "Dešifruj sestavy"
    ui.Do([&] { EXPECT_TRUE(ui.ScreenContains("Dešifrovat smí jen správce omezení"_cp)) << ui.Dump(); })
        .Key(vkEnter)
        .Do([&] {
            EXPECT_NE(ReadHere("RM07.txt"), rm07);
            gRestrictionAdmins = "";
        });
    ChooseHidden(11);
    ui.Key(vkEnter).Key(vkEscape);
    ShowStoredReportsList();
    EXPECT_EQ(ReadHere("SK41.txt"), sk41);
    EXPECT_EQ(ReadHere("RM07.txt"), rm07);
    EXPECT_TRUE(gScrambleOutput) << "partner records and document folders may still be scrambled";
    EXPECT_EQ(GetJobParamIn(DataPath(""), "GDPR"), "ANO");
    // The registered object is local to this test, so its pointer must be withdrawn before the
    // test returns.
    SetPartnerScrambling(nullptr);
}

// The document folders are filled from copies made elsewhere: a folder or file name whose
// backslashes would lead out of its folder is left alone, and so is what it would reach.
TEST_F(tStoredReportsTest, DocumentFoldersConvertOnlyPlainNames) {
    std::string plain = Stored({"Faktura"}, 10, false);
    std::filesystem::path tree = folder / "DATA" / "doklady";
    std::filesystem::create_directories(tree / "DF24");
    // On Linux a backslash is an ordinary character, so this makes one folder with an odd name.
    // Where backslashes separate folders, the same name climbs from DF24 up to DATA.
    std::filesystem::create_directories(tree / "DF24\\..\\..");
    std::ofstream(tree / "DF24" / "a.txt", std::ios::binary) << plain;
    std::ofstream(tree / "DF24" / "..\\..\\x.txt", std::ios::binary) << plain;
    WriteBytes("x.txt", plain);  // which both names reach
    fSpool().ConvertDocumentFolders({"DF"}, true, false);
    // The leading :: picks the global function, which takes a full path; the fixture's ReadBytes
    // looks in the data folder.
    EXPECT_EQ(::ReadBytes(tree / "DF24" / "a.txt"), Stored({"Faktura"}, 10, true));
    EXPECT_EQ(ReadBytes("x.txt"), plain);
}

TEST_F(tViewerTest, DeletingWaitsWhileAnotherWorkstationHoldsTheReport) {
    WriteHere("SK41A.txt", Stored({"Inventura"}, 20, false));
    // The signals fix the order across both processes: held says that the lock is taken, release
    // asks for its return, and released confirms it.
    tSignal held, release, released;
    pid_t other = StartWorkstation("02", [&] {
        LockFile(".\\SK41A.txt", "R");
        held.Raise();
        release.Wait(10000);
        UnlockFile(".\\SK41A.txt");
        released.Raise();
    });
    // Without this wait F8 could run before the other process has its lock, and the report would
    // be deleted at once.
    ASSERT_TRUE(held.Wait(10000));
    TfSpool& list = fSpool();
    ui.Key(vkF8)
        .Do([&] {
            EXPECT_TRUE(ui.ScreenContains("užívá"_cp)) << ui.Dump();
            EXPECT_TRUE(std::filesystem::exists(folder / "SK41A.txt")) << "not deleted under the other viewer";
            // The lock is given up only after the checks above. The 1500 ms that follow let the
            // waiting window's time run out, so that the deletion is tried again and succeeds.
            release.Raise();
            EXPECT_TRUE(released.Wait(10000));
        })
        .Wait(1500)
        .Do([&] {
            EXPECT_FALSE(std::filesystem::exists(folder / "SK41A.txt"));
            EXPECT_EQ(TrimRightBlanks(list.Reports[0].Name.Get()), "########");
        })
        .Key(vkEscape);
    ShowStoredReportsList();
    // The other process must have ended too, and without failures of its own.
    EXPECT_TRUE(Finished(other));
}

TEST_F(tStoredReportsTest, MergingTheCurrentArchiveIntoAMissingLargeOneRenamesIt) {
    std::string archive = Stored({"doklad 1", "doklad 2"}, 20, false);
    WriteHere("OFAR1.txt", archive);  // listed here, merged in the data folder
    WriteBytes("OFAR1.txt", archive);
    WriteHere("listw.tab", "OFAR1   |OF      |Archiv faktur\r\n");
    ChooseHidden(7);  // "Spoj archiv 1+ l -> l"
    ui.Key(vkEnter).Key(vkEscape);
    ShowStoredReportsList();
    // The names differ in their last character alone, the digit 1 against the small letter l. With
    // no OFARl to merge into, the archive is renamed: its bytes stay the same, and its line in
    // listw.tab moves to the new name.
    EXPECT_FALSE(std::filesystem::exists(Data("OFAR1.txt")));
    EXPECT_EQ(ReadBytes("OFARl.txt"), archive);
    EXPECT_EQ(ReadHere("listw.tab"), "OFARl   |OF      |Archiv faktur\r\n");
}

TEST_F(tViewerTest, MoreThanAThousandReportsListTheFirstThousandAndSaySo) {
    // Makes R1000 to R2000, one more than the list can hold. The last entry must be R1999, so the
    // names have to be in order before the list is cut, as a folder is read in no fixed order.
    for (int i = 0; i < 1001; ++i) WriteHere("R" + std::to_string(1000 + i) + ".txt", "x");
    ui.Do([&] { EXPECT_TRUE(ui.ScreenContains("Sestav je více než 1000"_cp)) << ui.Dump(); })
        .Key(vkEnter)
        .Do([&] {
            EXPECT_EQ(fSpool().RecordCount, kMaxStoredReports);
            EXPECT_EQ(TrimRightBlanks(fSpool().Reports.back().Name.Get()), "R1999");
        })
        .Key(vkEscape);
    ShowStoredReportsList();
}
