/*
 * Runs a window with two sides, A and B, whose price lists can be edited and copied across: all
 * lists, one list or marked rows. A side is a stored date turned into a folder name; the empty
 * name stands for the general lists. FormActivate loads the sides and the list to transfer from
 * the settings into globals, and the choosing buttons change setting and global together. The
 * copying routines work from these globals and from the date captions, so FormActivate must have
 * run before them.
 */
#include "stock/dated_price_lists.h"

#include "codebooks/calendar.h"
#include "framework/flash_window.h"
#include "framework/question_window.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/params.h"
#include "runtime/text_format.h"
#include "stock/item_register.h"
#include "stock/item_selection.h"
#include "stock/price_list.h"
#include "stock/price_list_directory.h"
#include "stock/price_list_editor.h"

// Folder names of the two sides, not the dates as stored in the settings; empty means the general
// lists.
std::string gPriceListDirA, gPriceListDirB;
// Kept in the order of a folder name, since CopyAll stores the source's folder name here;
// SetCaptions swaps it back before formatting.
std::string gGeneralPriceListDate;
std::string gTransferredPriceList;

namespace {
constexpr const char* kSettings = "sk.par";  // of the current folder
const std::string kGeneral = "Obecný"_cp;

// The folder name of a stored date; a value that is no date stands for the general lists.
std::string DirOfDate(const std::string& date) {
    std::string parsed = ParseDate(date);
    return TrimRightBlanks(parsed).empty() ? std::string() : SwapDate6(parsed);
}

std::string FolderOf(const std::string& dir) { return dir.empty() ? DataPath("") : DataPath("CENDEN\\" + dir + "\\"); }

std::string Shown(const std::string& date) { return date.empty() ? kGeneral : date; }

// Copies the lists named into the target folder, each under the exclusive lock on its target;
// the names not copied with their reasons, '' when all were.
std::string CopyLists(const std::string& from, const std::string& to, const std::vector<std::string>& names, tLabel& label) {
    // One list's failure does not stop the others: its reason is added here and the loop goes on.
    // Each reason starts with a line break, so ReportCopy can put its heading straight in front.
    std::string failures;
    int done = 0;
    for (const std::string& name : names) {
        label.Caption = name;
        label.Visible = true;
        // Counts lists begun, not lists copied, so the progress reaches its end even when some
        // fail.
        SetWaitProgress(static_cast<int>(names.size()), ++done);
        std::string target = to + name;
        tExclusiveListLock lock(target);
        std::string reason;
        // The order of the tests matters: the target must be locked before anything is written,
        // and the source must exist before the copy is tried. CopyFile returns 0 on success, which
        // leaves the reason empty.
        if (!lock.Held) reason = "se souborem se pracuje "_cp + LockHolder(target);
        else if (FileLength(from + name) < 0) reason = "chybí"_cp;
        else if (int error = CopyFile(from + name, target)) reason = "chyba " + std::to_string(error);
        if (!reason.empty()) failures += "\n" + name + ": " + reason;
    }
    label.Visible = false;
    return failures;
}

void ReportCopy(const std::string& failures) {
    if (failures.empty()) Messages().ShowMessage("Hotovo");
    else Messages().ShowWarning("Nepřeneseno:"_cp + failures);
}
}  // namespace

TfCnDen::TfCnDen() : tForm("fCnDen") {
    Caption = "Aktualizace ceníků"_cp;
    SetBounds(100, 100, 640, 300);
    // The form sees a key before the focused control does, so Esc closes the window whichever
    // button has the focus.
    KeyPreview = true;
    OnKeyDown = KeyAction(vkEscape, [this] { Close(); });
    OnActivate = [this](tForm&) { FormActivate(); };
    Label1.Caption = Label2.Caption = "Datum ceníku:"_cp;
    Label1.SetBounds(16, 16, 104, 18);
    Label2.SetBounds(336, 16, 104, 18);
    bDatum.SetBounds(128, 12, 160, 25);
    bDatumB.SetBounds(448, 12, 160, 25);
    bAkt.SetBounds(16, 52, 272, 25);
    bAktB.SetBounds(336, 52, 272, 25);
    bkopie.Caption = "Přenos všech --->"_cp;
    bkopie.SetBounds(232, 100, 176, 25);
    bKopieB.Caption = "<--- Přenos všech"_cp;
    bKopieB.SetBounds(232, 130, 176, 25);
    bKopieB.Visible = false;
    bJedenCenik.SetBounds(16, 160, 200, 25);
    bPrenosJeden.Caption = "Přenos jednoho  -->"_cp;
    bPrenosJeden.SetBounds(232, 160, 176, 25);
    bPrenosJedenB.Caption = "<--  Přenos jednoho"_cp;
    bPrenosJedenB.SetBounds(232, 190, 176, 25);
    bPrenosJedenB.Visible = false;
    bPrenosVybr.Caption = "Přenos vybraných položek ->"_cp;
    bPrenosVybr.SetBounds(424, 160, 200, 25);
    bPrenosVybr.Visible = false;
    bObecny.Caption = "Obecné ceníky"_cp;
    bObecny.SetBounds(16, 230, 200, 25);
    lDenCen.SetBounds(232, 234, 300, 18);
    lDenCen.Visible = false;
    LabSrt.SetBounds(232, 264, 300, 18);
    LabSrt.Visible = false;
    bDatum.OnClick = [this](tControl&) { ChooseDate(false); };
    bDatumB.OnClick = [this](tControl&) { ChooseDate(true); };
    // The folder name is read at the click, so a date chosen in the meantime counts.
    bAkt.OnClick = [](tControl&) { fCnDen().EditSide(gPriceListDirA); };
    bAktB.OnClick = [](tControl&) { fCnDen().EditSide(gPriceListDirB); };
    bObecny.OnClick = [](tControl&) { fCnDen().EditSide(""); };
    bkopie.OnClick = [this](tControl&) { CopyAll(true); };
    bKopieB.OnClick = [this](tControl&) { CopyAll(false); };
    bJedenCenik.OnClick = [this](tControl&) { ChooseTransferredList(); };
    bPrenosJeden.OnClick = [this](tControl&) { CopyOne(true); };
    bPrenosJedenB.OnClick = [this](tControl&) { CopyOne(false); };
    bPrenosVybr.OnClick = [this](tControl&) { CopyChosenRows(); };
}

