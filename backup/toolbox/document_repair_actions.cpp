// The toolbox buttons of the document repairs and copies: the user marks where the action
// works on chosen documents, then the guard asks, holds the files and backs them up.
#include "backup/toolbox/document_repairs.h"

#include "backup/toolbox/repair_constants.h"
#include "backup/toolbox/repair_files.h"
#include "backup/toolbox/toolbox_kit.h"
#include "backup/toolbox/toolbox_window.h"
#include "documents/document_browsers.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/text_format.h"

namespace {

// The headers the user marks in the browser of a root's documents (record numbers from 1), the
// records of premarked marked before it is shown. The browsers are closed before the guard
// holds the files alone.
std::vector<int32_t> MarkedHeaders(const std::string& headerFile, const std::string& rowFile,
                                   const std::vector<int32_t>& premarked = {}) {
    // The browsers would make a missing file anew.
    for (const std::string& file : {headerFile, rowFile})
        if (FileLength(DataPath(file)) < 0) throw tIoError(kErrFileMissing, file);
    TfPVHlav& headers = fPVHlav();
    fPVRadk().OpenDocumentRows(rowFile);
    headers.OpenDocumentHeaders(headerFile);
    for (int32_t record : premarked) headers.MarkRecord(record);
    headers.ShowModal();
    std::vector<int32_t> marked;
    for (int n = 1; n <= headers.RecordCount; ++n)
        if (headers.IsMarked(n)) marked.push_back(n);
    headers.CloseList();
    fPVRadk().CloseList();
    return marked;
}

void ShowEach(const std::vector<std::string>& messages) {
    for (const std::string& text : messages) Messages().ShowMessage(text);
}

// One file of the data folder rewritten under the guard.
template <class tRepair>
void RepairHeaders(TfSOS& window, tRepair repair) {
    tToolboxGuard guard;
    if (guard.Begin(window.RunningCaption(), {kDocHeaderFile})) repair();
}

void CopyMarked(TfSOS& window, const std::vector<int32_t>& marked, tRootCopy mode) {
    if (marked.empty()) return;
    tDocumentRoot rootA = DocumentRoot("SKA"), rootB = DocumentRoot("SKB");
    tToolboxGuard guard;
    if (!guard.Begin(window.RunningCaption(), {rootB.Headers, rootB.Rows})) return;
    ShowEach(CopyDocuments(rootA, rootB, marked, mode));
}

// Button16 and Button17: the listed receipts premarked, the user may change the marks.
void CopyListedReceipts(TfSOS& window, tRootCopy mode) {
    std::vector<int32_t> numbers;
    std::string error;
    if (!ReadReturnList(ProgPath(kReturnListFile), numbers, error)) return Messages().ShowWarning(error);
    tDocumentRoot rootA = DocumentRoot("SKA");
    std::vector<int32_t> listed = ListedReceipts(ReadRecordFile<tDocHeader>(rootA.Headers), numbers);
    CopyMarked(window, MarkedHeaders(rootA.Headers, rootA.Rows, listed), mode);
}

}  // namespace

void bMazUClick(TfSOS& window) {
    std::vector<int32_t> marked = MarkedHeaders(kDocHeaderFile, kDocRowFile);
    if (marked.empty()) return;
    RepairHeaders(window, [&] { ClearUsedFlags(kDocHeaderFile, marked); });
}

void bSoloClick(TfSOS& window) {
    RepairHeaders(window, [] { ShiftFirstRows(kDocHeaderFile); });
}

void bPVDatumClick(TfSOS& window) {
    RepairHeaders(window, [] { LowerIssueNumbers(kDocHeaderFile); });
}

void bHobrinClick(TfSOS& window) {
    tToolboxGuard guard;
    if (!guard.Begin(window.RunningCaption(), {kDocHeaderFile, kDocRowFile})) return;
    ShowEach(RepriceDocumentRows(kDocHeaderFile, kDocRowFile, "sk03.dta"));
}

void Button5Click(TfSOS& window) {
    RepairHeaders(window, [] { RecountHeaderAmounts(kDocHeaderFile, kDocRowFile); });
}

void bPV501_504Click(TfSOS& window) {
    RepairHeaders(window, [] { MoveCostAccount(kDocHeaderFile); });
}

void Button12Click(TfSOS& window) {
    RepairHeaders(window, [] { RemoveWarehouseDocuments(kDocHeaderFile); });
}

void Button4Click(TfSOS&) {
    tWarehouseTotals totals = WarehouseTotals(ReadDocHeaders(kDocHeaderFile));
    for (int32_t record : totals.OtherKinds) Messages().ShowMessage(FormatPicD("#######", record));
    Messages().ShowMessage(WarehouseTotalsText(totals));
}

void bPrenosPVClick(TfSOS& window) {
    tDocumentRoot rootA = DocumentRoot("SKA");
    CopyMarked(window, MarkedHeaders(rootA.Headers, rootA.Rows), tRootCopy::AsIs);
}

void Button16Click(TfSOS& window) { CopyListedReceipts(window, tRootCopy::Negated); }

void Button17Click(TfSOS& window) { CopyListedReceipts(window, tRootCopy::Repriced); }
