#pragma once
// The suite's business partners (customers and suppliers) in org.dta. Documents, invoices,
// production requests and the waste report name a partner by its number, which is its record
// number: numbers are handed out as record count + 1 under the named lock "ORGANIZA.CE", a
// deleted partner keeps its blanked record, and nothing in the register renumbers partners
// except the service actions that say so. Numbers are 16-bit, so the file never grows past
// 65,535 records.
//
// With output scrambling on (master.job GDPR) the eight personal fields are stored scrambled,
// each field's stored characters (padding included) on their own; every read through the window
// gives them plain.
#include "framework/record_window.h"
#include "runtime/codecs.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#pragma pack(push, 1)
struct tPartner {              // one business partner of org.dta, 586 bytes
    uint16_t Number;           // = its record number
    CStr<8> Ico;               // company id
    CStr<16> Dic;              // VAT id
    CStr<30> Adr1;             // name
    CStr<30> Adr2;             // name 2
    CStr<30> Adr3;             // street
    CStr<30> Adr4;             // town
    CStr<5> Psc;               // postcode
    CStr<30> Adr5;             // country
    CStr<20> Ean;              // EAN of the firm (VORTA: the plant)
    CStr<20> BankName;
    CStr<4> BankCode;
    CStr<19> Account;
    CStr<10> Swift;
    CStr<24> Contact;          // contact person
    CStr<24> Phone;
    CStr<24> Fax;
    CStr<40> Email;
    uint16_t InvoicingPlace;   // the partner number invoices go to
    CStr<10> SalesCode;
    CStr<3> PriceList;
    Real6 Penalty;             // late-payment penalty %
    Real6 Discount;            // discount %, negative = surcharge
    uint16_t DaysToPay;
    uint16_t OwnAccount;       // row of the own bank accounts
    CStr<12> OrderNo;          // VORTA: the municipality code
    CStr<3> TaxOffice;
    CStr<50> Note1;
    CStr<50> Note2;
    CStr<50> Note3;
};
#pragma pack(pop)
static_assert(sizeof(tPartner) == 586);
static_assert(offsetof(tPartner, Psc) == 152);
static_assert(offsetof(tPartner, Email) == 342);
static_assert(offsetof(tPartner, InvoicingPlace) == 383);
static_assert(offsetof(tPartner, Penalty) == 400);
static_assert(offsetof(tPartner, Note1) == 433);

inline constexpr int kPartnerFields = 30;
inline constexpr int kMaxPartners = 65535;
// The named lock under which partner numbers are handed out.
inline constexpr const char* kPartnerNumberLock = "ORGANIZA.CE";
extern const std::string kFileInUse;  // "Se souborem se pracuje"

// The eight personal fields, scrambled or unscrambled in place with gScrambleKey.
void ScramblePartner(tPartner& partner);
void UnscramblePartner(tPartner& partner);
// A record as it lies in the file looks stored in plain: its IČO bytes are digits and blanks
// while their unscrambled form is not. An IČO that is digits either way counts as scrambled.
bool PartnerStoredPlain(const tPartner& stored);
// Every record of the file that looks stored in plain is scrambled in place, from the last down
// to record from. The number of records written.
int ScramblePlainPartners(tHostFile& file, int from);

// The DIČ as the suite stores it: "CZ" for the old "nnn-" form, "SK" for the Slovak one with
// "/"; unchanged for the PRELK customers.
std::string NormalisePartnerDic(const std::string& dic);

// The customer switch VORTA: the firm name begins with it.
bool IsVortaFirm();

class TfOrg : public TfSoub {
public:
    TfOrg();

    tPartner Record{}, Shown{}, Template{};
    int SortColumn = 1;
    bool ActionsEnabled = false;  // after a Ctrl+click of a user who may lift restrictions
    bool IcoRefusalShown = false;  // "Chybné IČO" was shown for the field being left

    // The menu entries of the service actions, in menu order after d1..k1.
    tMenuItem &TiskPoukazek1, &OpravLV1, &ZvetsiOrg, &Mezeradoozn1, &Vorta20171, &Mezerujozn1, &Zasifruj1,
        &Desifruj1, &NaberCSV21, &NaberCSVQuarn1, &OpisLV1, &Mailadresy1, &DUVAOPRAVA1;

