#pragma once
// The suite's issued invoices as this program reads them: one file per year and numbering
// series in the data folder, "OF" (domestic) or "ZF" (foreign) + year code + series + ".dta",
// each with its VAT supplements in the file of the same name with "A" after the prefix
// (OFA1501.dta beside OF1501.dta). The invoicing module owns them: the windows here give record
// access by number and are never shown, and they open no file that is missing (a missing
// invoice or supplement file is a window without records, not a new empty file).
#include "framework/record_window.h"
#include "runtime/codecs.h"

#include <cstddef>
#include <cstdint>
#include <string>

#pragma pack(push, 1)
struct tIssuedInvoice {            // one issued invoice, 570 bytes, 39 fields
    CStr<10> Number;               // 10 digits; invoice numbers exceed 32 bits
    CStr<12> DeliveryNote;         // delivery note or order number
    CStr<6> SupplyDate;            // dates DDMMYY
    CStr<6> IssueDate;
    CStr<6> DueDate;
    CStr<6> PaymentDate;
    CStr<5> CostCentre;
    uint16_t Partner;              // the customer's record number in org.dta, 0 = none
    CStr<30> Customer;
    CStr<30> Adr2, Adr3, Adr4, Adr5;
    CStr<5> Postcode;
    CStr<30> Subject;
    Real6 BaseStandard, TaxStandard, BaseReduced1, TaxReduced1, BaseReduced2, TaxReduced2;
    Real6 ZeroRated, Exempt, Total, Paid;
    CStr<3> Currency;
    Real6 ExchangeRate, ForeignTotal, ForeignPaid, PenaltyPercent;
    CStr<4> Indicator;
    CStr<6> Account;               // or the cash-book document number
    CStr<5> CostCentre2;
    CStr<10> Reserve;              // the buyer, where OF.PAR says so
    CStr<30> ControlExceptions;    // exceptions for the VAT control statement
    CStr<16> Dic;                  // the customer's VAT identification
    CStr<60> TaxDocumentNo;
    CStr<30> Reserve2;
    CStr<60> Reserve3;
};

struct tVatRow {                   // one row of a VAT supplement, 22 bytes
    CStr<3> ReturnRow;             // the row of the VAT return
    Real6 Base, Tax;
    CStr<5> Coefficient;           // the reduction coefficient
};

struct tVatSupplement {            // the VAT supplement of an issued invoice, 512 bytes, 47 fields
    CStr<10> Document;             // the invoice number it belongs to
    CStr<5> Country;
    Real6 Total;
    tVatRow Rows[10];
    CStr<1> SupplyCodeOld;         // the supply code of one character
    CStr<16> Dic;
    CStr<2> SupplyCode;
    uint8_t Filler;                // an empty field of no characters
    uint8_t Rest[246];             // belongs to no field; kept as the file holds it
};
#pragma pack(pop)
static_assert(sizeof(tIssuedInvoice) == 570);
static_assert(offsetof(tIssuedInvoice, Partner) == 58);
static_assert(offsetof(tIssuedInvoice, BaseStandard) == 252);
static_assert(offsetof(tIssuedInvoice, Currency) == 312);
static_assert(offsetof(tIssuedInvoice, Indicator) == 340);
static_assert(offsetof(tIssuedInvoice, Reserve) == 358);
static_assert(offsetof(tIssuedInvoice, Dic) == 400);
static_assert(offsetof(tIssuedInvoice, Reserve3) == 509);
static_assert(sizeof(tVatRow) == 22);
static_assert(sizeof(tVatSupplement) == 512);
static_assert(offsetof(tVatSupplement, Rows) == 23);
static_assert(offsetof(tVatSupplement, Dic) == 245);
static_assert(offsetof(tVatSupplement, Rest) == 266);

inline constexpr int kIssuedInvoiceFields = 39;
inline constexpr int kVatSupplementFields = 47;

// The supplement file of an invoice file: "A" after the first two characters.
std::string SupplementFileName(const std::string& invoiceFile);

class TfOFA : public TfSoub {
public:
    TfOFA();
    tVatSupplement Record{}, Shown{};
    // The window on the supplement file (a data-file name): 47 fields, the last record shown.
    void EditVatSupplement(const std::string& fileName);
};

class TfOF : public TfSoub {
public:
    TfOF();
    tIssuedInvoice Record{}, Shown{};
    // The window on the invoice file (a data-file name beginning "OF" or "ZF"), after the
    // supplement window on its supplement file. Fields 32 and 34 take their captions from the
    // cash-book mode and the invoice options; the layout is the same either way. The caller
    // reads records with LoadRecord, writes them with WriteRecord and closes with CloseList.
    void BrowseInvoices(const std::string& fileName);
    std::string BrowsedFile;  // the name BrowseInvoices was given; '' once closed
    void CloseList() override;
};

TfOF& fOF();
TfOFA& fOFA();
