#pragma once
// The generators of receipt and issue documents from lines (tIssueLine): the lines are grouped
// into documents, valued against the private stock copy, given the accounts of their movement
// keys and marked with what is wrong with them. The core is a plain function of the lines, the
// stock copy, the code lists and the run's parameters, so every rule of it is tried without
// windows; GenerateIssueDocuments and GenerateReceiptIssueDocuments add the board, the prompt,
// the files and the pipeline's keys around it.
#include "codebooks/cost_centres.h"
#include "codebooks/movement_keys.h"
#include "documents/document_records.h"
#include "documents/issue_line.h"
#include "documents/stock_copy.h"

#include <optional>
#include <string>
#include <vector>

// The three code lists as a generator consults them.
class tGeneratorCodeLists {
public:
    virtual ~tGeneratorCodeLists() = default;
    virtual std::optional<tCostCentre> CostCentre(const std::string& code) = 0;
    virtual std::optional<tMovementKey> MovementKey(const std::string& code) = 0;
    virtual bool HasAccount(const std::string& account) = 0;
};

// CI30.DTA, CI15.DTA and CI10.DTA opened for the run and closed by the destructor. A code is
// absent when its look-up gives a name beginning with a blank.
class tOpenCodeLists : public tGeneratorCodeLists {
public:
    tOpenCodeLists();
    ~tOpenCodeLists() override;
    std::optional<tCostCentre> CostCentre(const std::string& code) override;
    std::optional<tMovementKey> MovementKey(const std::string& code) override;
    bool HasAccount(const std::string& account) override;
};

enum class tGeneratorKind { Issues, ReceiptsAndIssues };

struct tGenerationRun {
    tGeneratorKind Kind = tGeneratorKind::Issues;
    std::string Text;             // 20 characters: for lines with a blank text (issues)
    std::string MovementKind;     // the entered kind
    std::string IssueNo;          // the first numbers, 6 characters each
    std::string ReceiptNo;
    std::string WorkDate;         // DDMMYY
    bool AveragePrices = false;
    bool NegativeStockAllowed = true;
    bool KeepOutsideDocNo = false;  // receipts and issues: the last document keeps its number
    int32_t FirstRow = 0;         // rows already in the waiting set
};

struct tGeneratedSet {
    std::vector<tDocHeader> Headers;
    std::vector<tDocRow> Rows;
    bool Errors = false;  // some document carries an error text
    // An amount beyond 999,999,999 stopped the run at this line; the documents closed before it
    // and the rows written so far stay.
    std::optional<tIssueLine> StoppedAt;
};

constexpr double kMaxGeneratedAmount = 999999999.0;

tGeneratedSet GenerateDocuments(const std::vector<tIssueLine>& lines, tStockCopy& stock,
                                tGeneratorCodeLists& lists, const tGenerationRun& run);

// Fills the accounts of a finished header from its movement key and appends the codes of what
// its code lists lack ("SKL ", "DP ", "UC-MD ", "UC-DAL ", "STR "); errors is cut at 20.
void CheckGeneratedHeader(tDocHeader& header, std::string& errors, tGeneratorCodeLists& lists);

// An answer for the first document number: padded to six, shifted right while it ends with a
// blank, zero-filled and upper-cased ("12" gives "000012", "VY12" gives "00VY12").
std::string NormalizeFirstNumber(const std::string& answer);

// The text cut or padded with blanks to width, as the fields and report lines take it.
std::string FitText(const std::string& text, std::size_t width);

// The routines of the chains: lines of =rm09.wrk to the waiting set skn1h.000 / skn1r.000.
// False when there is no set to print: the user left the parameters (nothing is written then,
// and the lines are dropped), or the items could not be copied (the copy said why).
bool GenerateIssueDocuments();
bool GenerateReceiptIssueDocuments();
