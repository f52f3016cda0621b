// TfPVHSM: the document register of the open period working on a past closing's copies. The
// register's own keys do what they do there; what differs is here: the list's opening, the
// document loop without parking, printing or crash marker, and the entry into a closing.
#include "codebooks/code_list_pickers.h"
#include "documents/document_register.h"
#include "documents/past_closing_files.h"
#include "documents/past_closing_posting.h"
#include "framework/pick_list.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "runtime/czech_text.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

TfPVHS::TfPVHS(tDocumentPolicy policy) : TfPVH("fPVHSM", policy) { SetUpRereading(); }

TfPVHS& fPVHSM() {
    static TfPVHS form(tDocumentPolicy{true});
    return form;
}

void TfPVHS::OpenPastClosingDocuments() {
    RegisterFile = kPastHeadersFile;
    ReloadState();
    gAveragePrices = State.Valuation.Get() == "A";
    if (gAveragePrices) SetJobParamIn(DataPath(""), "SKPRUM", "A");
    ExcludedPresent = false;
    ExcludedCount = 0;
    DeclareHeaderFields("Ind ");
    FieldDescriptors.Field(kHeadCentre).Caption = "Středisko "_cp;
    std::string caption = gAveragePrices ? "Opravy hlaviček P-V  Oceňování: průměrné ceny  "_cp
                                         : "Opravy hlaviček P-V     Oceňování:   předem stanovené ceny   "_cp;
    OpenRecordWindow(RegisterFile, caption, " F3-Najdi  Mezera,Enter-Oprav hlavičku  Esc-Konec "_cp, caption,
                     " F2-zápis  Enter-Číselník Esc-nic "_cp, 1, 1, 99, 29, Rgb(208, 253, 253), clBlack, 1, 1, 99, 6,
                     Rgb(255, 255, 160), clBlack, 99999, static_cast<int>(sizeof(tDocHeader)), kHeaderFieldCount, -1);
    Caption = caption;
    SetHeaderFieldStates();
    EditMode = true;
    ReservedRows = 3;
    SetDocumentEntryView(this);
    if (RecordCount > 0) GoToRecord(RecordCount, 2);
}

void TfPVHS::RunPastClosingLoop(bool warehouseEditable, bool checkNumber,
                                const std::function<void(TfPVH& editor)>& prepare) {
    TfPVH& editor = fPVHM();
    if (editor.OpenHeader()) {
        if (!warehouseEditable) editor.FieldState[kHeadWarehouse] = 0;
        if (prepare) prepare(editor);
        while (editor.EditDocumentHeader()) {
            tWarehouseState state{};
            tDocHeader header = editor.Header;
            if (!checkNumber || !ReadPastState(state) || !RenumberDocument(state, header, Snapshot)) {
                FinishPastClosingDocument();
                break;
            }
            // The number was changed: the user sees and confirms it, the only field open.
            editor.Header = header;
            editor.StoreHeader();
            editor.OpenOnlyTheNumber();
        }
    }
    editor.CloseList();
    DeleteFiles(DataPath(kPastHeaderWork));
    DiscardPastClosingDocument();
}

void TfPVHS::FinishPastClosingDocument() {
    // A copy the user left before its last field was confirmed is discarded without asking.
    int picked = 0;
    if (fPVHM().FieldWrong[kHeadOutsideNo] != 1)
        picked = PickFromList(40, 15, nullptr, "", {"Zápis dokladu"_cp, "Nezapsat doklad"_cp});
    if (picked != 1) return DiscardPastClosingDocument();
    tPastPostResult result = PostIntoPastClosing();
    ReopenDataFile();
    ReloadState();
    if (result.HeaderRecNo > 0) GoToRecord(result.HeaderRecNo, 2);
    Redraw();
}

std::string TfPVHS::SearchText(int n) {
    if (!Policy.PastClosing) return TfPVH::SearchText(n);
    ReadRecord(n);
    return UpperCz(StripAccents(Header.DocNo.Get() + Header.Job.Get() + Header.Text.Get() + Header.OutsideDocNo.Get()));
}

bool RunPastClosingDocuments(const std::string& closingNo) {
    if (!CopyClosingIntoWorkFiles(closingNo)) return false;
    TfPVHS& form = fPVHSM();
    form.EntryAllowed = true;
    gCurrentItemFile = kPastItemsFile;
    form.OpenPastClosingDocuments();
    DiscardPastClosingDocument();
    form.ShowModal();
    form.CloseList();
    CloseCodeLists();
    gCurrentItemFile = "sk03.dta";
    return true;
}
