#pragma once
// The journal entries of posted stock documents: the main entry of every document still to be
// accounted, the price-deviation entry of a receipt, their numbering, and what the document's
// header keeps of it (the "U" of accounted and its text in upper case without accents).
#include "accounting/journal_entry.h"
#include "documents/document_records.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

// A run that must stop before anything is written; what() is the text the user is shown.
class tCreationStop : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A document still to be accounted: flag " " and a debit account.
bool IsAccountable(const tDocHeader& header);
// The flags of an accounted document: "U" first, the others kept (blank when missing).
void MarkAccounted(tDocHeader& header);

// The numbering of a run: the UP and line the next entry gets, and a counter of the next line.
// One UP holds lines 01 to 99; the UP then goes on in its characters 4 to 6.
struct tEntryNumbering {
    std::string Up;    // 6 characters
    std::string Line;  // 2 characters
    int Counter = 1;

    // From master.job SKUP (UP + line of the last entry): the line after it; SK0101/01 for none.
    static tEntryNumbering Proposed(const std::string& skup);
    // From the numbering window's two answers: padded on the left with "0"; line 99 is line 01.
    static tEntryNumbering Answered(const std::string& up, const std::string& line);
    // UP + the line of the last entry for SKUP: the line before the next, "00" kept as "01".
    std::string Skup() const;

    void Advance();   // after an entry
    void RollOver();  // at the counter's 100: line 01 of the next UP; tCreationStop past 999
};

// What the document's header keeps after the run: the tail patches it by record number, after
// checking the number and sequence, so a header is never patched from an older read.
#pragma pack(push, 1)
struct tHeaderPatch {  // one record of the list that rides in the switch, 34 bytes
    int32_t  RecNo;
    uint16_t Seq;
    CStr<6>  DocNo;
    CStr<20> Text;
};
#pragma pack(pop)
static_assert(sizeof(tHeaderPatch) == 34);

// Makes the entries of one header after another in the run's numbering.
class tStockEntryMaker {
public:
    using tSink = std::function<void(const tJournalEntry&)>;
    tStockEntryMaker(tEntryNumbering& numbering, bool pairReceiptsByJob, tSink sink)
        : Numbering(numbering), PairByJob(pairReceiptsByJob), Sink(std::move(sink)) {}

    // The entries of an accountable header, and the header as it is kept afterwards.
    // tCreationStop for an amount out of range or a UP past 999.
    tDocHeader Account(const tDocHeader& header);

private:
    tJournalEntry MainEntry(const tDocHeader& header, double amount, std::string_view normalised) const;
    void Put(const tJournalEntry& entry);

    tEntryNumbering& Numbering;
    bool PairByJob;
    tSink Sink;
};