TfCnDen& fCnDen() { return TheForm<TfCnDen>(); }

void ShowDatedPriceLists() { fCnDen().ShowModal(); }

void TfCnDen::SetCaptions() {
    bAkt.Caption = "Aktualizace: "_cp + bDatum.Caption;
    bAktB.Caption = "Aktualizace: "_cp + bDatumB.Caption;
    bJedenCenik.Caption = "Přenášený ceník: "_cp + gTransferredPriceList;
    // Only a value of exactly six characters is formatted; with any other the caption shows no
    // date.
    std::string general = gGeneralPriceListDate.size() == 6 ? FormatDate6(SwapDate6(gGeneralPriceListDate)) : std::string();
    lDenCen.Caption = "Obecný ceník je ze dne: "_cp + general;
}

void TfCnDen::FormActivate() {
    std::string a = GetReg(kSettings, "DatCeniku"), b = GetReg(kSettings, "DatCenikuB");
    bDatum.Caption = Shown(a);
    bDatumB.Caption = Shown(b);
    gPriceListDirA = DirOfDate(a);
    gPriceListDirB = DirOfDate(b);
    // Comes from sk.par of the data folder, where the general lists lie, while the two sides and
    // the single list come from sk.par of the current folder.
    gGeneralPriceListDate = GetReg(DataPath(kSettings), "DatCenikuObec");
    tCodeRules rules;
    rules.SingleChar = true;
    // A stored code that does not pass the check counts as no list chosen, and then CopyOne and
    // CopyChosenRows return at once.
    if (NormalisePriceListCode(GetReg(kSettings, "JedenCen"), rules, gTransferredPriceList) != tCodeResult::Ok)
        gTransferredPriceList.clear();
    SetCaptions();
}

void TfCnDen::ChooseDate(bool sideB) {
    const char* key = sideB ? "DatCenikuB" : "DatCeniku";
    std::string stored = GetReg(kSettings, key);
    // The dialog starts from the stored date, or from the work date when the side stands on the
    // general lists. Its result is stored as it comes: an empty one switches the side to the
    // general lists.
    std::string date = DejDatum(stored.empty() ? WorkDate() : stored);
    SetReg(kSettings, key, date);
    (sideB ? bDatumB : bDatum).Caption = Shown(date);
    (sideB ? gPriceListDirB : gPriceListDirA) = DirOfDate(date);
    SetCaptions();
}

// Alternates between the directory and the editor until the directory is left with nothing
// selected. For sides A and B, dir refers to the global itself and not to a copy, so nothing
// called from this loop may assign that global.
void TfCnDen::EditSide(const std::string& dir) {
    for (;;) {
        TfSKCNCr& directory = fSKCNCr();
        directory.OpenPriceListDirectory(dir);
        directory.LastKey = 0;
        directory.ShowModal();
        directory.CloseList();
        if (gSelectedPriceListCount == 0) return;
        std::string number = gSelectedPriceLists.front();
        ItemSelection().PrepareItemSelection("sk03.dta", "$0101", false);
        TfSKCN& editor = fSKCN();
        editor.UpdateMode = true;
        editor.OpenPriceList(number, dir);
        // On only while the editor is open; it is switched off again before the directory returns.
        fSK1().AddingOn = true;
        editor.ShowModal();
        editor.CloseList();
        // A list left empty is not kept.
        std::string path = PriceListPath(number, dir);
        // Measured only after CloseList, when the editor has finished with the list.
        if (FileLength(path) <= 0) DeleteFiles(path);
        fSK1().AddingOn = false;
    }
}

