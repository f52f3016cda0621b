// Every record editor opened on a record that is on file, on the smallest terminal and on a
// large one: each field it reaches with Tab is shown with the cursor in it, a change of one field
// confirmed with F2 changes that field's bytes and nothing else, F2 with nothing changed keeps
// every byte, and Esc changes nothing.
#include "accounting/journal_editor.h"
#include "accounting/journal_entry.h"
#include "backup/toolbox/toolbox_window.h"
#include "closing/inventory_file.h"
#include "closing/inventory_window.h"
#include "codebooks/activities.h"
#include "codebooks/calendar.h"
#include "codebooks/chart_of_accounts.h"
#include "codebooks/code_list_pickers.h"
#include "codebooks/contract_limits.h"
#include "codebooks/cost_centres.h"
#include "codebooks/countries.h"
#include "codebooks/partners.h"
#include "platform/ui/application.h"
#include "platform/ui/edit.h"
#include "platform/ui/headless.h"
#include "production/composite_plan_register.h"
#include "production/material_sheet_register.h"
#include "production/norm_register.h"
#include "production/plan_register.h"
#include "production/request_register.h"
#include "stock/ean_register.h"
#include "stock/item_archive.h"
#include "stock/item_register.h"
#include "stock/price_list.h"
#include "stock/price_list_editor.h"
#include "stock/reservations.h"
#include "stockreports/item_selection.h"
#include "tests/codebooks/account_records.h"
#include "tests/codebooks/cost_centre_records.h"
#include "tests/documents/entry_fixture.h"
#include "tests/production/register_fixture.h"
#include "tests/production/request_fixture.h"
#include "tests/production/sheet_fixture.h"
#include "tests/record_bytes.h"
#include "tests/shell/focus_on_screen.h"
#include "tests/typed_text.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The ending keys for a case that names no others: the editor has been closed by F2 or Esc before
// it, and this one Esc closes the window around it, which lets Run return.
void LeaveWindow(tHeadless& ui) { ui.Key(vkEscape); }

// One editor: its files, the keys from its window to the editor on the record that is on file,
// the fields Tab reaches, the one field changed and where its bytes lie in the file.
struct tEditorCase {
    // Shown in the failure trace together with the screen size, so it has to tell two editors of
    // the same file apart, as "plans" and "plan rows" do.
    const char* Name;
    std::function<std::string()> Record;  // the record's bytes as the program reads them
    // Called afresh before each run, after earlier runs have changed the files. It must therefore
    // rewrite or remove whatever the case depends on and may not rely on what the last run left.
    std::function<void()> Prepare;
    // Puts keys into the script before any window exists. They are played later, when Run shows
    // the window, so nothing on the screen can be looked at here.
    std::function<void(tHeadless&)> ToEditor;
    int Tabs;  // from the first field to the last
    // Counted in Tab presses from the first field, so 0 is the field the editor opens on, and it
    // may not exceed Tabs. The reservations use 6 of 6, the last field.
    int ChangeAt;
    // Has to differ from what Prepare stores in that field, since ChangeOneField fails when the
    // field's bytes come out equal.
    std::string Typed;
    // Offset counts within the string Record returns, not always within one file. For a row of a
    // header and row pair it is the header's size plus the offset in the row, because PairRecord
    // puts the rows right behind the header.
    std::size_t Offset, Length;
    // Bytes a confirmed edit sets by design beside the field: the date of the change, the
    // figures computed from the changed one.
    std::vector<std::pair<std::size_t, std::size_t>> Stamped;
    std::function<void()> Run;  // shows the window with the script given, and closes it
    // Keys from the editor's end to the window's, after F2 (a header's rows closed and saved)
    // and after Esc.
    std::function<void(tHeadless&)> AfterF2 = LeaveWindow;
    std::function<void(tHeadless&)> AfterEsc = LeaveWindow;
    // False where the first save fills in what the program copies from elsewhere (a name from
    // the item, an account from the movement key), pads a text counted short or orders the
    // rows: the record is compared from that save on.
    bool FixtureAsStored = true;
};

// The cases are data and the three checks below run any of them: TabThroughAndLeave,
// ChangeOneField and SaveUnchanged. Each prepares the files, reads the record, queues a script on
// a screen of its own, runs the window through RunCase and reads the record again. The cases'
// functions capture this fixture, so a case may not outlive it.
class ExistingRecordEditorsTest : public PlanningRegisterTest {
protected:
    // The base class's ui is dropped because the checks construct local tHeadless objects, also
    // called ui, that hide the member.
    void SetUp() override {
        PlanningRegisterTest::SetUp();
        ui.reset();  // each case makes the screen of its size
    }
    // Closes the lists before the base class takes its part down. RunCase closes them after each
    // run as well; this call covers a test that ends before reaching it, for instance when Prepare
    // throws.
    void TearDown() override {
        CloseCodeLists();
        PlanningRegisterTest::TearDown();
    }

