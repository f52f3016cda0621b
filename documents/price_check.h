#pragma once
// The notes of the price check SK99: a row whose item has no price in the price list of the
// document's business partner is noted, and the rows noted are counted over the whole print.
// The partner is the number at the start of the header's text (a record of org.dta, as the
// header editor puts it there). Its list code names a file, so it goes through the price lists'
// normaliser, and the list is only read: a missing list is not created, and every row of the
// document is then noted as with an empty one.
#include "documents/document_records.h"
#include "runtime/host_file.h"

#include <string>

class tPriceCheckNotes {
public:
    tPriceCheckNotes();   // opens the partner register on org.dta
    ~tPriceCheckNotes();  // and closes it
    tPriceCheckNotes(const tPriceCheckNotes&) = delete;
    tPriceCheckNotes& operator=(const tPriceCheckNotes&) = delete;

    // Takes the list of the document's partner; none when the text names no partner, or the
    // partner's code is blank, "S", "P1", "P2" or no list code at all.
    void StartDocument(const tDocHeader& header);
    // " Tato položka není v ceníku " + the code, or '' when the row's item has a price or the
    // document is not checked.
    std::string Note(const tDocRow& row);
    // "V dokladech není   1 položka v ceníku" and its plurals; '' when no row was noted.
    std::string CountLine() const;

private:
    int PartnerCount = 0;
    bool Checking = false;
    std::string Code;
    tHostFile List;
    int SortedRows = 0;
    int Missing = 0;
};
