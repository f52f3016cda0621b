/*
 * Notes rows whose item has no price in the partner's list and counts them. StartDocument must run
 * for a header before Note sees its rows, as it sets Checking, Code, List and SortedRows for them.
 * Missing runs on from document to document, so CountLine belongs after the last row.
 */
#include "documents/price_check.h"

#include "codebooks/partners.h"
#include "platform/codepage.h"
#include "runtime/folders.h"
#include "runtime/number_parse.h"
#include "runtime/text_format.h"
#include "stock/price_list.h"

#include <fcntl.h>

tPriceCheckNotes::tPriceCheckNotes() {
    OpenPartnersToRead();
    PartnerCount = fOrg().FileCount();
}

tPriceCheckNotes::~tPriceCheckNotes() { fOrg().CloseList(); }

void tPriceCheckNotes::StartDocument(const tDocHeader& header) {
    Checking = false;
    List.Close();
    SortedRows = 0;
    int partner = StrToInt0(header.Text.Get().substr(0, 5));
    // Leaving here keeps Checking false, so no row of this document is noted or counted.
    if (partner < 1 || partner > PartnerCount) return;
    Code = UpperCz(RemoveSpaces(fOrg().ReadPartner(partner).PriceList.Get()));
    if (Code.empty() || IsItemPriceCode(Code)) return;
    tCodeRules rules;
    rules.SingleChar = true;
    std::string file;
    if (NormalisePriceListCode(Code, rules, file) != tCodeResult::Ok) return;
    Checking = true;
    std::string path = PriceListPath(file);
    if (List.Open(path, O_RDONLY) == 0) SortedRows = SortedPrefixRows(path);
}

std::string tPriceCheckNotes::Note(const tDocRow& row) {
    if (!Checking) return {};
    if (List.IsOpen()) {
        std::string key = row.Warehouse.Get() + row.ItemNo.Get();
        key.resize(kPriceItemKeyLength, ' ');
        // The threshold makes a listed price of zero count as none: such an item is noted too.
        if (FindPriceInList(List, SortedRows, key, 0) >= 0.00001) return {};
    }
    ++Missing;
    return " Tato položka není v ceníku "_cp + Code;
}

std::string tPriceCheckNotes::CountLine() const {
    if (Missing < 1) return {};
    std::string count = FormatPicD("###", Missing);
    if (Missing == 1) return "V dokladech není "_cp + count + " položka v ceníku"_cp;
    if (Missing <= 4) return "V dokladech nejsou "_cp + count + " položky v ceníku"_cp;
    return "V dokladech není "_cp + count + " položek v ceníku"_cp;
}
