/*
 * Shows the price lists of one folder in a list window, where they can be created, deleted,
 * annotated, marked and converted by the euro rate. OpenPriceListDirectory gathers the files into
 * Entries, ReadNotes adds their notes, and the window fetches its rows through ReadRecord and
 * ReadDisplayRecord. Row n of the window is Entries[n - 1], so RecordCount has to follow each
 * insertion and removal. Changed notes stay in memory until CloseList writes them; it also leaves
 * the chosen codes in gSelectedPriceLists.
 */
#include "stock/price_list_directory.h"

#include "framework/dialog_results.h"
#include "framework/help_calls.h"
#include "framework/options_list.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "runtime/protocol.h"
#include "runtime/read_only_mode.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "runtime/users.h"
#include "stock/price_list.h"
#include "stock/price_list_editor.h"

#include <algorithm>

// CloseList sets the count and the vector together; the count repeats the vector's size.
int gSelectedPriceListCount = 0;
std::vector<std::string> gSelectedPriceLists;

namespace {
constexpr int kMaxEntries = 999;
constexpr tColor kPaper = 0xFDFFD0;  // RGB(208, 255, 253)

std::string NoteOf(const tPriceListEntry& entry) {
    std::string note = entry.Note.Get();
    note.resize(40, ' ');
    return note;
}
}  // namespace

TfSKCNCr::TfSKCNCr() : TfSoub("fSKCNCr") {
    A1.Caption = "Přepočet na EURo"_cp;
    A1.OnClick = [this](tMenuItem&) { A1Click(); };
}

TfSKCNCr& fSKCNCr() { return TheForm<TfSKCNCr>(); }

std::string TfSKCNCr::Prefix() const { return Folder.empty() ? std::string() : "CENDEN\\" + Folder + "\\"; }

std::string TfSKCNCr::NotesFile() const { return DataPath(Prefix() + "SKCNPOZN.DTA"); }

void TfSKCNCr::AddFile(const std::string& number, int64_t size) {
    tPriceListEntry entry;
    entry.Number.Set(number);
    // The row count is stored in 16 bits, so longer lists show 65535 instead of wrapping round. A
    // file of 56000 bytes gives 2000 rows.
    entry.Rows = static_cast<uint16_t>(std::min<int64_t>(size / kPriceRowSize, 65535));
    entry.Note.Set(std::string(40, ' '));
    // The search keeps the entries sorted by number as text, with an equal number going behind the
    // one already there.
    auto at = std::upper_bound(Entries.begin(), Entries.end(), number,
                               [](const std::string& n, const tPriceListEntry& e) { return n < e.Number.Get(); });
    if (Entries.size() >= kMaxEntries) {
        Entries.back() = entry;  // the last one is replaced
        return;
    }
    Entries.insert(at, entry);
}

void TfSKCNCr::ReadNotes() {
    if (Entries.empty()) return;
    std::string notes = NotesFile();
    // Without a notes file one is started with a blank note for each list found.
    if (FileLength(notes) < 0) {
        tFileLock creating(DataPath(Prefix() + "SKPOZN.DTA"), "W");
        for (const tPriceListEntry& entry : Entries) {
            std::string number = entry.Number.Get();
            // Numbers taken from file names have one or three characters, so 3 or 1 blanks fill
            // them up to four and the subtraction stays positive.
            SetReg(notes, number, number + std::string(4 - number.size(), ' ') + Spaces(24));
        }
    }
    tFileLock reading(notes, "");
    for (tPriceListEntry& entry : Entries) {
        std::string value = GetReg(notes, entry.Number.Get());
        std::string note = Spaces(50);
        // A blank in second place means a one-character number, whose note starts at position 2;
        // otherwise it starts at 4. "5 Sale" gives "Sale" and "012 Retail" gives "Retail". The
        // std::min calls matter for short values, as substr throws when it starts past the end.
        if (!value.empty()) note = value.size() > 1 && value[1] == ' ' ? value.substr(std::min<std::size_t>(2, value.size()))
                                                                        : value.substr(std::min<std::size_t>(4, value.size()));
        note.resize(40, ' ');
        entry.Note.Set(note);
    }
}