    // Sets the window up on the file (every call anew) and keeps the blank template.
    void OpenPartners(const std::string& fileName);

    void ReadDisplayRecord(int n) override;
    void WriteRecord(int n) override;
    std::string RowText(int n) override;
    std::string SearchText(int n) override;
    void NewRecord(int key) override;
    void DeleteRecord(int record) override;
    void SortByColumn(int column) override;
    void UseSortIndex1(int) override { SortByColumn(4); }
    void UseNaturalOrder(int) override { SortByColumn(1); }
    void KeyF5(int) override;
    void KeyF7(int record) override;
    void PrintList(int) override;
    void ShowFormHelp(int) override;
    void CtrlClick() override;
    void FieldChanged(int field, std::string& text) override;
    void FieldExit(int field, std::string& text) override;
    void FieldChecked(int field, std::string& text) override;
    void BeforeWrite() override;
    void AfterRead() override;

    // The service actions (codebooks/partner_actions.cpp).
    void RecodeNames();
    void NormaliseAllDic();
    void ExportEshopPartners();
    void ConvertFromMirdo();
    void RemoveSlashFromDic();
    void CompactMarked();
    void ListShortPostcodes();
    void RenumberPartners();
    void MovePriceListToNote();
    void GrowFile();
    void BlankBeforeMarkedNames();
    void RenumberVorta2017();
    void BlankMarked();
    void ScrambleMarkedPartners();
    void UnscrambleMarkedPartners();
    void ImportCsvOrlina();
    void ImportCsvQuarn();
    // The imports of a chosen file, read whole before a partner is added: a line short of the
    // fields its layout needs (Orlina: both; Quarn: up to the name, the columns after it then
    // empty) or with a text longer than its field refuses the file by name. Empty lines are
    // skipped.
    void ImportOrlinaFile(const std::string& path);
    void ImportQuarnFile(const std::string& path);
    void PrintMemberList();
    void WriteMailAddresses();
    void DuvaOpravaOrg();

    // Record n of the file as plain values, and a record written at n (the file grows when n is
    // past its end), scrambled when scrambling is on. I/O errors throw tIoError.
    tPartner ReadPartner(int n);
    void WritePartner(int n, tPartner partner);
    int FileCount();
    // The blank template carrying the number, as the record buffer.
    void BlankRecord(int number);
    // Writes the buffer as partner count + 1 at the end of the file; false (with the message)
    // when the number would pass 65,535. The caller holds the number lock.
    bool AppendPartner();
    // A service action that writes the file runs alone: with the exclusive lock, or not at all
    // ("Se souborem se pracuje"); the temporaries of a rewrite of the file killed before its
    // rename go first. Afterwards the window's shared lock and its file view are back.
    // false when another workstation works with the file, or an I/O error ended the action.
    bool RunExclusive(const std::string& caption, const std::function<void()>& action);

private:
    void DefinePartnerFields();
    void RepairPlainRecords();
    void ApplyRegisterLookups(const std::string& ico);
    void OpenRegisterPage(const std::string& key, const std::string& value);
    std::string EditorValue(int field);
    void ShowEditorValue(int field, const std::string& value);
};

// While it lives, positions of the window are records of the file: the list's sort index is
// left aside, as bulk work and marks go by record.
class tFileOrder {
public:
    explicit tFileOrder(TfSoub& window) : Window(window), Saved(window.SortIndexState[0]) {
        window.SortIndexState[0] = 0;
    }
    ~tFileOrder() {
        bool indexOpen = Saved >= 1 && Saved <= 4 && Window.SortIndexFiles[static_cast<std::size_t>(Saved)].IsOpen();
        Window.SortIndexState[0] = indexOpen ? Saved : 0;
    }
    tFileOrder(const tFileOrder&) = delete;
    tFileOrder& operator=(const tFileOrder&) = delete;

private:
    TfSoub& Window;
    int Saved;
};

TfOrg& fOrg();
// OpenPartners on the given file (all callers pass org.dta).
void OpenPartners(const std::string& fileName);
// OpenPartners("org.dta") for a run that only reads the partners: a missing register is not
// made, since an empty one would serve the suite's other programs as theirs; the I/O error
// names it.
void OpenPartnersToRead();
// Gives the stored-reports list its partner step. Called once at start.
void InstallPartnerRegister();