    std::function<std::string()> FileRecord(const std::string& name) {
        // The file is read when the returned function is called, not when the case is built, so
        // the same function gives the bytes before and after a run. It returns the whole file:
        // where that holds several records, a change in a neighbour of the edited one is found
        // too. The name is captured by value because the parameter is gone by then.
        return [this, name] { return ReadBytes(name); };
    }
    // The first header of a pair with its rows, as the register reads them: where the block
    // lies in the row file is the save's business, so the header's FirstRow reads as 0.
    std::function<std::string()> PairRecord(const std::string& headers, std::size_t headerSize, std::size_t countAt,
                                            std::size_t firstAt, const std::string& rows, std::size_t rowSize) {
        // Follows the header to its rows instead of comparing whole files. For the norm of
        // WriteNorm the header says RowCount 2 and FirstRow 1, so the result is the header
        // followed by rows 1 and 2 of the row file, and row 0, another norm's, is left out.
        return [=, this] {
            std::string header = ReadBytes(headers).substr(0, headerSize);
            // A missing or shortened header file gives a short string here, and the copies below
            // would read past its end. The short string goes back as it is and shows up in the
            // callers' comparison.
            if (header.size() < headerSize) return header;
            uint16_t count = 0;
            int32_t first = 0;
            std::memcpy(&count, header.data() + countAt, sizeof count);
            std::memcpy(&first, header.data() + firstAt, sizeof first);
            std::fill_n(header.begin() + static_cast<std::ptrdiff_t>(firstAt), sizeof first, '\0');
            std::string block = ReadBytes(rows);
            // FirstRow counts rows from 0, not bytes, hence the multiplication by the row's size.
            std::size_t from = static_cast<std::size_t>(first) * rowSize;
            // substr throws when it starts beyond the end, so a block that starts at or past the
            // end of the row file yields the header alone. A block cut off by the end of the file
            // yields the rows that are there. In both cases the result is shorter than it should
            // be, which the size check in the callers can catch.
            return header + (from < block.size() ? block.substr(from, count * rowSize) : std::string());
        };
    }

