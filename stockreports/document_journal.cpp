/*
 * Prints chosen documents of one period, in full, into the report SK19. PrintDocumentJournal
 * settles the period's file names and stops when there are no headers; WriteJournal then shows the
 * register, turns the block and the marks into a tJournalChoice, and asks for criteria and paging.
 * tJournal walks the header records in file order, tests each one and hands the chosen ones to the
 * document print, whose lines come back through Line, where pages are counted. The register form
 * has to stay alive until printing ends, because its marks are looked up during the walk.
 */
#include "stockreports/document_journal.h"

#include "documents/document_print.h"
#include "documents/document_records.h"
#include "documents/stock_copy.h"
#include "framework/dialog_results.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stockreports/criteria_rows.h"
#include "stockreports/register_choice.h"

namespace {

constexpr int kDocumentJournalWidth = 112;

// The items of the period's item file, the appended tail included.
class tIndexedItems : public tItemLookup {
public:
    bool Open(const std::string& file) { return Items.Open(file, "i"); }
    // Find answers 0 when the item is not in the file; item is then left as the caller passed it.
    bool FindItem(const std::string& warehouse, const std::string& itemNo, tStockItem& item) override {
        int32_t recNo = Items.Find(warehouse, itemNo);
        if (recNo == 0) return false;
        item = Items.Read(recNo);
        return true;
    }

private:
    tStockCopy Items;
};

struct tJournalChoice {
    int32_t First = 0, Last = 0;  // header records; Last 0 up to the end
    std::string Warehouse = "00000", Centre = "00000";
    std::string KindAnswer = "***", IndicationAnswer = "***";  // as typed
    std::string Kind = "***", Indication = "***";
    bool Paging = false;

    // The kind or the indication typed as anything but "***" (an empty answer too) decides in
    // place of the marks.
    bool PatternDecides() const { return KindAnswer != "***" || IndicationAnswer != "***"; }
};

void AskCriteria(tJournalChoice& c) {
    PromptFields(25, 12, NoDialogCallback, "Zadejte kriteria pro výběr dokladů"_cp,
                 {" Sklad                XXXXX nebo 00000 -> všechny ravoro   "_cp, c.Warehouse,
                  " Středisko            XXXXX nebo 00000 -> všechna střediska"_cp, c.Centre,
                  " Druh pohybu Příjemky = 1**  Výdejky = 2**  Přecenění = 3**"_cp, c.Kind,
                  " Obsah indikace                                            "_cp, c.Indication});
    // The answers come back in gAnswers in the order of the fields above, so a new field in the
    // dialog shifts these indexes.
    c.Warehouse = ZeroFilledCode(gAnswers[0], 5);
    c.Centre = ZeroFilledCode(gAnswers[1], 5);
    // The raw answers are kept beside the patterns made from them: PatternDecides has to know what
    // was typed, and the prepared pattern may no longer show it.
    c.KindAnswer = gAnswers[2];
    c.IndicationAnswer = gAnswers[3];
    c.Kind = PatternOfThree(c.KindAnswer, true);
    c.Indication = PatternOfThree(c.IndicationAnswer, false);
}

class tJournal {
public:
    tJournal(const tJournalChoice& choice, TfPVHS& registerForm) : Choice(choice), Register(registerForm) {}

    void Print(const std::string& headerFile, tItemLookup& items) {
        tDocumentPrintSetup setup = DocumentPrintSetup("");
        setup.IssuedBy = setup.ApprovedBy = Spaces(11);
        setup.Designation = setup.FormFeedFirst = false;
        setup.Journal = true;
        // The document print writes nothing to the report itself here; its lines pass through
        // Line, so page breaks can fall inside a document.
        setup.Emit = [this](const std::string& line) { Line(line); };
        tRecFile headers;
        OpenRecFile(headers, headerFile, "i", sizeof(tDocHeader));
        if (headers.IsOpen()) {
            tDocumentPrint print(items, headerFile, setup);
            // Zero stands for an open end. In a file of 40 records, First 5 with Last 0 gives 5 to
            // 40, and a Last of 60 is cut to 40.
            int32_t first = Choice.First == 0 ? 1 : Choice.First;
            int32_t last = Choice.Last == 0 ? headers.RecCount : std::min(Choice.Last, headers.RecCount);
            tDocHeader header;
            // One seek is enough, because the loop reads on record by record; a header must be
            // read even when it is then passed over.
            if (first <= last) SeekRec(headers, first);
            for (int32_t n = first; n <= last; ++n) {
                ScanRec(headers, &header);
                if (!Chosen(n, header)) continue;
                // The first document needs no heading here: Line writes one while Page is still 0.
                if (Printed && Choice.Paging) Heading();
                print.PrintDocument(header, n);
                Printed = true;
            }
            CloseRecFile(headers);
        }
        if (!Printed) Line("    PODLE ZADANÉHO VÝBĚRU NENALEZENY ŽÁDNÉ ZÁZNAMY"_cp);
    }

private:
    const tJournalChoice& Choice;
    TfPVHS& Register;
    int Page = 0, Lines = 0;
    bool Printed = false;