void TfSKCNCr::OpenPriceListDirectory(const std::string& folder) {
    Folder = RemoveSpaces(folder);
    Entries.clear();
    std::vector<tFolderEntry> files = FolderEntries(DataPath(Prefix()));
    // The one-character names of older lists first, then the three-character ones.
    for (int pass = 1; pass <= 2; ++pass) {
        for (const tFolderEntry& file : files) {
            // Files without content are not listed, which is why NewRecord writes a first row.
            if (file.IsFolder || file.Size <= 0) continue;
            // A name that fits the one-character mask is kept out of the second pass, so no file
            // is entered twice.
            bool one = MaskMatches("SKCN?.dta", file.Name), three = MaskMatches("SKCN???.dta", file.Name) && !one;
            if (pass == 1 && one) AddFile(UpperCz(file.Name.substr(4, 1)), file.Size);
            if (pass == 2 && three) AddFile(UpperCz(file.Name.substr(4, 3)), file.Size);
        }
    }
    ReadNotes();
    // The window works directly on these two members: Entry holds the record being edited and
    // Shown the one being drawn, so drawing other rows leaves an edit untouched.
    MainBuffer = reinterpret_cast<uint8_t*>(&Entry);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    FieldDescriptors.Allocate(3);
    DefineField(FieldDescriptors.Field(1), "Číslo ceníku  "_cp, 2, 1, "X", "   ", 0, 0, "");
    DefineField(FieldDescriptors.Field(2), "Počet pol.    "_cp, 2, 2, "######W", "      ", 0, 0, "");
    DefineField(FieldDescriptors.Field(3), "Poznámka      "_cp, 2, 3, "X", Spaces(40), 0, 0, "");
    ColumnHeads = {"Číslo ceníku"_cp, "Počet pol."_cp, "Poznámka"_cp};
    ColumnCount = 3;
    PresetHeads = true;
    Caption = "    Ceníky - seznam      "_cp;
    std::string help = " Enter-Výběr ceníku  Mezera-Poznámka  F4-Přidej ceník  F5-Opis ceníku F8-Zruš ceník  Esc-Konec "_cp;
    OpenRecordWindow("", "  Ceník  Počet položek   Poznámka    "_cp, help, "", "", 4, 2, 65, 24, kPaper, clBlack, 18, 8,
                     68, 15, kPaper, clBlack, 1, sizeof(tPriceListEntry), 3, -1);
    int count = static_cast<int>(Entries.size());
    InitListWindow(4, 2, 65, 24, count, 1, "  Ceník  Počet položek   Poznámka    "_cp, help, kPaper, clBlack);
    EditMode = false;
    // The conversion starts out disabled at each opening; CtrlClick enables it.
    A1.Enabled = false;
    A1.Visible = true;
}

std::string TfSKCNCr::RowText(int n) { return FormatPicD("#### ", n) + TfSoub::RowText(n); }

void TfSKCNCr::ReadRecord(int n) {
    // A number outside the list leaves Entry and LastPhysicalRecord as they were.
    if (n < 1 || n > static_cast<int>(Entries.size())) return;
    LastPhysicalRecord = n;
    Entry = Entries[static_cast<std::size_t>(n - 1)];
}

void TfSKCNCr::ReadDisplayRecord(int n) {
    if (n < 1 || n > static_cast<int>(Entries.size())) return;
    LastPhysicalRecord = n;
    Shown = Entries[static_cast<std::size_t>(n - 1)];
}

// Changes the entry in memory only; the notes file is written by CloseList.
void TfSKCNCr::WriteRecord(int n) {
    if (n < 1 || n > static_cast<int>(Entries.size())) return;
    Entries[static_cast<std::size_t>(n - 1)] = Entry;
}

void TfSKCNCr::ShowFormHelp(int) { ShowHelpTopic("\\sk\\skcn", "Aktualizace"); }

void TfSKCNCr::EditRecord() {
    if (ReadOnlyUser() || CurrentRecord < 1 || CurrentRecord > RecordCount) return;
    // Loads Entry afresh, since WriteRecord below stores the whole entry and not just its note.
    ReadRecord(CurrentRecord);
    if (!PromptFields(40, 10, NoDialogCallback, "Změna poznámky"_cp, {"Poznámka"_cp, NoteOf(Entry)})) return;
    std::string note = gAnswers[0];
    note.resize(40, ' ');
    Entry.Note.Set(note);
    WriteRecord(CurrentRecord);
    Redraw();
}

void TfSKCNCr::NewRecord(int) {
    if (ReadOnlyUser()) return;
    if (!PromptFields(20, 10, NoDialogCallback, "Zvolte číslo nového ceníku  (001 až 999)"_cp,
                      {"Číslo ceníku"_cp, "000", "Poznámka"_cp, Spaces(40)}))
        return;
    std::string number;
    tCodeRules rules;
    // Typing 7 gives "007". The other rules keep their defaults, so "S", "P1" and "P2" are refused
    // as names of a new list.
    rules.PadSingle = true;
    if (NormalisePriceListCode(gAnswers[0], rules, number) != tCodeResult::Ok) {
        Messages().ShowWarning("Číslo ceníku musí být v rozsahu 001 až "_cp + "999");
        return;
    }
    // Checked before the file is written, because the write below would replace an existing list
    // of that number.
    for (const tPriceListEntry& entry : Entries) {
        if (entry.Number.Get() == number) {
            Messages().ShowWarning("Ceník "_cp + number + " je už existuje"_cp);
            return;
        }
    }
    // This row of price 0 gives the new file a length, so that the directory finds it at the next
    // opening.
    tPriceListRow start = PriceRow("00000", "000000000", 0, 0);
    std::string path = DataPath(Prefix() + "SKCN" + number + ".dta");
    MakeDirPath(path);
    if (int error = WriteFileAtomically(path, std::string(reinterpret_cast<const char*>(&start), sizeof start))) {
        Messages().ShowMessage(UserPrefix() + " pise soubor: " + path + " err " + FormatPicD("######", error));
        return;
    }
    tPriceListEntry entry;
    entry.Number.Set(number);
    entry.Rows = 1;
    std::string note = gAnswers[1];
    note.resize(40, ' ');
    entry.Note.Set(note);
    // Added at the end and not in number order, so the new list is the last row, where GoToRecord
    // then goes. The next opening sorts it in.
    Entries.push_back(entry);
    RecordCount = static_cast<int>(Entries.size());
    GoToRecord(RecordCount, 2);
}

