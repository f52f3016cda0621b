#include "codebooks/postcodes.h"

#include "framework/field_declarations.h"
#include "platform/codepage.h"
#include "runtime/czech_text.h"
#include "runtime/folders.h"
#include "runtime/search_sort.h"
#include "runtime/text_format.h"

#include <algorithm>

std::string PostcodeSearchKey(const std::string& text) { return RemoveSpaces(UpperCz(StripAccents(text))); }

Tfpsc::Tfpsc() : TfSoub("fPsc") { Caption = "PSČ - obec-pošta-okres"_cp; }

std::string Tfpsc::RecordKey(int n) {
    ReadRecord(n);
    return {};
}

void Tfpsc::NewRecord(int key) {
    std::copy(BlankTemplate.begin(), BlankTemplate.end(), MainBuffer);
    TfSoub::NewRecord(key);
    DataChanged = true;
}

void Tfpsc::EditRecord() {
    DataChanged = false;
    TfSoub::EditRecord();
}

void Tfpsc::WriteRecord(int n) {
    TfSoub::WriteRecord(n);
    DataChanged = false;
}

void Tfpsc::MarkDeleted() {
    std::copy(BlankTemplate.begin(), BlankTemplate.end(), MainBuffer);
    Record.Code.Set(".....");
}

std::string Tfpsc::Find(const std::string& name, const std::string& district, bool byPostOffice) {
    std::string wantedDistrict = RemoveSpaces(district);
    std::string key = PostcodeSearchKey(name + (wantedDistrict.empty() ? "" : district));
    int found = FindKey(key, 1, RecordCount, 0, [&](int n) {
        ReadRecord(n);
        return PostcodeSearchKey(Record.Municipality.Get() + (wantedDistrict.empty() ? "" : Record.District.Get()));
    });
    std::size_t nameLength = RemoveSpaces(name).size();
    for (int n = 1; found < 1 && n <= RecordCount; ++n) {
        ReadRecord(n);
        // The cuts only shape the comparison; the record itself is not changed.
        std::string recordDistrict =
            wantedDistrict.empty() ? "" : RemoveSpaces(Record.District.Get()).substr(0, wantedDistrict.size());
        std::string recordName = RemoveSpaces((byPostOffice ? Record.PostOffice : Record.Municipality).Get());
        if (!byPostOffice && nameLength < recordName.size()) recordName.resize(nameLength);
        if (PostcodeSearchKey(name + district) == PostcodeSearchKey(recordName + recordDistrict)) found = n;
    }
    if (found < 1) return "00000";
    GoToRecord(found, 0);
    ReadRecord(found);
    return Record.Code.Get();
}

std::string Tfpsc::FindPostcodeByMunicipality(const std::string& municipality, const std::string& district) {
    return Find(municipality, district, false);
}

std::string Tfpsc::FindPostcodeByPostOffice(const std::string& postOffice, const std::string& district) {
    return Find(postOffice, district, true);
}

Tfpsc& fPsc() {
    static Tfpsc form;
    return form;
}

void OpenPostcodes() {
    Tfpsc& f = fPsc();
    f.MainBuffer = reinterpret_cast<uint8_t*>(&f.Record);
    f.DisplayBuffer = reinterpret_cast<uint8_t*>(&f.Shown);
    f.FieldDescriptors.Allocate(4);
    auto define = [&f](int i, const char* caption, const char* type, const std::string& initial) {
        DefineField(f.FieldDescriptors.Field(i), Utf8ToCp1250(caption), 2, i, type, initial, 0, 0, "");
    };
    define(1, "PSČ   ", "P", "00000");
    define(2, "Obec  ", "X", std::string(50, ' '));
    define(3, "Pošta ", "X", std::string(50, ' '));
    define(4, "Okres ", "X", std::string(50, ' '));
    // Taken literally: the "=" stops the window resolving it in the data folder.
    std::string file = ProgPath("\\2\\PSC.dta");
    file.insert(0, 1, '=');
    f.OpenRecordWindow(file, " PSČ - obec-pošta-okres "_cp, " F1-Help F4-Nová "_cp,
                       " PSČ - obec-pošta-okres "_cp, " F2=zápis  Esc=nic "_cp, 1, 1, 80, 20, 0xD0FFD0, clBlack, 45, 1,
                       90, 15, 0xD0FFD0, clBlack, 1, sizeof(tPostcode), 4, -1);
    f.PackRecord();
    f.BlankTemplate.assign(f.MainBuffer, f.MainBuffer + sizeof(tPostcode));
}
