#pragma once
// TfSKmUZ, the list of the closings found in the data folder: one row per closing NNN whose
// archive skn3.NNN, skn1h.NNN, skn1r.NNN and sk02.NNN is there (the last three not empty), in
// closing-number order, with the dates, the document count and the valuation of sk02.NNN. The
// list lives in memory. F8 deletes the archives of the marked rows.
#include "framework/record_window.h"
#include "runtime/codecs.h"

#include <string>
#include <vector>

#pragma pack(push, 1)
struct tClosingRow {         // one row of the list, 35 bytes in the window's buffers
    CStr<3>  ClosingNo;
    CStr<6>  ClosingDate;      // DDMMYY
    CStr<6>  LastReceiptDate;  // DDMMYY
    CStr<6>  LastIssueDate;    // DDMMYY
    int32_t  DocCount;
    CStr<1>  Valuation;        // "A" average prices
    uint8_t  Spare[4];
};
#pragma pack(pop)
static_assert(sizeof(tClosingRow) == 35);

inline constexpr int kMaxClosingRows = 999;

class TfSKmUZ : public TfSoub {
public:
    TfSKmUZ();

    std::vector<tClosingRow> Rows;
    tClosingRow Row{}, Shown{};

    // purpose: '' choose, "V" delete, "K" write documents into a past closing (only the last
    // run of consecutive numbers is listed). Builds the rows and opens the window on the first;
    // the caller may set another help line, shows the window and closes it with CloseList.
    void OpenClosingList(const std::string& purpose);
    // The closing number of row n (1-based), '' outside the list.
    std::string ClosingAt(int n) const;

    void CloseList() override;
    void ReadRecord(int n) override;
    void ReadDisplayRecord(int n) override;
    void WriteRecord(int n) override;
    void UnpackDisplayRecord() override;
    void LayoutList() override;
    void EditRecord() override {}
    void NewRecord(int) override {}
    void KeyF5(int) override {}
    void DeleteRecord(int) override { DeleteClosings(); }
    // F8: the archives of the marked rows deleted after a question, the rows blanked.
    void DeleteClosings();
};

TfSKmUZ& fSKmUZ();

// The rows of the closings in the data folder, by number; purpose "K" keeps the last run of
// consecutive numbers only.
std::vector<tClosingRow> ListClosings(const std::string& purpose);
// "Průměrné ceny" or "Předem stanovené ceny + odchylky".
std::string ValuationText(const tClosingRow& row);