    // Patterns replace the marks, while warehouse and cost centre narrow either choice. With no
    // pattern and no marks, the whole range passes this first test.
    bool Chosen(int32_t n, const tDocHeader& header) const {
        bool chosen = Choice.PatternDecides()
                          ? MatchesWildcard(header.MovementKind.Get(), Choice.Kind, 3) &&
                                MatchesWildcard(header.Indicator.Get(), Choice.Indication, 3)
                          : Register.MarkedCount == 0 || Register.IsMarked(n);
        return chosen && (Choice.Warehouse == "00000" || Choice.Warehouse == header.Warehouse.Get()) &&
               (Choice.Centre == "00000" || Choice.Centre == header.CostCentre.Get());
    }

    void Line(const std::string& text) {
        // Heading sets Lines to 1, so with gPageLines at 60 a page takes 60 lines under its
        // heading and the 61st starts a new page.
        if (Page == 0 || Lines > gPageLines) Heading();
        std::string room;
        PrintLine(FitReportLine(text, kDocumentJournalWidth, room));
        ++Lines;
    }

    void Heading() {
        PrintLine("\f");
        ++Page;
        std::string line = "L:" + IntToStrW(Page, 4);
        if (Page == 1) line += Spaces(61) + "Číslo uzávěrky:"_cp + gSelectedClosingNo;
        PrintLine(line);
        Lines = 1;
    }
};

// The register shown, the documents chosen and the report written; false when no report was.
bool WriteJournal(const std::string& headerFile, const std::string& itemFile) {
    tRegisterChoice shown(headerFile,
                          "  Ctrl Z - začátek úseku Ctrl K - konec úseku  nebo Ins-Označ pro tisk  F3-Hledej  Esc-konec  "_cp);
    TfPVHS& form = shown.Form;
    tJournalChoice choice;
    // Under another sort state First and Last stay 0, and the marks alone can then choose
    // documents.
    if (form.SortIndexState[0] == 0) {
        choice.First = form.RangeStart == 0 ? 1 : form.RangeStart;
        choice.Last = form.RangeEnd;
    }
    // The block marks its own documents; only marks beyond it were set with Insert.
    int blockMarks = form.RangeStart > 0 && form.RangeEnd >= form.RangeStart ? form.RangeEnd - form.RangeStart + 1 : 0;
    bool marked = form.MarkedCount > blockMarks;
    // With no block at all First is 1 and Last 0, which also ends here unless something is marked.
    if (!marked && ((choice.First == 0 && choice.Last == 0) || choice.First > choice.Last)) return false;
    if (choice.First != choice.Last) AskCriteria(choice);
    if (choice.First < choice.Last || marked) choice.Paging = AskYesNo(35, 12, "Stránkovat při změně čísla dokladu"_cp);

    // Opened before the report, so a failure leaves no report begun.
    tIndexedItems items;
    if (!items.Open(itemFile)) return false;
    OpenReport("SK19", kDocumentJournalWidth);
    tJournal(choice, form).Print(headerFile, items);
    CloseReport();
    return true;
}

}  // namespace

void PrintDocumentJournal(const std::string& param) {
    std::string headerFile = param.empty() ? kDocHeaderFile : "skn1h." + param;
    if (FileLength(DataPath(headerFile)) < 1) {
        ShowWarning("Žádná data pro tisk"_cp);
        return;
    }
    if (!WholeDocumentFiles(headerFile)) return;
    if (WriteJournal(headerFile, param.empty() ? "sk03.dta" : "skn3." + param)) ShowReport("SK19");
}

void RunDocumentJournal() {
    SetJobParamIn(DataPath(""), "RM10", "");
    PrintDocumentJournal(gSelectedClosingNo == gCurrentClosingNo ? "" : gSelectedClosingNo);
}
