#pragma once
// The posting templates ("předkontace") of the suite, CI11.DTA: a numbered, named set of up to
// ten account lines, each a debit account and centre and a credit account and centre. The
// journal editor picks one for an entry's text and accounts. The file is kept in number order:
// every change (a new template, an edit, a deletion) writes the whole file anew with the record
// at its place while this workstation alone holds it, so a kill never loses or doubles a
// template. A deleted template keeps a blank number and stands first until the sort on leaving,
// which runs only while nobody else holds the file.
#include "framework/record_window.h"
#include "runtime/codecs.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct tTemplateLine {        // 26 bytes
    CStr<6> DebitAccount;
    CStr<5> DebitCentre;
    CStr<6> CreditAccount;
    CStr<5> CreditCentre;
};
struct tPostingTemplate {     // one template of CI11.DTA, 302 bytes
    CStr<3> Number;           // "000" form; three blanks: deleted
    CStr<30> Name;
    std::array<tTemplateLine, 10> Lines;
    CStr<6> ChangeDate;       // YYMMDD
};
#pragma pack(pop)
static_assert(sizeof(tTemplateLine) == 26);
static_assert(sizeof(tPostingTemplate) == 302);
static_assert(offsetof(tPostingTemplate, Name) == 4);
static_assert(offsetof(tPostingTemplate, Lines) == 35);
static_assert(offsetof(tPostingTemplate, ChangeDate) == 295);

inline constexpr const char* kPostingTemplateFile = "CI11.DTA";

class TfCis11 : public TfSoub {
public:
    TfCis11();

    tPostingTemplate Record{}, Shown{};
    std::vector<uint8_t> BlankTemplate;

    // Sets the window up (last record current); the caller shows it, reads the record chosen
    // and calls CloseList.
    void OpenPostingTemplates();
    // The file sorted by number, deleted templates dropped, equal numbers in file order.
    void SortTemplates();
    // "Opis": the report CI_OPIS.
    void PrintTemplates();

    std::string RecordKey(int n) override;
    std::string SearchText(int n) override;
    void CloseList() override;
    void EditRecord() override;
    void NewRecord(int key) override;
    void DeleteRecord(int record) override;

private:
    void DeclareFields();
    // The template in Record put into the file at its place by number: in place of record
    // replaced (0: a new one). True when the file was written.
    bool PlaceTemplate(int replaced);
};

TfCis11& fCis11();
