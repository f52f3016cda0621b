#pragma once
// The Czech postcodes with municipality, post office and district: PSC.dta in the folder 2 of
// the program folder, shared by the suite's programs. The file is shipped in municipality and
// district order, not in search-key order, so an exact search may miss and the prefix scan, in
// file order, decides. The window never sorts it.
#include "framework/record_window.h"
#include "runtime/codecs.h"

#include <cstddef>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct tPostcode {            // one postcode of PSC.dta, 159 bytes
    CStr<5> Code;             // "....." marks a deleted record
    CStr<50> Municipality;
    CStr<50> PostOffice;
    CStr<50> District;
};
#pragma pack(pop)
static_assert(sizeof(tPostcode) == 159);
static_assert(offsetof(tPostcode, District) == 108);

// Accents stripped, upper-cased, every blank removed.
std::string PostcodeSearchKey(const std::string& text);

class Tfpsc : public TfSoub {
public:
    Tfpsc();
    tPostcode Record, Shown;
    tButton bObec{this, "bObec"};    // Ctrl+F3
    tButton bPosta{this, "bPosta"};  // Alt+F3
    std::vector<uint8_t> BlankTemplate;

    // "00000" when nothing is found; else the postcode, and the found record is the current one.
    std::string FindPostcodeByMunicipality(const std::string& municipality, const std::string& district);
    std::string FindPostcodeByPostOffice(const std::string& postOffice, const std::string& district);

    std::string RecordKey(int n) override;
    void NewRecord(int key) override;
    void EditRecord() override;
    void WriteRecord(int n) override;
    void CloseList() override;
    void AfterRowsDrawn() override;
    void KeyCtrlF3(int) override { PromptAndFind(false); }
    void UseSortIndex3(int) override { PromptAndFind(true); }  // Alt+F3

    // The town the Ctrl+F3 prompt offers first; the partner register puts its town here.
    std::string PromptTown;
    // The search keys of every record, read at the first search after the window was set up
    // or written: a run of searches (the municipalities' F5) reads the file once.
    void ForgetKeys() { Keys.clear(); }

protected:
    void MarkDeleted() override;

private:
    struct tKeys {
        std::string Municipality, PostOffice, District, Code;
    };
    std::vector<tKeys> Keys;

    void LoadKeys();
    std::string Find(const std::string& name, const std::string& district, bool byPostOffice);
    void PromptAndFind(bool byPostOffice);
};

Tfpsc& fPsc();

// Sets the window up over PSC.dta again and opens it.
void OpenPostcodes();
