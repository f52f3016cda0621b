#include "documents/numbering.h"

#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/number_parse.h"
#include "runtime/text_format.h"

#include <algorithm>

std::string NextDocumentNumber(const std::string& lastNo) {
    std::string prefix = (lastNo + "  ").substr(0, 2);
    int32_t sequence = lastNo.size() > 2 ? StrToInt0(lastNo.substr(2, 4)) : 0;
    return prefix + IntToStrW(sequence + 1, 4).substr(0, 4);
}

std::string ZeroFilledNumber(const std::string& number) {
    std::string filled = number;
    std::replace(filled.begin(), filled.end(), ' ', '0');
    return filled;
}

tNumberSnapshot SnapshotOf(const tWarehouseState& state) {
    return {state.LastReceiptNo.Get(), state.LastIssueNo.Get()};
}

// A number the series has already given out: the same prefix and a sequence not beyond the
// series' last one. A parked document keeps its number while another workstation posts it, and
// a snapshot taken at the resumption no longer shows the move. A receipt of kind "150" takes its
// number from the issue it was made from, outside the receipt series.
static bool SeriesReached(const std::string& number, const std::string& lastNo) {
    std::string own = ZeroFilledNumber(number), last = ZeroFilledNumber(lastNo);
    if (own.size() < 3 || last.size() < 3 || own.substr(0, 2) != last.substr(0, 2)) return false;
    return StrToInt0(own.substr(2, 4)) <= StrToInt0(last.substr(2, 4));
}

bool RenumberDocument(const tWarehouseState& state, tDocHeader& header, tNumberSnapshot& snapshot) {
    const std::string kind = header.MovementKind.Get(), number = header.DocNo.Get();
    const std::string receipts = state.LastReceiptNo.Get(), issues = state.LastIssueNo.Get();
    std::string next;
    if (KindClass(kind) == '1' &&
        (receipts != snapshot.LastReceiptNo || (kind != "150" && SeriesReached(number, receipts)))) {
        Messages().ShowWarning("Pozor změna čísla příjemky"_cp);
        next = NextDocumentNumber(receipts);
        snapshot.LastReceiptNo = receipts;
    } else if (KindClass(kind) == '2' && (issues != snapshot.LastIssueNo || SeriesReached(number, issues))) {
        Messages().ShowWarning("Pozor změna čísla výdejeky"_cp);
        next = NextDocumentNumber(issues);
        snapshot.LastIssueNo = issues;
    } else {
        return false;
    }
    header.DocNo.Set(ZeroFilledNumber(next));
    return true;
}

bool CheckDocumentNumber(tDocHeader& header, tNumberSnapshot& snapshot) {
    tWarehouseState state;
    if (!ReadWarehouseState(state)) return false;
    return RenumberDocument(state, header, snapshot);
}