void TfSKCNCr::DeleteRecord(int) {
    if (ReadOnlyUser() || CurrentRecord < 1 || CurrentRecord > RecordCount) return;
    if (!AskYesNo(40, 10, "Opravdu ceník zrušit"_cp)) return;
    std::string number = Entries[static_cast<std::size_t>(CurrentRecord - 1)].Number.Get();
    {
        std::string path = DataPath(Prefix() + "SKCN" + number + ".DTA");
        // Held for the protocol entry and the deletion, and released at the end of the block
        // before the notes file is locked.
        tFileLock deleting(path, "W");
        WriteProtocol(" CENIK " + number + " zrusen ***************");
        DeleteFiles(path);
    }
    std::string notes = NotesFile();
    if (FileLength(notes) >= 0) {
        tFileLock noting(notes, "");
        // ReadNotes takes an empty value as a blank note, so a later list with this number does
        // not inherit the old text.
        SetReg(notes, number, "");
    }
    Entries.erase(Entries.begin() + (CurrentRecord - 1));
    RecordCount = static_cast<int>(Entries.size());
    // After the last row is deleted the cursor moves to the new last one; with no rows left this
    // is 0.
    GoToRecord(std::min(CurrentRecord, RecordCount), 0);
    Redraw();
}

void TfSKCNCr::CloseList() {
    if (!Entries.empty()) {
        std::string notes = NotesFile();
        tFileLock writing(notes, "W");
        // Number, one blank and note is the form ReadNotes takes apart. All entries are written,
        // so edited notes and those of new lists are saved here.
        for (const tPriceListEntry& entry : Entries) SetReg(notes, entry.Number.Get(), entry.Number.Get() + " " + NoteOf(entry));
    }
    gSelectedPriceLists.clear();
    for (int n = 1; n <= static_cast<int>(Entries.size()); ++n)
        if (IsMarked(n)) gSelectedPriceLists.push_back(Entries[static_cast<std::size_t>(n - 1)].Number.Get());
    // With nothing marked, Enter (key 13) chooses the current row; leaving by another key gives an
    // empty selection.
    if (gSelectedPriceLists.empty() && LastKey == 13 && CurrentRecord >= 1 && CurrentRecord <= static_cast<int>(Entries.size()))
        gSelectedPriceLists.push_back(Entries[static_cast<std::size_t>(CurrentRecord - 1)].Number.Get());
    gSelectedPriceListCount = static_cast<int>(gSelectedPriceLists.size());
    // Called last, after the marks, the key and the current row have been read.
    TfSoub::CloseList();
}

void TfSKCNCr::CtrlClick() {
    // Converting whole lists is for those who may lift restrictions.
    if (MayEditRestrictions()) A1.Enabled = true;
}

void TfSKCNCr::A1Click() {
    // The prices are divided by the rate, so a rate of 0 converts nothing.
    if (gEuroRate != 0) {
        for (int n = 1; n <= static_cast<int>(Entries.size()); ++n) {
            if (!IsMarked(n)) continue;
            TfSKCN& list = fSKCN();
            list.UpdateMode = true;  // written row by row: no other workstation may have it open
            list.OpenPriceList(Entries[static_cast<std::size_t>(n - 1)].Number.Get(), Folder);
            // ReadRecord fills list.Row and WriteRecord puts it back under the same number, so
            // both calls need the same p. At a rate of 25 a price of 100 becomes 4.
            for (int p = 1; p <= list.RecordCount; ++p) {
                list.ReadRecord(p);
                list.Row.Price = RoundCurr4(Currency::FromDouble(list.Row.Price / gEuroRate)).ToDouble();
                list.WriteRecord(p);
            }
            list.CloseList();
        }
    }
    // Each run has to be enabled anew, since a second one would divide the converted prices again.
    A1.Enabled = false;
    Messages().ShowMessage("OK");
    Redraw();
}
