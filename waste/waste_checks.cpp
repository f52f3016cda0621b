/*
 * Checks the waste documents and stock items of the open period or of a range of closings and
 * prints what does not fit into the report SKODPK. Run asks for the warehouses, makes sure that
 * the files to be read consist of whole records, and only then opens the report. Documents are
 * checked closing by closing for handling method, partner and delivery note; after them come the
 * items of the last closing, for their waste codes. Both parts share the page counters and the
 * heading, which changes its columns when the items begin.
 */
#include "waste/waste_checks.h"

#include "codebooks/partners.h"
#include "documents/document_records.h"
#include "documents/order_export.h"
#include "framework/flash_window.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/number_parse.h"
#include "runtime/outside_names.h"
#include "runtime/record_file.h"
#include "runtime/search_sort.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stock/stock_item.h"
#include "waste/waste_code_lists.h"
#include "waste/waste_text.h"
#include "waste/waste_warehouses.h"

#include <optional>
#include <set>
#include <vector>

namespace {

// One object serves one run: the page counters start from zero and ItemSection is never set back,
// so the documents have to be checked before the items.
class tWasteCheck {
public:
    // Two closing numbers of three characters each: "005008" means closings 5 to 8, "005" followed
    // by blanks closing 5 alone, and a blank first half the open period.
    explicit tWasteCheck(const std::string& closings) : Closings(Fit(closings, 6)) {}
    void Run();

private:
    void PrintWasteCheckHeading();
    void PrintWasteCheckLine(const std::string& line);
    bool OpenPeriod() const { return IsBlank(Closings.substr(0, 3)); }
    // The closings whose documents are checked, upwards.
    std::vector<std::string> CheckedClosings() const;
    // The closing whose items are checked: the open period's or the last of the range.
    std::string ItemClosing() const;
    // When Closings is blank the argument plays no part and the current file is read; otherwise
    // closing 008 gives skn1h.008.
    std::string HeaderFileOf(const std::string& closing) const {
        return IsBlank(Closings) ? "sk01h.dta" : "skn1h." + closing;
    }
    std::string ItemFile() const { return OpenPeriod() ? "sk03.dta" : "skn3." + ItemClosing(); }
    bool FilesWhole(const std::vector<std::string>& closings) const;
    // The delivery-note file a document names, when the check reads one for it; "" when none.
    static std::string DeliveryNoteFile(const tDocHeader& header);
    bool DeliveryNoteFilesWhole(const std::string& headerFile) const;
    void CheckDocuments(const std::string& closing);
    void CheckJob(const tDocHeader& header, const std::string& closing);
    void CheckDeliveryNote(const tDocHeader& header, const std::string& closing);
    void CheckItems(const std::string& itemFile, const std::string& closing);
    std::string DocumentLine(const tDocHeader& header, const std::string& closing) const;
    // The partner number of the delivery note; none when the note is not in its file.
    std::optional<int> DeliveryNotePartner(const std::string& file, const std::string& number);

