#pragma once
// The firm and its operations, provZP.dta, in the record window Tfprovozy: the operation chosen
// there heads every line of the export for the outside waste program. New operations are
// appended; a deleted one keeps its place with the code "." until the register is closed, and
// that closing re-sorts the file by code when nobody else holds it.
#include "framework/record_window.h"
#include "runtime/codecs.h"

#include <cstddef>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct tOperation {           // one operation of provZP.dta, 530 bytes
    CStr<12> Code;            // "0" the firm as a whole
    CStr<8> Ico;
    CStr<6> Zuj;              // IČ ZUJ of the municipality, 500011-599999
    CStr<1> SubjectType;      // 1 firm, 2 foreign subject, 3 citizen, 4 municipality
    CStr<3> LegalForm;
    CStr<60> Name;
    CStr<6> Activity;
    CStr<12> RegisterNo;
    CStr<1> ReporterKind;     // blank does not report, 0 producer, 1 collective system, 2 representative
    CStr<48> Street;
    CStr<5> HouseNo;
    CStr<5> StreetNo;
    CStr<48> Place;
    CStr<5> Postcode;
    CStr<4> District;
    Real6 X, Y;
    CStr<30> FirstName, Surname;
    CStr<6> DialCode;
    CStr<15> Phone, Fax;
    CStr<40> Email;
    CStr<4> Premises, Vehicles;
    CStr<1> Collection;       // inclusion in the municipal collection: blank, 0, 1
    CStr<3> Citizens;
    CStr<120> Note;
};
#pragma pack(pop)
static_assert(sizeof(tOperation) == 530);
static_assert(offsetof(tOperation, Name) == 35);
static_assert(offsetof(tOperation, Street) == 118);
static_assert(offsetof(tOperation, Place) == 179);
static_assert(offsetof(tOperation, X) == 239);
static_assert(offsetof(tOperation, FirstName) == 251);
static_assert(offsetof(tOperation, Email) == 352);
static_assert(offsetof(tOperation, Collection) == 403);
static_assert(offsetof(tOperation, Note) == 409);

class Tfprovozy : public TfSoub {
public:
    Tfprovozy();
    tOperation Record{}, Shown{};
    std::vector<uint8_t> BlankTemplate;
    int ResortFlag = 0;       // 2 after a deletion: the closing re-sorts

    std::string RecordKey(int n) override;
    void NewRecord(int key) override;
    void DeleteRecord(int record) override;
    void FieldExit(int field, std::string& text) override;
    void FieldChanged(int field, std::string& text) override;
    void CloseList() override;

protected:
    void MarkDeleted() override;

private:
    bool CodeExists(const std::string& code);
    void FillOwnCompany();
    void PickMunicipalityCode(std::string& text);
};

Tfprovozy& fprovozy();

// Brings the file to the current layout, declares the fields and opens the register on it.
void OpenOperationsRegister(const std::string& fileName);
// The re-sort that a deletion asked for, then the close.
void CloseOperationsRegister();
void ResortOperations();
