#pragma once
// TfProtokol, the browser over the work protocol PROTOKOL.PRT: one row per 80-byte protocol
// record with its number in front. F3 searches, F10 prints the protocol from the current row
// (or the marked rows), F8 cuts the protocol down to the current row and what follows.
#include "framework/record_window.h"
#include "runtime/protocol.h"

#include <array>
#include <string>

class TfProtokol : public TfSoub {
public:
    TfProtokol();

    // Sets the window up over the data folder's PROTOKOL.PRT, on its last record.
    void OpenProtocol();

    std::string RowText(int n) override;
    void ShowFormHelp(int) override;
    void DeleteRecord(int position) override;
    void PrintList(int position) override;
    // The edited text becomes the field's value at once.
    void FieldExit(int field, std::string& text) override;

private:
    std::array<uint8_t, kProtocolRecordBytes> Record{}, Shown{};

    int PhysicalRecord(int position) { return OrderToRecord(RowToRecord(position)); }
    void CutProtocol(int firstKept);
    int CopyKeptRecords(int firstKept);  // one attempt of the cut: 0 or the error number
    std::string ProtocolLine(int record);
};

TfProtokol& fProtokol();

// Opens the protocol viewer modally; the main form's Ctrl+P reaches it.
void ShowProtocolViewer();
