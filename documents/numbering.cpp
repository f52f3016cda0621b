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

bool RenumberDocument(const tWarehouseState& state, tDocHeader& header, tNumberSnapshot& snapshot) {
    char kind = KindClass(header.MovementKind.Get());
    std::string receipts = state.LastReceiptNo.Get(), issues = state.LastIssueNo.Get();
    std::string number;
    if (kind == '1' && receipts != snapshot.LastReceiptNo) {
        Messages().ShowWarning("Pozor změna čísla příjemky"_cp);
        number = NextDocumentNumber(receipts);
        snapshot.LastReceiptNo = receipts;
    } else if (kind == '2' && issues != snapshot.LastIssueNo) {
        Messages().ShowWarning("Pozor změna čísla výdejeky"_cp);
        number = NextDocumentNumber(issues);
        snapshot.LastIssueNo = issues;
    } else {
        return false;
    }
    header.DocNo.Set(ZeroFilledNumber(number));
    return true;
}

bool CheckDocumentNumber(tDocHeader& header, tNumberSnapshot& snapshot) {
    tWarehouseState state;
    if (!ReadWarehouseState(state)) return false;
    return RenumberDocument(state, header, snapshot);
}