    // Where two files' bytes differ, outside the allowed ranges; the first such offset or npos.
    static std::size_t StrayChange(const std::string& before, const std::string& after,
                                   const std::vector<std::pair<std::size_t, std::size_t>>& allowed) {
        // Reads after at each index of before, so the two must be of equal length; both callers
        // assert that first. A range is an offset and a length with its end left out: {10, 6}
        // allows changes at 10 to 15 and reports one at 16.
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (before[i] == after[i]) continue;
            bool ok = false;
            for (auto [from, length] : allowed) ok = ok || (i >= from && i < from + length);
            if (!ok) return i;
        }
        return std::string::npos;
    }

    // The window shown with the script; a script that does not fit fails this case only.
    void RunCase(const tEditorCase& c, tHeadless& ui) {
        // An exception from the window becomes a failure that does not end the test, so the loop
        // goes on with the next size and the next case, and the trace says which one failed.
        try {
            c.Run();
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what() << ::testing::PrintToString(log.Log);
        }
        // Keys left in the script mean that the window closed, or never opened, before they were
        // used: the path in ToEditor, AfterF2 or AfterEsc does not match the program. The
        // comparison of bytes alone would not tell, as an editor never reached changes nothing.
        EXPECT_TRUE(ui.ScriptDone()) << ui.Dump();
        CloseCodeLists();  // the code lists stay open between windows, on the last case's files
    }

    // The case's files, its record saved once unchanged: the bytes are then as the program
    // stores them (names copied from the items, accounts from the movement key, shares).
    void PrepareStored(const tEditorCase& c) {
        // Prepare comes before the screen is made, as it may make one of its own, as AddPartner
        // does. The screen here is the large one whatever size the caller goes on to test, and it
        // is gone when this method returns, before the caller makes its own.
        c.Prepare();
        tHeadless ui(132, 43);
        c.ToEditor(ui);
        ui.Key(vkF2);
        c.AfterF2(ui);
        RunCase(c, ui);
    }

    void TabThroughAndLeave(const tEditorCase& c, int columns, int rows) {
        PrepareStored(c);
        // Read after the preparing save, so what that save filled in is already part of before and
        // only the run with Esc can make a difference.
        std::string before = c.Record();
        tHeadless ui(columns, rows);
        c.ToEditor(ui);
        std::vector<std::string> focused;
        auto look = [&](int field) {
            // Do puts the look into the script between the keys, so it runs inside RunCase, after
            // the Tab queued before it. By then the call of look has returned, so field must be
            // copied; ui and focused are locals of this method, still alive, and go by reference.
            ui.Do([&, field] {
                ExpectFocusOnScreen(ui, "field " + std::to_string(field));
                tForm* form = Application().ActiveForm();
                // The form's name goes in front so that controls of the same name on two forms
                // count as two. Without an active form or control an empty string is noted, which
                // keeps one entry for each look.
                focused.push_back(form && form->ActiveControl() ? form->Name + "." + form->ActiveControl()->Name : "");
            });
        };
        // Looks at the field the editor opens on, before any Tab; this is why Tabs + 1 names are
        // expected below.
        look(0);
        for (int i = 1; i <= c.Tabs; ++i) {
            ui.Key(vkTab);
            look(i);
        }
        ui.Key(vkEscape);
        c.AfterEsc(ui);
        RunCase(c, ui);
        // focused is filled only while RunCase plays the script, so it can be judged only from
        // here on. The sorting is done on a copy, and the failure message can still show the
        // fields in the order Tab reached them.
        std::vector<std::string> distinct = focused;
        std::sort(distinct.begin(), distinct.end());
        // unique needs the sorted order to bring equal names together; its end less the beginning
        // is the number of different names. With Tabs 3, the path A, B, C, A gives 3 where 4 are
        // expected: Tab came back to the start too early, and the case's Tabs or the editor's
        // order of fields is off.
        EXPECT_EQ(std::unique(distinct.begin(), distinct.end()) - distinct.begin(), c.Tabs + 1)
            << "Tab passes every field once: " << ::testing::PrintToString(focused);
        EXPECT_EQ(c.Record(), before) << "Esc";
    }

    void ChangeOneField(const tEditorCase& c, int columns, int rows) {
        PrepareStored(c);
        std::string before = c.Record();
        tHeadless ui(columns, rows);
        c.ToEditor(ui);
        // Stops on the field to change without leaving it, so F2 below has to take the typed text
        // from a field that still has the focus.
        for (int i = 0; i < c.ChangeAt; ++i) ui.Key(vkTab);
        Type(ui, c.Typed).Key(vkF2);
        c.AfterF2(ui);
        RunCase(c, ui);
        std::string after = c.Record();
        // An assertion, not an expectation: substr and StrayChange below index both strings by the
        // same offsets. It leaves only this method, and the loop over the cases goes on.
        ASSERT_EQ(after.size(), before.size());
        // Without this a script that typed into nothing would pass, since an unchanged record has
        // no stray change either.
        EXPECT_NE(after.substr(c.Offset, c.Length), before.substr(c.Offset, c.Length)) << "the field is written";
        // The field itself joins the bytes a confirmed edit may set. For the cost centres these
        // are the 31 bytes of Name and the 7 of ChangeDate; a difference anywhere else in the file
        // is reported.
        std::vector<std::pair<std::size_t, std::size_t>> allowed = c.Stamped;
        allowed.emplace_back(c.Offset, c.Length);
        std::size_t stray = StrayChange(before, after, allowed);
        EXPECT_EQ(stray, std::string::npos) << "a byte outside the field changed: " << stray;
    }

    // The record as the case's files hold it, confirmed with F2 as shown (at once, or after Tab
    // through every field): every byte stays but those a confirmed edit sets by design.
    void SaveUnchanged(const tEditorCase& c, int columns, int rows, int tabs) {
        // Where the fixture is written as the program stores it, the comparison starts from those
        // hand-made bytes, so the very first save must already keep them. PrepareStored would hide
        // a change made by that save, and is used only by cases that say they need it.
        if (c.FixtureAsStored) c.Prepare();
        else PrepareStored(c);
        std::string before = c.Record();
        tHeadless ui(columns, rows);
        c.ToEditor(ui);
        // With tabs 0 only the first field is entered before F2. With c.Tabs each field is entered
        // and all but the last are left again, so a field that writes its shown text back on
        // leaving is caught.
        for (int i = 0; i < tabs; ++i) ui.Key(vkTab);
        ui.Key(vkF2);
        c.AfterF2(ui);
        RunCase(c, ui);
        std::string after = c.Record();
        ASSERT_EQ(after.size(), before.size());
        std::size_t stray = StrayChange(before, after, c.Stamped);
        // The excerpts are taken only on failure, as the message of EXPECT_EQ is built only then.
        // This matters because stray is npos on success, and substr at npos would throw.
        EXPECT_EQ(stray, std::string::npos) << "saved unchanged after " << tabs << " Tab, byte " << stray << " changed: \""
                                            << before.substr(stray, 8) << "\" became \"" << after.substr(stray, 8) << "\"";
    }

    // The entries fill tEditorCase in the order of its members, so the two bare numbers are Tabs
    // and ChangeAt: "9, 1" for the cost centres means ten fields with the second one changed.
    // Members left off at the end take their defaults. An entry that sets FixtureAsStored must
    // also spell out the two key functions before it, as the journal does with LeaveWindow.
    std::vector<tEditorCase> Cases() {
        // Home and Space open the first record, the one Offset is reckoned for. In the row cases
        // F2 then confirms the header and leads to its rows, where Home and Space open the first
        // row. The document headers need no keys, since RunDocument starts in the header's editor;
        // Esc there ends the run, while F2 goes on to the rows, which one more Esc closes.
        return {
            {"document headers", FileRecord(HeaderWorkFile("01")), [this] { WriteDocument(); }, [](tHeadless&) {}, 7,
             5, "Dodávka"_cp, offsetof(tDocHeader, Text), 21, {}, RunDocument,
             [](tHeadless& ui) { ui.Key(vkEscape); }, [](tHeadless&) {}, false},
            {"document rows", [this] { return ReadBytes(RowsWorkFile("01")).substr(0, sizeof(tEditRow)); },
             [this] { WriteDocument(); }, [](tHeadless& ui) { ui.Key(vkF2).Key(vkEnter); }, 2, 1, "5",
             offsetof(tEditRow, Quantity), 6,
             {{offsetof(tEditRow, Amount), 6}, {offsetof(tEditRow, PriceDeviation), 6}}, RunDocument,
             [](tHeadless& ui) { ui.Key(vkEscape); }, [](tHeadless& ui) { ui.Key(vkEscape); }, false},
            {"cost centres", FileRecord("CI30.DTA"),
             [this] {
                 // The edited record is the first; the second is there to show that saving one
                 // leaves its neighbour alone, as the whole file is compared.
                 WriteBytes("CI30.DTA", Bytes(std::vector{Centre("00010", "Deset"), Centre("00020", "Dvacet")}));
             },
             [](tHeadless& ui) { ui.Key(vkHome).Key(vkSpace); }, 9, 1, "Sklad Sever", offsetof(tCostCentre, Name), 31,
             {{offsetof(tCostCentre, ChangeDate), 7}},
             [] {
                 OpenCostCentres();
                 // No CloseList follows here: this code list is left to CloseCodeLists in RunCase.
                 fCis30().ShowModal();
             }},
            {"contract limits", FileRecord("zakmuv.dta"), [this] { WriteContract(); },
             [](tHeadless& ui) { ui.Key(vkHome).Key(vkSpace); }, 1, 0, "2000", offsetof(tContractLimit, MaterialLimit), 6,
             {},
             [] {
                 OpenContractLimits("zakmuv.dta");
                 fZakMUV().ShowModal();
                 fZakMUV().CloseList();
             }},
            {"countries", FileRecord("Staty.dta"), [this] { WriteCountry(); },
             [](tHeadless& ui) { ui.Key(vkHome).Key(vkSpace); }, 9, 1, "Česká republika"_cp, offsetof(tCountry, Name), 31, {},
             [] {
                 OpenCountries();
                 fStaty().EditMode = true;
                 // ShowModal returns when the script has closed the window, so what has to be set
                 // for the run is set before it and the list is closed after it.
                 fStaty().ShowModal();
                 fStaty().CloseList();
             }},
            {"partners", FileRecord("org.dta"),
             [this] { AddPartner(); },
             [](tHeadless& ui) { ui.Key(vkHome).Key(vkSpace); }, 28, 2, "Kovo Dol", offsetof(tPartner, Adr1), 31, {},
             [] {
                 TfOrg form;
                 form.OpenPartners("org.dta");
                 form.EditMode = true;
                 form.ShowModal();
                 form.CloseList();
             }},
            {"items", FileRecord("sk03.dta"), [this] { WriteStockUnrounded(); },
             [](tHeadless& ui) { ui.Key(vkHome).Key(vkSpace); }, 16, 0, "Jiný název"_cp, offsetof(tStockItem, Name1), 21, {},
             [] {
                 TfSK& form = fSK();
                 form.OpenItemRegister();
                 form.EditMode = true;
                 form.ShowModal();
                 form.CloseList();
             }},
            {"the toolbox's item lookup", FileRecord("sk03.dta"), [this] { WriteLookupItems(); },
             [](tHeadless& ui) { ui.Key(vkHome).Key(vkSpace); }, 25, 2, "Jiný název"_cp, offsetof(tStockItem, Name1), 21,
             {}, [] { fSOS().Button("bVorta").Click(); }},
            {"the archive's item lookup", FileRecord("sk03.dta"), [this] { WriteLookupItems(); },
             [](tHeadless& ui) { ui.Key(vkHome).Key(vkSpace); }, 25, 2, "Jiný název"_cp, offsetof(tStockItem, Name1), 21,
             {}, MoveItemsToArchive},
            {"reservations", FileRecord("skrez.dta"), [this] { WriteReservation(); },
             [](tHeadless& ui) { ui.Key(vkHome).Key(vkSpace); }, 6, 6, "Jan Novák"_cp, offsetof(tReservation, ForWhom), 51,
             {},
             [] {
                 TfRezervace& form = fRezervace();
                 form.OpenReservations("skrez.dta");
                 form.ShowModal();
                 form.CloseList();
             }},
            {"price lists", FileRecord("skcn005.dta"),
             [this] {
                 // The price row names item 000000002, which WriteStock puts into the item file.
                 WriteStock();
                 WriteBytes("skcn005.dta", Bytes(std::vector{PriceRow("00001", "000000002", 0, 5)}));
             },
             [](tHeadless& ui) { ui.Key(vkHome).Key(vkSpace); }, 3, 3, "6.5", offsetof(tPriceListRow, Price), 6, {},
             [] {
                 TfSKCN& form = fSKCN();
                 form.UpdateMode = true;
                 form.OpenPriceList("005", "");
                 form.ShowModal();
                 form.CloseList();
             }},
            {"requests", FileRecord(kRequestFile),
             [this] {
                 // The files refer to one another: the request is for the product 000000100, which
                 // is an item of WriteStock and has a norm of one row starting at row 0, and that
                 // row uses item 000000001.
                 WriteStock();
                 WriteBytes("rm01h.dta", Bytes(std::vector{NormHeader("000000100", "Chléb"_cp, 1, 0)}));
                 WriteBytes("rm01r.dta", Bytes(std::vector{NormRow(" ", "000000001", 100)}));
                 WriteBytes("CI30.DTA", Bytes(std::vector{Centre("00700", "Pekárna"_cp)}));
                 tProductionRequest request = Request({.Delivery = "250120", .Into = "250115"});
                 // The name is set just as the item has it, padded to 20, because this case is
                 // compared from the fixture's own bytes and a name filled in by the save would
                 // count as a change.
                 request.ProductName.Set(Padded("Chléb"_cp, 20));
                 WriteBytes(kRequestFile, Bytes(std::vector{request}));
                 LoadCalendar();
             },
             [](tHeadless& ui) { ui.Key(vkSpace); }, 9, 4, "3", offsetof(tProductionRequest, Quantity), 6, {},
             [] {
                 fPNV().OpenRequestRegister();
                 fPNV().EditMode = true;
                 ShowAndClose(fPNV());
             }},
            {"the journal", FileRecord("skuc.dta"), [this] { WriteJournal(); },
             [](tHeadless& ui) { ui.Key(vkHome).Key(vkSpace); }, 11, 3, "Oprava ceny", offsetof(tJournalEntry, Text), 31, {},
             [] {
                 fUc().OpenJournal("", "skuc.dta");
                 fUc().ShowModal();
                 fUc().CloseList();
             },
             LeaveWindow, LeaveWindow, false},
            {"the count", FileRecord("skinv.dta"), [this] { WriteCount(); },
             [](tHeadless& ui) { ui.Key(vkHome).Key(vkSpace); }, 1, 0, "7", offsetof(tInventoryRow, CountedQuantity), 6,
             {{offsetof(tInventoryRow, Difference), 6}},
             [] {
                 TfSKIN form;
                 form.OpenInventory();
                 form.EditMode = true;
                 form.ShowModal();
                 form.CloseList();
             }},
            {"item-selection criteria", FileRecord("skvk01.dta"),
             [this] {
                 WriteStock();
                 // Removed so that the next call makes the criteria anew with their defaults. If
                 // the file stayed, it would still hold the unit KG typed in the previous round,
                 // and typing KG again would change no byte.
                 RemoveData("skvk01.dta");
                 RunCriteria(false);
             },
             [](tHeadless& ui) { ui.Key(vkHome).Key(vkSpace); }, 10, 3, "KG", offsetof(tItemCriteria, Unit), 5, {},
             [] { RunCriteria(true); }},
            {"norms", PairRecord("rm01h.dta", sizeof(tNormHeader), offsetof(tNormHeader, RowCount),
                                 offsetof(tNormHeader, FirstRow), "rm01r.dta", sizeof(tNormRow)),
             [this] { WriteNorm(); }, [](tHeadless& ui) { ui.Key(vkHome).Key(vkSpace); }, 6, 2, "Kvásek"_cp,
             offsetof(tNormHeader, Name), 21, {}, [] { RunRegister(fRMH(), [] { fRMH().OpenNormRegister(); }); },
             SaveRows, LeaveWindow, false},
            {"norm rows", PairRecord("rm01h.dta", sizeof(tNormHeader), offsetof(tNormHeader, RowCount),
                                     offsetof(tNormHeader, FirstRow), "rm01r.dta", sizeof(tNormRow)),
             [this] { WriteNorm(); }, [](tHeadless& ui) { ui.Key(vkHome).Key(vkSpace).Key(vkF2).Key(vkHome).Key(vkSpace); }, 3, 3, "75",
             sizeof(tNormHeader) + offsetof(tNormRow, Quantity), 6, {},
             [] { RunRegister(fRMH(), [] { fRMH().OpenNormRegister(); }); }, SaveRows, DiscardRows, false},
            {"plans", PairRecord("pl01h.dta", sizeof(tPlanHeader), offsetof(tPlanHeader, RowCount),
                                 offsetof(tPlanHeader, FirstRow), "pl01r.dta", sizeof(tPlanRow)),
             [this] { WritePlan(); }, [](tHeadless& ui) { ui.Key(vkHome).Key(vkSpace); }, 1, 1, "Jaro",
             offsetof(tPlanHeader, Name), 21, {}, [] { RunRegister(fPLH(), [] { fPLH().OpenPlanRegister(); }); },
             SaveRows},
            {"plan rows", PairRecord("pl01h.dta", sizeof(tPlanHeader), offsetof(tPlanHeader, RowCount),
                                     offsetof(tPlanHeader, FirstRow), "pl01r.dta", sizeof(tPlanRow)),
             [this] { WritePlan(); }, [](tHeadless& ui) { ui.Key(vkHome).Key(vkSpace).Key(vkF2).Key(vkHome).Key(vkSpace); }, 4, 2, "7",
             sizeof(tPlanHeader) + offsetof(tPlanRow, Quantity), 6, {},
             [] { RunRegister(fPLH(), [] { fPLH().OpenPlanRegister(); }); }, SaveRows, DiscardRows},
            {"composite plans",
             PairRecord("plsh.dta", sizeof(tCompositePlanHeader), offsetof(tCompositePlanHeader, RowCount),
                        offsetof(tCompositePlanHeader, FirstRow), "plsr.dta", sizeof(tCompositePlanRow)),
             [this] { WriteCompositePlan(); }, [](tHeadless& ui) { ui.Key(vkHome).Key(vkSpace); }, 1, 1, "Jaro",
             offsetof(tCompositePlanHeader, Name), 21, {},
             [] { RunRegister(fPLSH(), [] { fPLSH().OpenCompositePlanRegister(); }); }, SaveRows},
            {"composite plan rows",
             PairRecord("plsh.dta", sizeof(tCompositePlanHeader), offsetof(tCompositePlanHeader, RowCount),
                        offsetof(tCompositePlanHeader, FirstRow), "plsr.dta", sizeof(tCompositePlanRow)),
             [this] { WriteCompositePlan(); }, [](tHeadless& ui) { ui.Key(vkHome).Key(vkSpace).Key(vkF2).Key(vkHome).Key(vkSpace); }, 1, 1,
             "3", sizeof(tCompositePlanHeader) + offsetof(tCompositePlanRow, Count), 6, {},
             [] { RunRegister(fPLSH(), [] { fPLSH().OpenCompositePlanRegister(); }); }, SaveRows, DiscardRows},
            {"material sheets",
             PairRecord(kMaterialSheetHeaderFile, sizeof(tMaterialSheetHeader), offsetof(tMaterialSheetHeader, RowCount),
                        offsetof(tMaterialSheetHeader, FirstRow), kMaterialSheetRowFile, sizeof(tMaterialSheetRow)),
             [this] { WriteSheet(); }, [](tHeadless& ui) { ui.Key(vkHome).Key(vkSpace); }, 5, 4, "Linka 2",
             offsetof(tMaterialSheetHeader, PackingLine), 21, {}, RunSheets, LeaveSheet, LeaveWindow, false},
            {"material sheet rows",
             PairRecord(kMaterialSheetHeaderFile, sizeof(tMaterialSheetHeader), offsetof(tMaterialSheetHeader, RowCount),
                        offsetof(tMaterialSheetHeader, FirstRow), kMaterialSheetRowFile, sizeof(tMaterialSheetRow)),
             [this] { WriteSheet(); }, [](tHeadless& ui) { ui.Key(vkHome).Key(vkSpace).Key(vkF2).Key(vkHome).Key(vkSpace); }, 4, 3, "0.7",
             sizeof(tMaterialSheetHeader) + offsetof(tMaterialSheetRow, PerProduct), 6, {}, RunSheets, LeaveSheet,
             LeaveSheet, false},
            {"chart of accounts", FileRecord("CI10.DTA"),
             [this] {
                 // As with the cost centres, the second account is there to be left alone while
                 // the first is edited.
                 WriteBytes("CI10.DTA", Bytes(std::vector{Account("131000", "Materiál"_cp), Account("321000", "Dodavatelé"_cp)}));
             },
             [](tHeadless& ui) { ui.Key(vkHome).Key(vkSpace); }, 11, 1, "Suroviny", offsetof(tAccount, Name), 31,
             {{offsetof(tAccount, ChangeDate), 7}},
             [] {
                 OpenChartOfAccounts();
                 fCis10().ShowModal();
             }},
            {"bar codes", FileRecord("skean.dta"), [this] { WriteEan(); },
             [](tHeadless& ui) { ui.Key(vkHome).Key(vkSpace); }, 12, 4, "Jiné zboží"_cp, offsetof(tEanCode, Name), 21, {},
             [] {
                 TfEan& form = fEan();
                 form.OpenEanRegister("skean.dta");
                 form.EditMode = true;
                 form.ShowModal();
                 form.CloseList();
             }},
        };
    }

    // The rows closed, saved or left as they were, and the register left.
    static void SaveRows(tHeadless& ui) { ui.Key(vkEscape).Key(vkEnter).Key(vkEscape); }
    // The first Esc closes the rows and brings up the question whether to save them. SaveRows
    // takes the offered answer with Enter; here Down moves to the next answer first. The last Esc
    // leaves the register.
    static void DiscardRows(tHeadless& ui) { ui.Key(vkEscape).Key(vkDown).Key(vkEnter).Key(vkEscape); }
    // The sheets need no answer after the rows are closed, so the same two Esc serve after F2 and
    // after Esc in a row.
    static void LeaveSheet(tHeadless& ui) { ui.Key(vkEscape).Key(vkEscape); }

    // Each register has an opening method of its own name, so the caller passes it in; opening
    // must come before showing.
    static void RunRegister(TfSoub& form, const std::function<void()>& open) {
        open();
        ShowAndClose(form);
    }
    static void RunSheets() {
        // A failed assertion in a void function leaves just that function. The window is then not
        // shown, the keys stay in the script, and RunCase reports them as well.
        ASSERT_TRUE(fMLH().OpenSheetRegister());
        fMLH().EditMode = true;
        ShowAndClose(fMLH());
    }

    // The items of the planning registers, as a save of the item editor found them.
    void WriteStock() {
        // The numbers are used by the other fixtures: norm rows take 000000001 and 000000002, the
        // request is for 000000100, norms and plans are for 000000200. The one marked "Z" is the
        // cancelled item that WriteLookupItems has to do without.
        WriteItems({Item("000000001", "Mouka", 12.5), Item("000000002", "Sůl"_cp, 4), Item("000000009", "Zrušená"_cp, 1, "Z"),
                    Item("000000100", "Chléb"_cp, 30), Item("000000200", "Těsto"_cp, 0)});
    }
    // The first item's average price as a storno at average prices leaves it, unrounded; its
    // value and limits with more places than the register shows.
    void WriteStockUnrounded() {
        // Only the first item is altered: its bytes are copied out, changed and put back in the
        // same length, so the other items stay where they were.
        WriteStock();
        std::string bytes = ReadBytes("sk03.dta");
        tStockItem first;
        std::memcpy(static_cast<void*>(&first), bytes.data(), sizeof first);
        // An editor that read its own shown text back on F2 would lose the further places:
        // 15.306818181818 shown with four places would return as 15.3068, and the bytes of Price
        // would differ. Value is ten times Price and has as many places.
        first.Price = 15.306818181818;
        first.Value = 153.06818181818;
        first.MinQuantity = 0.0625;
        first.PendingIssue = 0.0005;
        bytes.replace(0, sizeof first, std::string(reinterpret_cast<const char*>(&first), sizeof first));
        WriteBytes("sk03.dta", bytes);
    }
    // Sorted, none cancelled (the archive's run sorts the file when the list is left), every
    // field of the first item filled as posting and the register leave it.
    void WriteLookupItems() {
        // The prices with the four places the register takes, the figures with more places
        // than the lookup shows.
        tStockItem first = Item("000000001", "Mouka", 12.506818);
        first.Nomenclature.Set("N-1      ");
        first.Quantity = 10.0004;
        first.Value = 125.0731;
        first.SalesPrice1 = 12.3456;
        first.SalesPrice2 = 0.1234;
        first.VatRateNo.Set("02");
        // Texts are padded to the field's full width here and in the other fixtures. A text
        // counted short would be padded by the first save, and that would show as a change in a
        // case compared from the fixture's bytes.
        first.Designation.Set(Padded("ozn", 15));
        first.LastReceipt.Set("020126");
        first.LastIssue.Set("150126");
        first.MinQuantity = 2.125;
        first.MaxQuantity = 40.0;
        first.PendingReceipt = 1.2345;
        first.Name2.Set(Padded("Hladká"_cp, 30));
        first.BarCode.Set("8590001234566   ");
        first.Group.Set("MOU");
        first.ExpiryDays.Set("180");
        first.RevenueAccount.Set("604000");
        WriteItems({first, Item("000000002", "Sůl"_cp, 4), Item("000000100", "Chléb"_cp, 30)});
    }
    // The reserves are not shown; they are kept all the same.
    void WriteContract() {
        // The braces set the whole record to zero first, so a member not given a value below goes
        // to the file as zero and not as chance bytes.
        tContractLimit contract{};
        // The code stands at the right: 17 spaces and the 3 characters of Z12 make the full 20.
        contract.Contract.Set(std::string(17, ' ') + "Z12");
        contract.ReserveText1.Set(Padded("pozn", 20));
        contract.ReserveText2.Set(Padded("", 20));
        contract.MaterialLimit = 1500.0;
        contract.WageLimit = 800.5;
        // Not zero, so that a save that dropped a reserve the editor does not show would change
        // these bytes.
        contract.Reserve1 = 7.25;
        contract.Reserve2 = 0.0;
        WriteBytes("zakmuv.dta", Bytes(std::vector{contract}));
    }
    void WriteCountry() {
        tCountry country{};
        country.Code.Set("CZ   ");
        country.Name.Set(Padded("Česko"_cp, 30));
        country.EuMember.Set("A ");
        country.LowerVat = 12.0;
        country.HigherVat = 21.0;
        country.EuLimit = 1140000.0;
        country.EuVatId.Set(Padded("CZ12345678", 20));
        // The notes are empty to the eye but stored as 50 spaces each, not as texts of length 0,
        // so that a save that pads them has nothing to add.
        for (CStr<50>* note : {&country.Note1, &country.Note2, &country.Note3}) note->Set(std::string(50, ' '));
        WriteBytes("Staty.dta", Bytes(std::vector{country}));
    }
    void WriteEan() {
        tEanCode code{};
        code.ItemNo.Set("000000001");
        code.Warehouse.Set("00001");
        code.Ean.Set(Padded("8590000000017", 15));
        code.MaterialCode.Set(Padded("M-1", 20));
        code.Name.Set(Padded("Zboží"_cp, 20));
        code.Ico.Set(Padded("12345678", 15));
        code.UnitWeight = 1.5;
        code.Height = 0.25;
        code.Width = 12.0;
        // Nine digits with three decimal places: a field too narrow for them, or one that rounds,
        // would change these bytes when Tab passes it and F2 saves.
        code.Length = 999999.999;
        code.ShelfLife = 365.0;
        code.CatalogueQuantity = 10.0;
        code.Type.Set("KRT");
        WriteBytes("skean.dta", Bytes(std::vector{code}));
    }
    void WriteReservation() {
        tReservation r{};
        r.Warehouse.Set("00001");
        r.ItemNo.Set("000000001");
        r.Name.Set(Padded("Mouka", 20));
        r.Quantity = 2.5;
        r.Until.Set("271231");
        r.Time.Set("081530");
        // Padded to all 50 characters, so the shorter "Jan Novák" typed over it also has to clear
        // the rest of the old text.
        r.ForWhom.Set(Padded("Pekárna"_cp, 50));
        WriteBytes("skrez.dta", Bytes(std::vector{r}));
    }
    // PR0042 of user 01 in entry: two rows.
    void WriteDocument() {
        for (const auto& [name, bytes] : EntryFiles()) WriteBytes(name, bytes);
        tDocHeader header = TestHeader("101", "PR0042", "150124", 60);
        header.CostCentre.Set("00001");
        // Must agree with the two rows written below; the row file itself does not say how many of
        // its rows are in use.
        header.RowCount = 2;
        WriteBytes(HeaderWorkFile("01"), BytesOf(header));
        // The figures of each row agree, 4 x 13 = 52 and 2 x 5 = 10. The rows case types 5 over
        // the quantity 4, so the amount no longer fits and is computed again, which is why Amount
        // is among its Stamped bytes.
        std::vector<tEditRow> rows = {TestEditRow("000000123", 4, 13, 52, "1"), TestEditRow("000000456", 2, 5, 10)};
        // The row file has a fixed length of kEditRows rows, and those past the second are filled
        // with the empty row. The rows case compares the first row only.
        rows.resize(kEditRows, EmptyEditRow());
        WriteBytes(RowsWorkFile("01"), BytesOf(rows));
    }
    static void RunDocument() {
        TfPVH& form = fPVH();
        ASSERT_TRUE(form.OpenHeader());
        // Starts in the header's editor with no list window before it, unlike the registers. If
        // OpenHeader fails, the assertion returns from here and RunCase finds the script unplayed.
        form.EditHeader();
        form.CloseList();
    }
    // The partner as the register stores a new one: F4, a name, F2.
    void AddPartner() {
        // Emptied first, so that the partner added below is the first and only record of the file.
        WriteBytes("org.dta", "");
        tHeadless typing;
        // Two Tabs lead to the same field that the partners case later changes with its ChangeAt
        // of 2, so "Kovo Hora" is there to be replaced by "Kovo Dol". The script must be complete
        // before ShowModal below plays it, and typing must live until then.
        typing.Key(vkF4).Key(vkTab).Key(vkTab).Text("Kovo Hora").Key(vkF2).Key(vkEscape);
        TfOrg form;
        form.OpenPartners("org.dta");
        form.EditMode = true;
        form.ShowModal();
        form.CloseList();
    }
    void WriteJournal() {
        tActivity job{};
        job.Code.Set(Padded("00001", 20));
        job.Name1.Set(Padded("Zakázka dílny"_cp, 50));
        job.Name2.Set(std::string(50, ' '));
        job.ChangeDate.Set("250101");
        WriteBytes("CI36.DTA", Bytes(std::vector{job}));
        // Both accounts and, below, both cost centres of the entry are put on file, so that the
        // codes the editor passes on its way through the fields can be found.
        WriteBytes("CI10.DTA", Bytes(std::vector{Account("131000", "Materiál"_cp), Account("321000", "Dodavatelé"_cp)}));
        WriteBytes("CI30.DTA", Bytes(std::vector{Centre("00001", "Dílna"_cp), Centre("00200", "Sklad")}));
        tJournalEntry entry = BlankJournalEntry();
        entry.Agenda.Set("SK");
        entry.Up.Set("SK0101");
        entry.Line.Set("01");
        entry.Text.Set(Padded("DP 101 Nákup"_cp, 30));
        entry.DebitAccount.Set("131000");
        entry.DebitCentre.Set("00001");
        entry.CreditAccount.Set("321000");
        entry.CreditCentre.Set("00200");
        // The field holds the raw value of a Currency, not a floating-point number, so the amount
        // is converted first.
        entry.Amount = Currency::FromDouble(250).Raw;
        entry.Date.Set("150724");
        entry.Pairing.Set("0000PR0001");
        WriteBytes("skuc.dta", Bytes(std::vector{entry}));
    }
    void WriteCount() {
        tInventoryRow row{};
        row.Warehouse.Set("00001");
        row.ItemNo.Set("000000001");
        row.Name.Set(Padded("Mouka", 20));
        row.Nomenclature.Set(Padded("", 9));
        row.BookQuantity = 10.0;
        row.CountedQuantity = 0.0;
        // Counted 0 less booked 10 gives -10, so the row is consistent as written. Typing 7 as the
        // count calls for a new difference, hence the six bytes of Difference in Stamped.
        row.Difference = -10.0;
        row.SubstitutionChange = 0.0;
        row.SubstitutionTotal = 0.0;
        WriteBytes("skinv.dta", Bytes(std::vector{row}));
    }
    // Removing a file that does not exist is no error, so this also serves the first round, when
    // no criteria have been made yet.
    void RemoveData(const std::string& name) { std::filesystem::remove(Data(name)); }
    // The user's criteria, made with their defaults when missing; shown or not.
    static void RunCriteria(bool shown) {
        TfSKVK& window = fSKVK();
        // The preparing call and the shown one pass the same arguments, so the window opens on the
        // criteria that the call before it made.
        window.PrepareItemSelection("sk03.dta", "$0100");
        if (shown) window.ShowModal();
        window.CloseList();
    }
    // The dough's norm of two rows, after another norm's block.
    void WriteNorm() {
        WriteStock();
        // The header claims two rows from row 1 on; row 0 belongs to no header here and stands for
        // the other norm's block. The save may order the rows or move the block, so both norm
        // cases are compared from the first save on. The 75 typed later differs from both 50 and
        // 30, whichever row comes first.
        WriteBytes("rm01h.dta", Bytes(std::vector{NormHeader("000000200", "Těsto"_cp, 2, 1, "P")}));
        WriteBytes("rm01r.dta", Bytes(std::vector{NormRow(" ", "000000001", 9), NormRow(" ", "000000002", 50),
                                                  NormRow(" ", "000000001", 30)}));
    }
    void WritePlan() {
        WriteStock();
        tPlanRow row{};
        row.Warehouse.Set("00001");
        row.Product.Set("000000200");
        row.Quantity = 5.0;
        row.CostCentre.Set("00700");
        row.Job.Set(Padded("Z1", 10));
        WriteBytes("pl01h.dta", Bytes(std::vector{PlanHeader("P00001", "Zima", 1, 0)}));
        WriteBytes("pl01r.dta", Bytes(std::vector{row}));
        // The plan's only row is for product 000000200, so that product gets its norm here. Its
        // two rows start at row 0, unlike in WriteNorm.
        WriteBytes("rm01h.dta", Bytes(std::vector{NormHeader("000000200", "Těsto"_cp, 2, 0, "P")}));
        WriteBytes("rm01r.dta", Bytes(std::vector{NormRow(" ", "000000002", 50), NormRow(" ", "000000001", 30)}));
    }
    void WriteCompositePlan() {
        // The composite row names the plan P00001, which WritePlan puts on file together with the
        // items and the norm it needs.
        WritePlan();
        tCompositePlanHeader header{};
        header.PlanNo.Set("S00001");
        header.Name.Set(Padded("Zima", 20));
        header.RowCount = 1;
        header.FirstRow = 0;
        tCompositePlanRow row{};
        row.PlanNo.Set("P00001");
        // The case for the rows types 3 over this 2.
        row.Count = 2.0;
        WriteBytes("plsh.dta", Bytes(std::vector{header}));
        WriteBytes("plsr.dta", Bytes(std::vector{row}));
    }
    void WriteSheet() {
        // The sheets come with an item file of their own instead of that of WriteStock, and the
        // item numbers in the sheet below belong to it.
        WriteBytes("sk03.dta", SheetItemFile());
        SetJobParamIn(DataPath(""), "SK03", "    1");  // items past the first were appended unsorted
        // One sheet for the product 000000100 with two rows, returned as the bytes of both files.
        // The 0.7 that the rows case types differs from the 0.6 and the 1 given here.
        auto [headers, rows] = SheetFiles({{"L", "000000100", {{"1", "000000001", 0.6, 0}, {"2", "000000005", 1, 7}}}});
        WriteBytes(kMaterialSheetHeaderFile, headers);
        WriteBytes(kMaterialSheetRowFile, rows);
    }
};

