#include "framework/protocol_viewer.h"

#include "framework/field_declarations.h"
#include "framework/help_calls.h"
#include "framework/question_window.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "runtime/host_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <algorithm>

namespace {

constexpr int kReportWidth = 100;

}  // namespace

TfProtokol::TfProtokol() : TfSoub("fProtokol") { Caption = "Protokol o práci počítače"_cp; }

TfProtokol& fProtokol() {
    static TfProtokol form;
    return form;
}

void ShowProtocolViewer() {
    TfProtokol& form = fProtokol();
    form.OpenProtocol();
    form.ShowModal();
    form.CloseList();
}

void TfProtokol::OpenProtocol() {
    MainBuffer = Record.data();
    DisplayBuffer = Shown.data();
    FieldCount = 1;
    FieldDescriptors.Allocate(1);
    DefineField(FieldDescriptors.Field(1), "Záznam"_cp, 2, 1, "X", std::string(kProtocolRecordBytes - 1, ' '), 0, 0, "");
    OpenRecordWindow("PROTOKOL.PRT", " Protokol o práci počítače "_cp, " F3-Hledej  F8-Zkrátit  F10-Tisk  Esc-Konec "_cp,
                     " Protokol ", " F2=zápis  Esc=nic "_cp, 1, 1, 100, 30, clWhite, clBlack, 1, 10, 100, 14, clWhite,
                     clBlack, 99999, kProtocolRecordBytes, 1, -1);
    EditMode = true;
}

std::string TfProtokol::RowText(int n) { return FormatPic(" ##### ", PhysicalRecord(n)) + TfSoub::RowText(n); }

void TfProtokol::ShowFormHelp(int) { ShowHelpTopic("\\2\\serv", "Protokol"); }

// The text of a physical record, as the protocol line it holds.
std::string TfProtokol::ProtocolLine(int record) {
    std::array<char, kProtocolRecordBytes> bytes{};
    std::size_t got = 0;
    int64_t offset = static_cast<int64_t>(record - 1) * kProtocolRecordBytes;
    if (int error = DataFile.ReadAt(bytes.data(), bytes.size(), offset, got)) throw tIoError(error, DataFilePath);
    std::size_t length = std::min<std::size_t>(static_cast<uint8_t>(bytes[0]), kProtocolRecordBytes - 1);
    return std::string(bytes.data() + 1, std::min(length, got > 0 ? got - 1 : 0));
}

void TfProtokol::DeleteRecord(int position) {
    if (RecordCount <= 1 || position < 1) return;
    int record = PhysicalRecord(position);
    if (record <= 1) return;
    if (!AskYesNo(20, 10, "Opravdu zrušit protokol až sem"_cp)) return;
    CutProtocol(record);
    WriteProtocol("Výmaz protokolu ==========================="_cp);
    ReopenDataFile();
    // The list grew only until now: fewer records need fewer grid rows.
    RowsShown = std::min(RowsFit, RecordCount);
    ResizeGrid();
    GoToRecord(RecordCount, 3);
}

// Keeps the records from firstKept on. The protocol stays locked from the copy to the
// replacement, so what other workstations append meanwhile waits and then goes to the new file.
// A cut refused for a lock-server lease that ran out under the lock (where nothing may wait)
// is made again once the lease is renewed, from the protocol as it stands then.
void TfProtokol::CutProtocol(int firstKept) {
    int error = kErrLeaseLapsed;
    while (error == kErrLeaseLapsed) error = CopyKeptRecords(firstKept);
    if (error != 0) throw tIoError(error, DataFilePath);
}

int TfProtokol::CopyKeptRecords(int firstKept) {
    tHostFile protocol;
    if (int error = LockProtocolFile(protocol)) return error;
    tReplacementFile kept;
    if (int error = kept.CreateForHost(protocol.HostPath())) return error;
    std::vector<char> block(kProtocolRecordBytes * 1024);
    int64_t end = protocol.Size() / kProtocolRecordBytes * kProtocolRecordBytes;
    for (int64_t offset = static_cast<int64_t>(firstKept - 1) * kProtocolRecordBytes; offset < end;) {
        std::size_t want = static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(block.size()), end - offset));
        std::size_t got = 0;
        if (int error = protocol.ReadAt(block.data(), want, offset, got)) return error;
        if (got == 0) break;
        if (int error = kept.Append(block.data(), got)) return error;
        offset += static_cast<int64_t>(got);
    }
    return kept.Commit();
}

void TfProtokol::PrintList(int position) {
    if (position < 1 || RecordCount < 1) return;
    bool marked = RangeStart > 0 && RangeStart <= position && position <= RangeEnd;
    std::vector<int> records;
    for (int r = marked ? 1 : PhysicalRecord(position); r <= RecordCount; ++r)
        if (!marked || IsMarked(r)) records.push_back(r);
    OpenReport("prot", kReportWidth);
    int lines = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // A page holds at least one record, whatever the page length.
        if (i == 0 || lines + 1 > gPageLines) {
            if (i > 0) PrintLine("\f");
            PrintLine("");
            PrintLine("");
            lines = 2;
        }
        PrintLine(ProtocolLine(records[i]));
        ++lines;
    }
    CloseReport();
    ShowReport("prot");
}

void TfProtokol::FieldExit(int field, std::string& text) {
    TfSoub::FieldExit(field, text);
    if (field >= 1 && field <= FieldDescriptors.Count()) FieldDescriptors.Field(field).Value = text;
}