    std::string Closings;
    tWasteWarehouses Warehouses;
    tWasteCodeLists Lists;
    int Partners = 0;        // records of org.dta
    // Selects the title and the column headings of the item part.
    bool ItemSection = false;
    int Pages = 0, LineCount = 0;
};

void tWasteCheck::PrintWasteCheckHeading() {
    ++Pages;
    PrintLine("\f");
    PrintLine("");
    PrintLine(gFirmName + "       KONTROLA " + (ItemSection ? "skladů"_cp : "  P-V ") + " pro NAKLÁDÁNÍ S ODPADY  "_cp +
              "            D:" + WorkDate() + "  L:" + IntToStrW(Pages, 3));
    // The open period has no number of its own in Closings, so the current one is shown.
    std::string first = IsBlank(Closings.substr(0, 3)) ? gCurrentClosingNo : Closings.substr(0, 3);
    std::string closing = "Číslo uzávěrky: "_cp + first;
    if (!IsBlank(Closings.substr(3, 3))) closing += " až "_cp + Closings.substr(3, 3);
    PrintLine(std::string(60, ' ') + closing);
    PrintLine(ItemSection ? "ČUZ Sklad Položka   Název                Kód odpadu Chyba"_cp
                          : "ČUZ Čí.P-V DP  Datum  Sklad Střed Zakázka    Text                 Čí.dokladu Ind Chyba"_cp);
    PrintLine(std::string(132, '='));
    // The six lines printed above count towards the page.
    LineCount = 6;
}

void tWasteCheck::PrintWasteCheckLine(const std::string& line) {
    // The heading waits for the first finding, so a run that finds nothing prints no heading at
    // all.
    if (Pages == 0 || LineCount > gPageLines) PrintWasteCheckHeading();
    PrintLine(line);
    ++LineCount;
}

std::string tWasteCheck::DocumentLine(const tDocHeader& h, const std::string& closing) const {
    // The widths follow the column heading of the document part: ten fields with a blank after
    // each take 81 characters, and the message starts under "Chyba". Change both together.
    return Fit(closing, 3) + " " + Fit(h.DocNo.Get(), 6) + " " + Fit(h.MovementKind.Get(), 3) + " " +
           Fit(h.DocDate.Get(), 6) + " " + Fit(h.Warehouse.Get(), 5) + " " + Fit(h.CostCentre.Get(), 5) + " " +
           Fit(h.Job.Get(), 10) + " " + Fit(h.Text.Get(), 20) + " " + Fit(h.OutsideDocNo.Get(), 10) + " " +
           Fit(h.Indicator.Get(), 3) + " ";
}

void tWasteCheck::CheckJob(const tDocHeader& header, const std::string& closing) {
    std::string job = Fit(header.Job.Get(), 10);
    if (IsBlank(job)) {
        // A blank job can give neither method nor partner, so both are reported at once without
        // any look-up.
        PrintWasteCheckLine(DocumentLine(header, closing) + "Způsob nakl. Firma"_cp);
        return;
    }
    std::string kind = Fit(header.MovementKind.Get(), 3);
    // The method is looked up by five characters, the first four of the job and the first of the
    // movement kind: job "AB12 00042" with kind "1" asks for "AB121".
    bool noMethod = !Lists.HasHandlingMethod(job.substr(0, 4) + kind[0]);
    std::string partner = job.substr(5, 5);
    int number = StrToInt0(partner);
    // All five places have to be filled: "   42" is refused for its blanks even when the register
    // has 42 records or more, while "00042" passes.
    bool noPartner = number < 1 || number > Partners || partner.find(' ') != std::string::npos;
    // The first message is padded to 12 characters, so "Firma" stands in the same column whether
    // or not the method is wrong too.
    if (noMethod || noPartner)
        PrintWasteCheckLine(DocumentLine(header, closing) + Fit(noMethod ? "Způsob nakl."_cp : "", 12) + " " +
                            Fit(noPartner ? "Firma" : "", 5));
}

std::optional<int> tWasteCheck::DeliveryNotePartner(const std::string& file, const std::string& number) {
    tRecFile notes;
    OpenRecFile(notes, file, "i", sizeof(tOrderExportHeader));
    if (!notes.IsOpen()) return std::nullopt;
    tOrderExportHeader note{};
    // Each probe reads a record into note, and the partner number below is taken from there. This
    // relies on the search making its last read at the record it returns, and on the file being in
    // number order.
    int found = FindKey(number, 1, notes.RecCount, 0, [&](int n) {
        SeekRec(notes, n);
        ReadRec(notes, &note);
        return note.Number.Get();
    });
    CloseRecFile(notes);
    if (found < 1) return std::nullopt;
    return static_cast<int>(note.PartnerNo);
}

std::string tWasteCheck::DeliveryNoteFile(const tDocHeader& header) {
    std::string outside = Fit(header.OutsideDocNo.Get(), 10);
    std::string file = "dl" + outside.substr(7, 3) + "h.dta";
    // The conditions are tested in order, so the file length is asked only for a plain name taken
    // from a filled outside number marked D.
    bool named = !IsBlank(outside) && Fit(header.Indicator.Get(), 3)[1] == 'D' && PlainFileName(file);
    return named && FileLength(DataPath(file)) >= 2 ? file : "";
}

void tWasteCheck::CheckDeliveryNote(const tDocHeader& header, const std::string& closing) {
    std::string outside = Fit(header.OutsideDocNo.Get(), 10);
    if (IsBlank(outside)) return;
    std::string file = DeliveryNoteFile(header);
    std::optional<int> notePartner;
    if (!file.empty()) notePartner = DeliveryNotePartner(file, outside.substr(0, 7));
    // A document without the D mark, a file that cannot be used and a number not found in it all
    // end in the same message; only a blank outside number is passed over.
    if (!notePartner) {
        PrintWasteCheckLine(DocumentLine(header, closing) + "pro P-V neexistuje DL");
        return;
    }
    // The numbers are compared as integers, so leading zeros in the job make no difference.
    int documentPartner = StrToInt0(Fit(header.Job.Get(), 10).substr(5, 5));
    if (*notePartner != documentPartner)
        PrintWasteCheckLine(DocumentLine(header, closing) + "nesouhlas čísla org.P-V x DL :"_cp +
                            FormatPic("#####", documentPartner) + " x " + FormatPic("#####", *notePartner));
}

std::vector<std::string> tWasteCheck::CheckedClosings() const {
    if (OpenPeriod()) return {gCurrentClosingNo};
    std::vector<std::string> closings;
    int to = StrToInt0(ItemClosing());
    // "005008" gives four closings, 5, 6, 7 and 8. A start above the end gives none, and then no
    // documents are checked.
    for (int closing = StrToInt0(Closings.substr(0, 3)); closing <= to; ++closing)
        closings.push_back(FormatPic("@@@", closing));
    return closings;
}

std::string tWasteCheck::ItemClosing() const {
    if (OpenPeriod()) return gCurrentClosingNo;
    std::string last = Closings.substr(3, 3);
    // Without a second number the range ends where it begins.
    return FormatPic("@@@", StrToInt0(IsBlank(last) ? Closings.substr(0, 3) : last));
}

// The files the check reads, named before the report when one is no whole records.
bool tWasteCheck::FilesWhole(const std::vector<std::string>& closings) const {
    for (const std::string& closing : closings)
        if (!WholeRecordFile(DataPath(HeaderFileOf(closing)), sizeof(tDocHeader)) ||
            !DeliveryNoteFilesWhole(HeaderFileOf(closing)))
            return false;
    return WholeRecordFile(DataPath(ItemFile()), sizeof(tStockItem));
}

// The delivery notes are the sales program's files: each one the documents name is looked at
// once.
bool tWasteCheck::DeliveryNoteFilesWhole(const std::string& headerFile) const {
    std::set<std::string> seen;
    for (const tDocHeader& header : ReadDocHeaders(headerFile)) {
        // Documents of warehouses not chosen are left out here as in the check itself, so a
        // damaged delivery-note file that only they name does not stop the run. The warehouses
        // must have been asked for by now.
        if (!Warehouses.Passes(header.Warehouse.Get())) continue;
        std::string file = DeliveryNoteFile(header);
        if (file.empty() || !seen.insert(file).second) continue;
        if (!WholeRecordFile(DataPath(file), sizeof(tOrderExportHeader))) return false;
    }
    return true;
}

void tWasteCheck::CheckDocuments(const std::string& closing) {
    tRecFile headers;
    OpenRecFile(headers, HeaderFileOf(closing), "i", sizeof(tDocHeader));
    if (!headers.IsOpen()) return;
    MainFormControls().ShowProgress("Vstup  počet položek: "_cp + IntToStrW(headers.RecCount, 7), headers.RecCount);
    tDocHeader header;
    for (int n = 1; !RecEof(headers); ++n) {
        ScanRec(headers, &header);
        // Progress moves before the warehouse filter, since its total counts every record of the
        // file.
        MainFormControls().SetProgress(n);
        if (!Warehouses.Passes(header.Warehouse.Get())) continue;
        char kind = Fit(header.MovementKind.Get(), 1)[0];
        // Only movement kinds starting with 1 or 2 have their job checked; the delivery note is
        // checked whatever the kind.
        if (kind == '1' || kind == '2') CheckJob(header, closing);
        CheckDeliveryNote(header, closing);
    }
    CloseRecFile(headers);
}

void tWasteCheck::CheckItems(const std::string& itemFile, const std::string& closing) {
    ItemSection = true;
    // Puts the count past the page limit, so the first item finding starts a new page with the
    // item columns instead of continuing under the document heading.
    LineCount = gPageLines + 1;
    tRecFile items;
    OpenRecFile(items, itemFile, "i", sizeof(tStockItem));
    if (!items.IsOpen()) return;
    tStockItem item;
    while (!RecEof(items)) {
        ScanRec(items, &item);
        std::string code = Fit(item.Nomenclature.Get(), 9);
        // An item without a code is not an error; only a filled code missing from the list is
        // reported.
        if (!Warehouses.Passes(item.Warehouse.Get()) || IsBlank(code) || Lists.HasWasteCode(code)) continue;
        PrintWasteCheckLine(Fit(closing, 3) + " " + Fit(item.Warehouse.Get(), 5) + " " + Fit(item.ItemNo.Get(), 9) + " " +
                            Fit(item.Name1.Get(), 20) + " " + code + "  Chybný kód odpadu"_cp);
    }
    CloseRecFile(items);
}

void tWasteCheck::Run() {
    if (!Warehouses.Ask("Zadejte ravoro pro které udělat kontroly"_cp)) return;
    tRecFile partners;
    try {
        OpenRecFileToRead(partners, "org.dta", sizeof(tPartner));
    } catch (const tIoError& error) {
        return ShowWarning(IoErrorText(error));
    }
    std::vector<std::string> closings = CheckedClosings();
    // Any failure here leaves before the report is opened. The code lists come last, so they are
    // opened only once the files have passed.
    if (!HasWholeRecords(partners) || !FilesWhole(closings) || !Lists.Open(true)) return;
    // The record count is the upper limit for partner numbers in CheckJob, so it has to be set
    // before the first document.
    Partners = partners.RecCount;
    {
        // The inner block ends the life of the wait window before the finished report is shown.
        tWaitWindowShown wait(" Vytvářím sestavu SKODPK"_cp);
        OpenReport("SKODPK", 132);
        for (const std::string& closing : closings) CheckDocuments(closing);
        CheckItems(ItemFile(), ItemClosing());
        MainFormControls().HideProgress();
        CloseReport();
    }
    Lists.Close();
    CloseRecFile(partners);
    ShowReport("SKODPK");
}

}  // namespace

void CheckWasteData(const std::string& closings) { tWasteCheck(closings).Run(); }