TEST_F(ExistingRecordEditorsTest, EveryFieldShowsF2ChangesOnlyItsFieldAndEscNothing) {
    for (const tEditorCase& c : Cases()) {
        for (auto [columns, rows] : {std::pair{80, 24}, std::pair{132, 43}}) {
            SCOPED_TRACE(std::string(c.Name) + " at " + std::to_string(columns) + " x " + std::to_string(rows));
            // Both checks prepare the files anew, so neither depends on what the other left and
            // their order does not matter.
            TabThroughAndLeave(c, columns, rows);
            ChangeOneField(c, columns, rows);
        }
    }
}

TEST_F(ExistingRecordEditorsTest, ARecordSavedUnchangedKeepsEveryByte) {
    for (const tEditorCase& c : Cases()) {
        for (auto [columns, rows] : {std::pair{80, 24}, std::pair{132, 43}}) {
            SCOPED_TRACE(std::string(c.Name) + " at " + std::to_string(columns) + " x " + std::to_string(rows));
            // Four saves for each editor: on each screen once straight away and once after a walk
            // through the fields. A failure only in the second points to a field that changes its
            // value when it is left.
            SaveUnchanged(c, columns, rows, 0);
            SaveUnchanged(c, columns, rows, c.Tabs);
        }
    }
}

}  // namespace
