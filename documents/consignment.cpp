#include "documents/consignment.h"

#include "documents/document_records.h"
#include "documents/exchange_run.h"
#include "runtime/file_switch.h"
#include "documents/stock_copy.h"
#include "framework/button_restrictions.h"
#include "framework/folder_pickers.h"
#include "framework/prompt_window.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/ui/application.h"
#include "platform/ui/edit.h"
#include "runtime/czech_text.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/import_fields.h"
#include "runtime/import_reading.h"
#include "runtime/number_parse.h"
#include "runtime/outside_names.h"
#include "runtime/params.h"
#include "runtime/settings.h"
#include "runtime/text_files.h"
#include "runtime/text_format.h"
#include "runtime/users.h"
#include "stock/stock_item.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>

namespace {

constexpr const char* kParFile = "par\\sklad.par";
constexpr const char* kSorfa = "\\d2\\sorfa.txt";
constexpr const char* kItemFile = "sk03.dta";
constexpr const char* kWarehouse = "00111";  // the consignment store's warehouse and cost centre
constexpr int kListSlot = 101;               // ListFiles keeps at most 100 characters of a name
constexpr int kMaxListed = 1000;

struct tDocKind {
    const char* Kind;
    const char* Debit;
    const char* Credit;
    int Sign;  // receipts add to the store, issues take from it
};
constexpr tDocKind kReceipts{"100", "132000", "131000", 1};
constexpr tDocKind kIssues{"200", "131000", "132000", -1};

// A refusal: the message the user sees; nothing is changed.
struct tRefused {
    std::string Message;
};

// A delivery-note line that may make a document: its text and its number in its file.
struct tNoteLine {
    std::string Text;
    int LineNo = 0;
};

// What a run changes outside the data folder besides its documents.
struct tKonsigOutside {
    struct tFile {
        std::string Path;   // program path
        std::string Bytes;  // added to its present bytes, or its whole new content
        bool Append = true;
    };
    std::vector<tFile> Files;
    std::vector<std::string> Removed;                         // consumed inputs (program paths)
    std::vector<std::pair<std::string, std::string>> Copies;  // dated copies: path, bytes
};

// What one run reads under its locks: the lines that may make documents and the outside
// changes. Gone: the input vanished meanwhile (another workstation took it).
struct tKonsigWork {
    std::vector<tNoteLine> Lines;
    tKonsigOutside Outside;
    bool Gone = false;
};

// Characters from..to (from 1) of a line; past its end they read as blanks.
std::string Columns(const std::string& line, std::size_t from, std::size_t to) {
    std::string text = from <= line.size() ? line.substr(from - 1, to - from + 1) : std::string();
    text.resize(to - from + 1, ' ');
    return text;
}

// CR LF, LF or CR ends a line; a last line without its end counts. The bytes stay as they are:
// the lines go on to the invoicing files unchanged.
std::vector<std::string> TextLines(const std::string& bytes) { return SplitImportLines(bytes); }

bool IsSection(const std::string& line) { return !line.empty() && line[0] == '*'; }
std::string SectionCode(const std::string& line) { return UpperCz(Columns(line, 2, 6)); }
std::string NoteItem(const std::string& line) { return "00000" + Columns(line, 16, 19); }
double NoteQuantity(const std::string& line) { return StrToReal(Columns(line, 56, 61)) / 100; }
double Round2(double x) { return RoundCurr2(Currency::FromDouble(x)).ToDouble(); }

std::string LineError(const std::string& name, int n, const char* reason) {
    return "Soubor "_cp + name + ", řádek "_cp + std::to_string(n) + ": " + Utf8ToCp1250(reason);
}

std::string NotPlainFile(const std::string& path) {
    return "Soubor "_cp + path + " není obyčejný soubor -> nelze provést"_cp;
}

// An outside file's bytes; a missing one is empty, a link or anything but a plain file refuses.
std::string ReadOutside(const std::string& path) {
    std::string bytes;
    int error = ReadOutsideFile(path, bytes);
    if (error == 2) return {};
    if (error == 5) throw tRefused{NotPlainFile(path)};
    if (error != 0) throw tIoError(error, path);
    return bytes;
}

// The listed files a run may use: the plain name of a regular file, not cut by the listing.
// The others are named to the user and left alone.
std::vector<std::string> UsableFiles(const tKonsigFolder& folder) {
    std::vector<std::string> usable;
    for (const std::string& name : folder.Names) {
        if (name.size() + 1 < static_cast<std::size_t>(kListSlot) && PlainFileName(name) &&
            RegularOutsideFile(folder.Folder + name))
            usable.push_back(name);
        else ShowWarning(NotPlainFile(folder.Folder + name));
    }
    return usable;
}

void RemoveOutside(const std::string& path) { RemoveHostName(MapHostPath(path)); }

// The report's text and its CSV side file, where there is one, durable with their names; 0 or
// the error number.
int SyncReport(const std::string& name) {
    for (const std::string& file : {name + ".TXT", "XLS\\" + name + ".CSV"}) {
        if (FileLength(file) < 0) continue;
        std::string host = MapHostPath(file);
        if (int error = SyncHostFile(host)) return error;
        if (int error = SyncHostFolder(HostFolderOf(host))) return error;
    }
    return 0;
}

std::string DatedFolder(const std::string& folder) {
    std::string dated = folder + TimeStamp() + "\\";
    MakeDirPath(dated);
    return dated;
}

bool MakesDocument(const std::string& line, const tItemKeyIndex& index) {
    return NoteQuantity(line) != 0 && index.Find(kWarehouse, NoteItem(line)) != 0;
}

// Every line that makes a document has a date and a quantity that read as they are.
void CheckLines(const std::string& name, const std::vector<tNoteLine>& lines, const tItemKeyIndex& index) {
    for (const tNoteLine& line : lines) {
        if (HasNonDigit(Columns(line.Text, 56, 61))) throw tRefused{LineError(name, line.LineNo, "chybné množství"_utf8)};
        if (!MakesDocument(line.Text, index)) continue;
        std::string text = Columns(line.Text, 8, 15);
        std::optional<std::string> date = ReadImportDate(text);
        if (text.find_first_not_of("0123456789") != std::string::npos || !date || date->empty())
            throw tRefused{LineError(name, line.LineNo, "chybné datum"_utf8)};
    }
}

std::vector<tStockItem> ReadOwnItems() {
    std::string bytes;
    if (FileLength(DataPath(kItemFile)) > 0)
        if (int error = ReadWholeFile(DataPath(kItemFile), bytes)) throw tIoError(error, kItemFile);
    if (bytes.size() % sizeof(tStockItem) != 0)
        throw tRefused{"Soubor sk03.dta, věta "_cp + std::to_string(bytes.size() / sizeof(tStockItem) + 1) +
                       ": neúplná věta"_cp};
    std::vector<tStockItem> items(bytes.size() / sizeof(tStockItem));
    if (!items.empty()) std::memcpy(static_cast<void*>(items.data()), bytes.data(), bytes.size());
    return items;
}

// One document of one row per line that has a quantity and an item the store knows; the items
// follow. The number of the last document written, '' when none was.
std::string AppendDocuments(const tDocKind& kind, const std::vector<tNoteLine>& lines, std::string number,
                            std::vector<tStockItem>& items, const tItemKeyIndex& index, tStagedFile& headers,
                            tStagedFile& rows) {
    tDocHeader header = NewDocHeader();
    header.Warehouse.Set(kWarehouse);
    header.CostCentre.Set(kWarehouse);
    header.MovementKind.Set(kind.Kind);
    header.DebitAccount.Set(kind.Debit);
    header.CreditAccount.Set(kind.Credit);
    header.OutsideDocNo.Set(Spaces(10));
    header.Amount = 0.0;
    header.PriceDeviation = 0.0;
    header.FirstRow = static_cast<int32_t>(rows.Size() / static_cast<int64_t>(sizeof(tDocRow)));
    header.RowCount = 0;
    header.Seq = NextHeaderSequence(kDocHeaderFile);
    std::string last;
    for (const tNoteLine& line : lines) {
        if (!MakesDocument(line.Text, index)) continue;
        tStockItem& item = items[static_cast<std::size_t>(index.Find(kWarehouse, NoteItem(line.Text)) - 1)];
        const std::string& text = line.Text;
        header.DocNo.Set(number);
        header.DocDate.Set(ParseDate(Columns(text, 8, 15)).substr(0, 6));
        header.OutsideDocNo.Set("   " + Columns(text, 1, 7));
        header.Text.Set((Columns(text, 94, 96) + Columns(text, 98, 101) + Latin2ToWin(Columns(text, 110, 122))).substr(0, 20));
        tDocRow row;
        row.HeaderSeq = header.Seq;
        row.Warehouse = header.Warehouse;
        row.MovementKind = header.MovementKind;
        row.ItemNo.Set(NoteItem(text));
        double quantity = NoteQuantity(text);
        row.Quantity = quantity;
        row.Price = item.Price;
        double amount = Round2(quantity * double(item.Price));
        row.Amount = amount;
        rows.Append(&row, sizeof row);
        header.RowCount = 1;
        header.Amount = amount;
        headers.Append(&header, sizeof header);
        item.Quantity = Round2(double(item.Quantity) + kind.Sign * quantity);
        item.Value = Round2(double(item.Value) + kind.Sign * amount);
        last = number;
        header.FirstRow += 1;
        header.RowCount = 0;
        header.Amount = 0.0;
        number = NextDocNumber(number);
        header.Seq = NextSequence(header.Seq);
    }
    return last;
}

// The own files and the outside ones of a run's work, switched together.
void SwitchFiles(const tDocKind& kind, const tKonsigWork& work, const std::string& number,
                 std::vector<tStockItem>& items, const tItemKeyIndex& index, tWarehouseState state) {
    tFileSwitch run(kExchangeSwitch);
    std::string last = AppendDocuments(kind, work.Lines, number, items, index, run.StageCopy(kDocHeaderFile),
                                       run.StageCopy(kDocRowFile));
    run.Stage(kItemFile).Append(items.data(), items.size() * sizeof(tStockItem));
    if (!last.empty() && kind.Sign > 0) state.LastReceiptNo.Set(last);
    if (!last.empty() && kind.Sign < 0) state.LastIssueNo.Set(last);
    std::string pending = state.AccountingPending.Get();
    pending.resize(2, ' ');
    pending[0] = 'U';
    state.AccountingPending.Set(pending);
    run.Stage(kWarehouseStateFile).Append(&state, sizeof state);
    // An append cannot be repeated after a crash: each outside file is rebuilt whole.
    for (const tKonsigOutside::tFile& file : work.Outside.Files)
        run.Stage("=" + file.Path).Append((file.Append ? ReadOutside(file.Path) : std::string()) + file.Bytes);
    for (const auto& [path, bytes] : work.Outside.Copies)
        if (int error = WriteFileAtomically(path, bytes)) throw tIoError(error, path);
    ExchangeHook(tExchangeStep::BackedUp);
    for (const std::string& path : work.Outside.Removed) run.RemoveAfter("=" + path);
    run.Commit();
}

// One file's run: the first number asked for, then under the exchange locks the input read, every
// line checked, and the documents, items, state and outside files switched as one.
bool RunConsignmentFile(const tDocKind& kind, const std::string& fileName,
                        const std::function<tKonsigWork()>& prepare) {
    tWarehouseState state;
    if (!ReadWarehouseState(state)) return false;
    std::string number = NextDocNumber(kind.Sign > 0 ? state.LastReceiptNo.Get() : state.LastIssueNo.Get());
    if (!PromptText(10, 10, "Číslo prvního dokladu"_cp, number)) return false;
    number = PadStr(RemoveSpaces(number), "L", "0", 6);
    tExchangeLocks locks;
    if (!locks.Take({kItemFile, kDocHeaderFile, kDocRowFile, kWarehouseStateFile})) return false;
    ExchangeHook(tExchangeStep::Locked);
    if (!WholeDocumentFiles(kDocHeaderFile)) return false;
    try {
        if (!ReadWarehouseState(state)) return false;
        std::vector<tStockItem> items = ReadOwnItems();
        tKonsigWork work = prepare();
        if (work.Gone) return false;
        ExchangeHook(tExchangeStep::Claimed);
        tItemKeyIndex index;
        index.Reserve(items.size());
        for (std::size_t n = 0; n < items.size(); ++n) index.Add(items[n], static_cast<int32_t>(n + 1));
        index.Sort();
        CheckLines(fileName, work.Lines, index);
        ExchangeHook(tExchangeStep::Checked);
        SwitchFiles(kind, work, number, items, index, state);
        return true;
    } catch (const tRefused& refused) {
        ShowWarning(refused.Message);
    } catch (const tIoError& error) {
        ShowWarning(WriteErrorText(error));
    }
    return false;
}

// The input of a run, read under its locks: false when it is gone. The notes are written in a
// single-byte code page whose text columns are passed on as they stand; a UTF-8 note would be
// cut mid-character and is refused whole.
bool ReadInput(const std::string& path, std::string& bytes) {
    bytes = ReadOutside(path);
    if (LooksUtf8(bytes)) throw tRefused{"Soubor "_cp + path + " je v kódování UTF-8, nelze převzít"_cp};
    return RegularOutsideFile(path);
}

// The received file's lines by section: RUDEX to the store, QUARN dropped, the rest (also lines
// before the file's first section line) to invoicing. A section line goes with its section.
tKonsigWork SplitReceived(const std::string& bytes, std::string& store, std::string& invoicing) {
    tKonsigWork work;
    std::string section;
    int n = 0;
    for (const std::string& line : TextLines(bytes)) {
        ++n;
        if (IsSection(line)) section = SectionCode(line);
        if (section == "QUARN") continue;
        bool toStore = section == "RUDEX";
        (toStore ? store : invoicing) += line + "\r\n";
        if (toStore && !IsSection(line)) work.Lines.push_back({line, n});
    }
    return work;
}

// The invoicing list "Rudex": the 5-line heading on every page, after a form feed from page 2.
class tRudexList {
public:
    void Add(const std::string& bytes) {
        for (const std::string& line : TextLines(bytes)) {
            if (IsSection(line)) continue;
            double tons = NoteQuantity(line), price = StrToReal(Columns(line, 65, 70)) / 100;
            double value = Round2(tons * price);
            Tons = Round2(Tons + tons);
            Value = Round2(Value + value);
            std::string date = Columns(line, 8, 15);
            Line(date.substr(0, 2) + "." + date.substr(2, 2) + "." + date.substr(4, 4) + "   " + Columns(line, 1, 7) +
                 "  " + Columns(line, 94, 101) + " " + FormatPic("### ###.###", tons) + FormatPic("### ###.##", price) +
                 FormatPic("## ### ###.##", value));
        }
    }
    void Total() {
        Line(Spaces(23) + "Celkem: " + FormatPic("### ###.###", Tons) + FormatPic("### ###.##", 0) +
             FormatPic("## ### ###.##", Value));
    }

private:
    void Line(const std::string& text) {
        if (Page == 0 || Lines >= gPageLines) Heading();
        PrintLine(text);
        ++Lines;
    }
    void Heading() {
        if (Page > 0) PrintLine("\f");
        ++Page;
        PrintLine("");
        PrintLine("Rudex - podklady k fakturaci " + Spaces(5) + "Datum:" + WorkDate() + " list:" + FormatPic("###", Page));
        PrintLine("");
        PrintLine("DD.MM.RRRR  dod.list  SPZ             tuny      cena      hodnota");
        PrintLine(std::string(100, '='));
        Lines = 5;
    }
    int Page = 0, Lines = 0;
    double Tons = 0, Value = 0;
};

// The read-only view of a listed file where no outside editor is at hand.
class TfKonsigText : public tForm {
public:
    TfKonsigText() : tForm("fKonsigText") {
        SetBounds(40, 40, 640, 360);
        KeyPreview = true;
        OnKeyDown = KeyAction(vkEscape, [this] { Close(); });
        Memo1.ReadOnly = true;
        Memo1.SetBounds(0, 0, 632, 340);
    }
    tMemo Memo1{this, "Memo1"};
};

void ShowText(const std::string& caption, const std::string& bytes) {
    TfKonsigText view;
    view.Caption = caption;
    for (const std::string& line : TextLines(bytes)) view.Memo1.Add(line);
    view.ShowModal();
}

std::vector<std::string> SplitOnBlanks(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

}  // namespace

TfKonsig::TfKonsig()
    : tForm("fKonsig"),
      Prijate{"Prijate", "Urči složku pro přijaté soubory"_utf8, &bPrij, &lbPrij, "", {}},
      Konsig{"Konsig", "Urči složku pro konsignační sklad"_utf8, &bKons, &lbKons, "", {}},
      Vydej{"Vydej", "Urči složku pro výdej"_utf8, &bVydej, &lbVydej, "", {}},
      Fakturaci{"kFakturaci", "Urči složku pro soubory k fakturaci"_utf8, &bFakt, &lbFakt, "", {}} {
    Caption = "QUARN";
    SetBounds(40, 60, 664, 350);
    KeyPreview = true;
    OnKeyDown = KeyAction(vkEscape, [this] { Close(); });
    OnActivate = [this](tForm&) { FormActivate(); };
    OnMouseDown = [this](tControl&, tMouseButton button, tShiftState shift, int, int) {
        if (IsRestrictionEditorClick(button, shift)) EditDisabledButtons(*this);
    };
    const char* labels[] = {"Přijaté soubory"_utf8, "Konsignační sklad"_utf8, "Výdej"_utf8, "K fakturaci"};
    tLabel* labelControls[] = {&lPrij, &lKons, &lVydej, &lFakt};
    tButton* runs[] = {&bPrijRun, &bPrijmRun, &bVydejRun, &bFaktRun};
    const char* runCaptions[] = {"Příjem dodacích listů Quarn"_utf8, "Vyvoření příjemek"_utf8, "Vyvoření výdejek"_utf8,
                                 "Výpočet podkladů pro fakturaci"_utf8};
    tKonsigFolder* folders[] = {&Prijate, &Konsig, &Vydej, &Fakturaci};
    for (int i = 0; i < 4; ++i) {
        int x = 8 + i * 164;
        labelControls[i]->Caption = Utf8ToCp1250(labels[i]);
        labelControls[i]->SetBounds(x, 8, 156, 18);
        tKonsigFolder& folder = *folders[i];
        folder.Button->Caption = "Nastavení složky "_cp;
        folder.Button->SetBounds(x, 30, 156, 25);
        folder.List->SetBounds(x, 62, 156, 216);
        folder.List->OnMouseDown = [this, &folder](tControl&, tMouseButton button, tShiftState, int, int) {
            if (button == tMouseButton::Right) ListFolder(folder);
        };
        folder.List->OnDblClick = [this, &folder](tControl&) { ViewListedFile(folder); };
        runs[i]->Caption = Utf8ToCp1250(runCaptions[i]);
        runs[i]->SetBounds(x, 288, 156, 25);
    }
    bPrijmRun.Visible = false;  // its run was never made
    bPrij.OnClick = [this](tControl&) { bPrijClick(); };
    bKons.OnClick = [this](tControl&) { bKonsClick(); };
    bVydej.OnClick = [this](tControl&) { bVydejClick(); };
    bFakt.OnClick = [this](tControl&) { bFaktClick(); };
    bPrijRun.OnClick = [this](tControl&) { bPrijRunClick(); };
    bVydejRun.OnClick = [this](tControl&) { bVydejRunClick(); };
    bFaktRun.OnClick = [this](tControl&) { bFaktRunClick(); };
}

TfKonsig& fKonsig() {
    static TfKonsig form;
    return form;
}

void ShowConsignmentStore() { fKonsig().ShowModal(); }

void TfKonsig::FormActivate() {
    if (Activated) return;
    Activated = true;
    for (tKonsigFolder* folder : {&Prijate, &Konsig, &Vydej, &Fakturaci}) {
        folder->Folder = RemoveSpaces(GetReg(kParFile, folder->Key));
        if (!DataMadePathAccepted(folder->Folder)) folder->Folder.clear();  // told; the folder is to be picked again
        if (!folder->Folder.empty()) folder->Button->Caption = folder->Folder;
    }
    ListAll();
}

void TfKonsig::PickExchangeFolder(tKonsigFolder& folder) {
    if (!PickFolder(Utf8ToCp1250(folder.PickerTitle), folder.Folder)) return;
    folder.Folder = RemoveSpaces(fDirDialog().FolderPath);
    if (!folder.Folder.empty() && folder.Folder.back() != '\\') folder.Folder += '\\';
    SetReg(kParFile, folder.Key, folder.Folder);
    folder.Button->Caption = folder.Folder;
    ListFolder(folder);
}

// An unset folder lists nothing, so its runs do nothing.
void TfKonsig::ListFolder(tKonsigFolder& folder) {
    folder.Names.clear();
    if (!folder.Folder.empty()) {
        std::vector<unsigned char> slots(static_cast<std::size_t>(kListSlot) * kMaxListed);
        int count = ListFiles(folder.Folder + "*.*", slots.data(), kListSlot, kMaxListed);
        for (int i = 0; i < count; ++i) {
            const unsigned char* slot = slots.data() + static_cast<std::size_t>(i) * kListSlot;
            folder.Names.emplace_back(reinterpret_cast<const char*>(slot + 1), slot[0]);
        }
    }
    folder.List->Items = folder.Names;
    folder.List->ItemIndex = folder.Names.empty() ? -1 : 0;
    folder.List->TopIndex = 0;
}

void TfKonsig::ListAll() {
    for (tKonsigFolder* folder : {&Prijate, &Konsig, &Vydej, &Fakturaci}) ListFolder(*folder);
}

void TfKonsig::ViewListedFile(tKonsigFolder& folder) {
    if (folder.List->ItemIndex < 0 || folder.List->ItemIndex >= static_cast<int>(folder.Names.size())) return;
    std::string path = folder.Folder + folder.Names[static_cast<std::size_t>(folder.List->ItemIndex)];
    std::string bytes;
    if (!PlainFileName(folder.Names[static_cast<std::size_t>(folder.List->ItemIndex)]) ||
        ReadOutsideFile(path, bytes) != 0)
        return ShowWarning(NotPlainFile(path));
    if (bytes.size() <= 2) return;
    tFrontEnd* front = Application().FrontEnd();
    if (front && front->WantsFrames() && StartTextEditor(MapHostPath(path))) return;
    ShowText(path, bytes);
}

bool StartTextEditor(const std::string& hostPath) {
    const char* command = std::getenv("VISUAL");
    if (!command || !*command) command = std::getenv("EDITOR");
    std::vector<std::string> argv = SplitOnBlanks(command ? command : "");
    if (argv.empty()) return false;
    argv.push_back(hostPath);
    tFrontEnd* front = Application().FrontEnd();
    if (front) front->HandOverTerminal();
    tProgramRun run = RunProgramWaiting(argv, true, [] { Application().FireDueTimers(); });
    if (front) front->TakeTerminalBack();
    return run.StartError == 0;
}

bool TfKonsig::CreateConsignmentReceipts(const std::string& fileName) {
    std::string path = Prijate.Folder + fileName;
    return RunConsignmentFile(kReceipts, fileName, [&] {
        std::string bytes, store, invoicing;
        if (!ReadInput(path, bytes)) return tKonsigWork{{}, {}, true};
        tKonsigWork work = SplitReceived(bytes, store, invoicing);
        if (!store.empty()) work.Outside.Files.push_back({Konsig.Folder + fileName, store, true});
        if (!invoicing.empty()) work.Outside.Files.push_back({kSorfa, invoicing, true});
        work.Outside.Copies.push_back({ReceivedCopies + fileName, bytes});
        work.Outside.Removed.push_back(path);
        return work;
    });
}

bool TfKonsig::CreateConsignmentIssues(const std::string& fileName, const std::string& consumedList) {
    std::string path = Konsig.Folder + fileName;
    return RunConsignmentFile(kIssues, fileName, [&] {
        std::string bytes, store, invoicing;
        if (!ReadInput(path, bytes)) return tKonsigWork{{}, {}, true};
        tKonsigWork work;
        // Each output gets the section line once, before the first line of its section.
        std::string section;
        bool inStore = false, inInvoicing = false;
        int n = 0;
        for (const std::string& line : TextLines(bytes)) {
            ++n;
            if (IsSection(line)) {
                section = line;
                inStore = inInvoicing = false;
                continue;
            }
            bool issued = IsDeliveryNoteIssued(Columns(line, 1, 7));
            std::string& out = issued ? invoicing : store;
            bool& started = issued ? inInvoicing : inStore;
            if (!section.empty() && !started) out += section + "\r\n";
            started = true;
            out += line + "\r\n";
            if (issued) work.Lines.push_back({line, n});
        }
        if (!invoicing.empty()) work.Outside.Files.push_back({Fakturaci.Folder + fileName, invoicing, true});
        work.Outside.Files.push_back({path, store, false});
        work.Outside.Copies.push_back({StoreCopies + fileName, bytes});
        if (!consumedList.empty()) work.Outside.Removed.push_back(consumedList);
        return work;
    });
}

bool TfKonsig::IsDeliveryNoteIssued(const std::string& number) const {
    std::string note = RemoveSpaces(number);
    return !note.empty() && IssuedNotes.count(note) != 0;
}

// Fields 2 and 7 of the list's lines after its four headings. A line needs field 2 at least: a
// list saved with another separator is one field a line and would issue nothing unsaid. Field 7
// may be missing; empty lines are skipped.
void TfKonsig::ReadIssueList(const std::string& copy) {
    IssuedNotes.clear();
    tFormSoub csv;
    OpenCsv(csv, copy);
    for (int n = 1; !csv.Eof; ++n) {
        ReadCsvLine(csv);
        if (!csv.LineFault.empty()) throw tRefused{LineRefusal(copy, n, csv.LineFault)};
        if (n <= 4 || BlankCsvLine(csv)) continue;
        if (csv.FieldIndex < 2) throw tRefused{LineRefusal(copy, n, MissingFieldsText())};
        for (int field : {2, 7})
            if (field <= csv.FieldIndex) IssuedNotes.insert(RemoveSpaces(csv.Fields[static_cast<std::size_t>(field)]));
    }
    CloseCsv(csv);
}

void TfKonsig::bPrijRunClick() {
    std::vector<std::string> files = UsableFiles(Prijate);
    if (files.empty()) return;
    if (Konsig.Folder.empty()) return ShowWarning("Není nastavena složka pro konsignační sklad"_cp);
    ReceivedCopies = DatedFolder(Prijate.Folder);
    for (const std::string& name : files) CreateConsignmentReceipts(name);
    ListAll();
}

void TfKonsig::bVydejRunClick() {
    std::vector<std::string> lists = UsableFiles(Vydej), stores = UsableFiles(Konsig);
    if (lists.empty() || stores.empty()) return;
    if (Fakturaci.Folder.empty()) return ShowWarning("Není nastavena složka pro soubory k fakturaci"_cp);
    std::string list = Vydej.Folder + lists[0];
    try {
        std::string bytes = ReadOutside(list);
        StoreCopies = DatedFolder(Konsig.Folder);
        std::string copy = DatedFolder(Vydej.Folder) + lists[0];
        if (int error = WriteFileAtomically(copy, bytes)) throw tIoError(error, copy);
        ReadIssueList(copy);
    } catch (const tRefused& refused) {
        return ShowWarning(refused.Message);
    } catch (const tIoError& error) {
        return ShowWarning("Uz: " + gUserCode + " cte soubor: " + error.what() + " err " + std::to_string(error.Code));
    }
    // The list goes with the last store file, and only when every store file has been through
    // it: a store file left out still needs it next time.
    bool everyFile = true;
    for (std::size_t i = 0; i < stores.size(); ++i) {
        bool last = i + 1 == stores.size();
        everyFile = CreateConsignmentIssues(stores[i], last && everyFile ? list : std::string()) && everyFile;
    }
    IssuedNotes.clear();
    ListAll();
}

void TfKonsig::bFaktRunClick() {
    std::vector<std::string> files = UsableFiles(Fakturaci);
    if (files.empty()) return;
    std::string dated = DatedFolder(Fakturaci.Folder);
    std::vector<std::string> consumed;
    tRudexList list;
    OpenReport("Rudex", 100);
    for (const std::string& name : files) {
        std::string bytes;
        std::string path = Fakturaci.Folder + name;
        if (ReadOutsideFile(path, bytes) != 0) {
            ShowWarning(NotPlainFile(path));
            continue;
        }
        if (int error = WriteFileAtomically(dated + name, bytes)) {
            ShowWarning("Uz: " + gUserCode + " pise soubor: " + dated + name + " err " + std::to_string(error));
            continue;
        }
        list.Add(bytes);
        consumed.push_back(path);
    }
    list.Total();
    CloseReport();
    // Consumed only once the report holds them on the disk: a power cut after the removal must
    // find them there. A report that cannot be made durable keeps them for the next run.
    if (!consumed.empty()) {
        if (int error = SyncReport("Rudex")) {
            ShowWarning("Uz: " + gUserCode + " pise soubor: Rudex.TXT err " + std::to_string(error));
        } else {
            for (const std::string& path : consumed) RemoveOutside(path);
            SyncHostFolder(MapHostPath(Fakturaci.Folder));
        }
    }
    ShowReport("Rudex");
    ListAll();
}