void TfCnDen::CopyAll(bool toB) {
    // Equal captions mean both sides show the same date, and the lists would be copied onto
    // themselves.
    if (bDatum.Caption == bDatumB.Caption) return;
    const tButton& source = toB ? bDatum : bDatumB;
    const tButton& target = toB ? bDatumB : bDatum;
    if (!AskYesNo(10, 10, "Opravdu přenést ceník "_cp + source.Caption + " do " + target.Caption)) return;
    // These are copies of the folder names, so the rest of the method works the same in both
    // directions.
    std::string fromDir = toB ? gPriceListDirA : gPriceListDirB, toDir = toB ? gPriceListDirB : gPriceListDirA;
    std::string from = FolderOf(fromDir), to = FolderOf(toDir);
    MakeDirPath(from);
    MakeDirPath(to);
    std::vector<std::string> names;
    // The names are collected in full before the first copy, so CopyLists knows their number for
    // the progress display.
    for (const tFolderEntry& entry : FolderEntries(from))
        if (MaskMatches("skcn*.dta", entry.Name) && names.size() < 1000) names.push_back(entry.Name);
    std::string failures;
    {
        // The inner block ends the wait window's life before ReportCopy shows its message.
        tWaitWindowShown wait("Přenos ceníků"_cp);
        failures = CopyLists(from, to, names, LabSrt);
    }
    // The general lists take on the source's date only when every collected list was copied. After
    // a partial copy they would be a mixture, so the old date stays. With source folder 240131,
    // that name becomes the new value in the global and in the setting.
    if (toDir.empty() && failures.empty()) {
        gGeneralPriceListDate = fromDir;
        SetReg(DataPath(kSettings), "DatCenikuObec", fromDir);
        SetCaptions();
    }
    ReportCopy(failures);
}

void TfCnDen::ChooseTransferredList() {
    TfSKCNCr& directory = fSKCNCr();
    directory.OpenPriceListDirectory(gPriceListDirA);
    directory.LastKey = 0;
    directory.ShowModal();
    // 13 is the Enter key. Leaving the directory any other way counts as no choice, and the empty
    // code is stored too, so an earlier choice is dropped. This is why LastKey is reset before the
    // directory is shown.
    bool picked = directory.LastKey == 13;
    directory.CloseList();
    gTransferredPriceList = picked && gSelectedPriceListCount > 0 ? gSelectedPriceLists.front() : std::string();
    SetReg(kSettings, "JedenCen", gTransferredPriceList);
    SetCaptions();
}

void TfCnDen::CopyOne(bool toB) {
    if (bDatum.Caption == bDatumB.Caption || gTransferredPriceList.empty()) return;
    const tButton& source = toB ? bDatum : bDatumB;
    const tButton& target = toB ? bDatumB : bDatum;
    if (!AskYesNo(10, 10, "Opravdu přenést ceník "_cp + gTransferredPriceList + " " + source.Caption + " do " + target.Caption))
        return;
    std::string from = FolderOf(toB ? gPriceListDirA : gPriceListDirB), to = FolderOf(toB ? gPriceListDirB : gPriceListDirA);
    MakeDirPath(from);
    MakeDirPath(to);
    tWaitWindowShown wait("Přenos ceníku"_cp);
    // A single list takes the same path as a full transfer and gets the same lock and report: code
    // A becomes the file SKCNA.dta. The date of the general lists stays as it is, because only one
    // of them changes.
    ReportCopy(CopyLists(from, to, {"SKCN" + gTransferredPriceList + ".dta"}, LabSrt));
}

// Works from side A to side B only. The rows are marked in the source window, and closing it
// starts the transfer without a further question.
void TfCnDen::CopyChosenRows() {
    if (bDatum.Caption == bDatumB.Caption || gTransferredPriceList.empty()) return;
    MakeDirPath(FolderOf(gPriceListDirA));
    MakeDirPath(FolderOf(gPriceListDirB));
    TfSKCNPrim& source = fSKCNPrim();
    source.OpenPriceList(gTransferredPriceList, gPriceListDirA);
    source.ShowModal();
    if (source.MarkedCount > 0) {
        // A second instance of the form, because source and target must be open at the same time.
        // It is opened only when at least one row was marked.
        TfSKCNPrim& target = fSKCNPrim_2();
        target.OpenPriceList(gTransferredPriceList, gPriceListDirB);
        for (int n = 1; n <= source.RecordCount; ++n) {
            source.ReadRecord(n);
            // Marks are looked up by physical record, not by the position n, so the record has to
            // be read first.
            if (!source.IsMarked(source.LastPhysicalRecord)) continue;
            // AppendRecord takes the target's current row, so the whole source row is put there
            // before each call.
            target.Row = source.Row;
            target.AppendRecord();
        }
        target.CloseList();
    }
    source.CloseList();
}
