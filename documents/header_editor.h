#pragma once
// TfPVH, the editor of the header of the document this user is entering: skh<user>.dta holds
// that one header. The list is never shown; the caller writes the header, opens the window,
// and shows the record editor. The checks take the warehouse, the cost centre and the
// movement kind from the code lists, derive the document's accounts from the movement key and
// propose the number; leaving the last editable field writes the header and runs the rows
// editor (documents/rows_editor.h) inside that move, so the header editor ends when the rows
// window closes.
#include "documents/document_records.h"
#include "framework/record_window.h"

#include <string>

// The document's title, "PŘÍJEMKA", "VÝDEJKA" or "PŘECENĚNÍ", set by the movement-kind check;
// the rows window's caption.
extern std::string gDocTitle;

// Field numbers of the header editor.
enum tHeaderField {
    kHeadWarehouse = 1, kHeadCentre, kHeadKind, kHeadNumber, kHeadDate, kHeadText, kHeadJob, kHeadOutsideNo,
    kHeadAmount, kHeadDeviation, kHeadDebit, kHeadCredit, kHeadDeviationAccount, kHeadIndicator, kHeadFirstRow,
    kHeadRowCount,
};
constexpr int kHeaderFieldCount = 16;

class TfPVH : public TfSoub {
public:
    TfPVH();
    explicit TfPVH(tDocumentPolicy policy);

    const tDocumentPolicy Policy;

    tDocHeader Header = NewDocHeader(), Shown = NewDocHeader();
    tDocHeader HeaderAsRead = NewDocHeader();  // the record as it was when the editor opened
    tWarehouseState State{};                   // sk02.dta as last read
    std::string WarehouseAccount = "      ";   // "000000": a warehouse kept without accounts
    std::string CentreAccount = "      ";      // six blanks: the cost centre is no warehouse

    // Reads sk02.dta (the valuation sets gAveragePrices), declares the fields and opens
    // skh<user>.dta (a past closing: =skM2.wrk and =skhM.wrk). False when the state cannot be
    // read (the user was told).
    bool OpenHeader();
    void RereadWarehouseState();
    // Reads the header and shows the editor on it; a confirmed editor writes the header. The
    // caller sets FieldState and FieldWrong for its flow first.
    void EditHeader();
    // EditHeader, then the header as the rows editor left it in the work file; false when the
    // document has no rows (nothing to post).
    bool EditDocumentHeader();
    // The check of one header field, after the framework has formatted the value: refuses by
    // a message and the field's wrong flag. The register's header correction adds its own rules.
    virtual void CheckHeaderField(int field, std::string& text);
    // Writes the header record as it stands in Header to skh<user>.dta.
    void StoreHeader();
    // After a renumbering: the number is the only field open, for the user to confirm.
    void OpenOnlyTheNumber();

    void ShowFormHelp(int field) override;
    void FieldExit(int field, std::string& text) override;
    void FieldChanged(int field, std::string& text) override;
    void FieldChecked(int field, std::string& text) override;
    std::string RecordKey(int position) override;

protected:
    // The document register (documents/document_register.h) is a header window over the posted
    // headers, with these fields and checks.
    explicit TfPVH(std::string name, tDocumentPolicy policy = {});
    // The sixteen fields of tDocHeader in record order, places as in the editor; in cash-book
    // mode the accounts' captions are blanks.
    void DeclareHeaderFields(const std::string& indicatorCaption);
    // Leaving field 8: the header is written and its rows entered.
    virtual void LeaveLastField();
    void Refuse(int field, const std::string& message);
    std::string BoxText(int field) const;
    void SetBox(int field, const std::string& text);

private:
    bool ReadState(tWarehouseState& state) const;
    void CheckWarehouseField(std::string& code);
    void CheckCentreField(std::string& code);
    // A past closing picks the code in the cost-centre list whatever was typed; a code that is
    // not there is refused only by the movement-kind check.
    void PickPastClosingCentre(int field, std::string& code);
    void CheckKindField(std::string& text);
    bool DeriveAccounts(const std::string& kind, const std::string& warehouse, const std::string& centre,
                        const std::string& centreFlag, const std::string& rowAccount, const std::string& rowDeviation);
    bool CheckAccounts();
    void ProposeNumber(char kindClass);
};

TfPVH& fPVH();
TfPVH& fPVHM();  // the header editor of a document added to a past closing

// The work files of a document a user starts: the header written into skh<user>.dta,
// skr<user>.dta removed (the rows editor makes its 99 free rows); in a past closing =skhM.wrk
// and =skrM.wrk.
void StartDocumentFiles(const tDocHeader& header, tDocumentPolicy policy = {});
// The document a user starts: StartDocumentFiles, then the header editor shown with fields 1
// to 8 editable. The header's row count afterwards (0:
// nothing to post). What the register's F4 does before its number check and posting.
int EnterNewDocument(const tDocHeader& header);
