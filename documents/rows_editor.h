#pragma once
// TfPVR, the rows of the document this user is entering: skr<user>.dta, always 99 rows of
// tEditRow, a free row holding the item "000000000". The header editor runs it when its last
// field is left. The row editor takes an item of the document's warehouse, proposes and
// computes prices and amounts by the kind of document and the valuation, and every saved row
// becomes a pending movement of its item: its quantity stands in the item's pending receipt or
// issue and in a slot of skmon.dta, where the other workstations' rows editors see it.
//
// A row is checked against the stock and the other workstations' slots and registered in
// one hold of the lock "skmon.dta" (the item read again from the file inside it), so two
// workstations cannot both pass the check on the same stock. Nothing waits for the user while
// the lock is held. After every saved or freed row the document's totals are written into
// the header.
#include "documents/document_records.h"
#include "documents/header_editor.h"
#include "framework/record_window.h"
#include "stock/stock_item.h"

#include <array>
#include <functional>
#include <string>

// Field numbers of the row editor.
enum tRowField {
    kRowItem = 1, kRowQuantity, kRowPrice, kRowUnit, kRowAmount, kRowName, kRowDeviation, kRowCounter,
};
constexpr int kRowFieldCount = 8;

// The document's totals over its rows, counted as the posting posts them.
struct tDocumentTotals {
    double Amount = 0;
    double Deviation = 0;               // receipts at fixed prices
    int Rows = 0;
    std::array<double, 4> Counters{};  // quantities of the counter classes 1..4
};

class TfSK;

class TfPVR : public TfSoub {
public:
    TfPVR();
    explicit TfPVR(tDocumentPolicy policy);

    const tDocumentPolicy Policy;

    tEditRow Row = EmptyEditRow(), Shown = EmptyEditRow();
    tDocHeader Header = NewDocHeader();  // the header editor's, copied at opening and after each row
    bool NoNegativeStock = true;  // always at average prices; at fixed prices with SKZAPOR

    // The item of the row being edited, as the item check took it.
    double StockPrice = 0;        // its price rounded to 2 decimals
    double StockQuantity = 0;
    double StockValue = 0;
    double OthersIssue = 0;       // other rows' pending issue of the item
    std::string TakenKey;         // warehouse + item last taken: where the item register opens

    // Copies the header from the header editor, creates skr<user>.dta with 99 free rows when
    // it is missing, opens the item register and the rows. False when something failed.
    bool OpenRows();
    tDocumentTotals RecomputeTotals();
    // The check of one row field, after the framework has formatted the value.
    void CheckRowField(int field, std::string& text);

    void CloseList() override;
    std::string RowText(int n) override;
    std::string SearchText(int n) override;  // a past closing's rows: the item number alone
    void FindByCode() override;
    void EditRecord() override;  // the row editor and the save of the row
    void ShowFormHelp(int field) override;
    void NewRecord(int) override {}  // the 99 rows are all there are
    void DeleteRecord(int record) override;
    void FieldExit(int field, std::string& text) override;
    void FieldChanged(int field, std::string& text) override;
    std::string RecordKey(int position) override;
    void PutScannedCode(int editorField) override;

private:
    std::string ScannedCode;  // the bar code the pen put into the item field

    char Kind() const { return KindClass(Header.MovementKind.Get()); }
    TfSK& Items() const;          // fSK, or the past closing's fSKM
    TfPVH& HeaderEditor() const;  // fPVH, or fPVHM
    std::string RowsFile() const;
    void DeclareFields();
    void DeclarePastClosingFields();
    void PresetWrongFlags();
    void Refuse(int field, const std::string& message);
    std::string BoxText(int field) const;
    void SetBox(int field, const std::string& text);
    double Number(int field) const;
    void SetNumber(int field, double value);
    int RowHolding(const std::string& item, int except);
    void EmptyRowInEditor();
    bool FindScannedItem(const std::string& code, std::string& itemNo);
    void CheckItem(std::string& text);
    void TakeItem(const tStockItem& item);
    void ComputeAmount();
    void CheckQuantity(const std::string& text);
    void CheckPrice(const std::string& text);
    void CheckAmount(std::string& text);
    void WarnOnLastRow();
    tMovementSlot SlotImage(int row, const std::string& item, double quantity) const;
    bool StockVerdict(int row, const tEditRow& edit, std::string& refusal);
    bool SaveRowChecked(int row, const tEditRow& edit, std::string& refusal);
    void WriteRowDurably(int row, const tEditRow& edit);
    void UpdateDocument();
    void MoveToNextRow(int row);
};

TfPVR& fPVR();
TfPVR& fPVRM();  // the rows of a document added to a past closing

// The item as the file holds it now (the blank template when it is not there): of the open
// item register fSK, or of the register given.
tStockItem ReadItemNow(const std::string& key);
tStockItem ReadItemNow(TfSK& items, const std::string& key);

// Where a row's save can be held by a test: inside the lock "skmon.dta", after the row passed
// its check and before it is registered.
enum class tRowSavePoint { Checked };
using tRowSaveHook = std::function<void(tRowSavePoint point, int row)>;
void SetRowSaveHook(tRowSaveHook hook);  // an empty function removes it
