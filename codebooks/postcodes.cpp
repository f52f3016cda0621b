/*
 * Searches and edits a file of postcode records through a record window. OpenPostcodes points the
 * window's buffers at Record and Shown, defines the four fields and opens the file; it has to run
 * before a search, which reads through that window. A search turns the wanted name and district
 * into a key without accents, case or blanks and compares it with keys held in memory for the
 * whole file. Those keys are loaded when a search needs them and dropped when a record is written
 * or the list is closed, so a later search sees the new contents.
 */
#include "codebooks/postcodes.h"

#include "framework/dialog_results.h"
#include "framework/field_declarations.h"
#include "framework/prompt_window.h"
#include "platform/io_error.h"
#include "platform/codepage.h"
#include "runtime/czech_text.h"
#include "runtime/folders.h"
#include "runtime/search_sort.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace {

// Stripping and raising map each byte to one byte, so the key is one pass through a table;
// a run of searches over 20,000 postcodes computes many of them.
const std::array<char, 256>& SearchKeyTable() {
    // Built once, at the first call; later calls share the same table.
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int c = 0; c < 256; ++c) {
            std::string one = UpperCz(StripAccents(std::string(1, static_cast<char>(c))));
            // A byte whose conversion does not come back as exactly one byte stands for itself, so
            // all 256 values have an entry.
            t[static_cast<std::size_t>(c)] = one.size() == 1 ? one[0] : static_cast<char>(c);
        }
        return t;
    }();
    return table;
}

}  // namespace

std::string PostcodeSearchKey(const std::string& text) {
    const std::array<char, 256>& table = SearchKeyTable();
    std::string key;
    key.reserve(text.size());
    for (char c : text) {
        // Accented letters lie above 127 in code page 1250 and char may be signed; without the
        // cast they would index before the start of the table.
        char mapped = table[static_cast<uint8_t>(c)];
        // Only the blank is dropped; hyphens and digits stay, so "Frýdek-Místek" gives
        // "FRYDEK-MISTEK".
        if (mapped != ' ') key += mapped;
    }
    return key;
}

Tfpsc::Tfpsc() : TfSoub("fPsc") {
    Caption = "PSČ - obec-pošta-okres"_cp;
    bObec.Caption = "Ctrl+F3 = Hledej PSČ (podle-obec,okres)"_cp;
    bPosta.Caption = "Alt+F3 = Hledej PSČ (podle-pošta,okres)"_cp;
    bObec.OnClick = [this](tControl&) { PromptAndFind(false); };
    bPosta.OnClick = [this](tControl&) { PromptAndFind(true); };
}

std::string Tfpsc::RecordKey(int n) {
    ReadRecord(n);
    return {};
}

// The template fills the buffer before the base class takes over, and DataChanged is set last so
// that it holds whatever the base call leaves in it.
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
    // An edited name leaves the record count as it was, which the size check in Find cannot
    // notice, so the keys must be dropped here.
    ForgetKeys();
}

void Tfpsc::CloseList() {
    ForgetKeys();
    TfSoub::CloseList();
}

void Tfpsc::AfterRowsDrawn() {
    bObec.SetBounds(lKolik.Left + lKolik.Width + 8, lKolik.Top, 320, 18);
    bPosta.SetBounds(bObec.Left + bObec.Width + 8, lKolik.Top, 320, 18);
}

// Changes only the buffer. The template has to come first, since it covers the whole record and
// would overwrite the dots in Code.
void Tfpsc::MarkDeleted() {
    std::copy(BlankTemplate.begin(), BlankTemplate.end(), MainBuffer);
    Record.Code.Set(".....");
}

void Tfpsc::LoadKeys() {
    Keys.clear();
    Keys.reserve(static_cast<std::size_t>(std::max(RecordCount, 0)));
    std::string bytes(static_cast<std::size_t>(std::max(RecordCount, 0)) * sizeof(tPostcode), '\0');
    std::size_t got = 0;
    // One read takes the whole file; a negative RecordCount counts as an empty one.
    if (int error = DataFile.ReadAt(bytes.data(), bytes.size(), 0, got); error != 0) throw tIoError(error, DataFilePath);
    // Only whole records become keys: a file shorter than expected ends the loop at the last
    // complete one. Record n starts at byte (n - 1) * 159.
    for (std::size_t at = 0; at + sizeof(tPostcode) <= got; at += sizeof(tPostcode)) {
        tPostcode record;
        std::memcpy(&record, bytes.data() + at, sizeof record);
        Keys.push_back({PostcodeSearchKey(record.Municipality.Get()), PostcodeSearchKey(record.PostOffice.Get()),
                        PostcodeSearchKey(record.District.Get()), record.Code.Get()});
    }
}

// The exact search first, by FindKey, although the file is not in key order: it finds what it
// finds. Then the first record in file order whose name (municipality: cut to the length of
// the name sought; post office: whole) and district (cut to the length of the district
// sought) give the key sought. The cuts shape only the comparison.
std::string Tfpsc::Find(const std::string& name, const std::string& district, bool byPostOffice) {
    // A differing count means the keys were dropped or never loaded. With no records both sides
    // are 0 and nothing is read.
    if (Keys.size() != static_cast<std::size_t>(std::max(RecordCount, 0))) LoadKeys();
    bool withDistrict = !RemoveSpaces(district).empty();
    std::string nameKey = PostcodeSearchKey(name), districtKey = withDistrict ? PostcodeSearchKey(district) : "";
    std::string key = nameKey + districtKey;
    int count = static_cast<int>(Keys.size());
    // Record numbers run from 1 and Keys from 0, hence n - 1. A result below 1 is a miss and lets
    // the scan below run.
    int found = FindKey(key, 1, count, 0, [&](int n) {
        const tKeys& k = Keys[static_cast<std::size_t>(n - 1)];
        return withDistrict ? k.Municipality + k.District : k.Municipality;
    });
    std::size_t nameLength = RemoveSpaces(name).size(), districtLength = RemoveSpaces(district).size();
    for (int n = 1; found < 1 && n <= count; ++n) {
        const tKeys& k = Keys[static_cast<std::size_t>(n - 1)];
        std::string_view recordName = byPostOffice ? k.PostOffice : k.Municipality;
        // "Brn" gives the key "BRN" and length 3, so "BRNO" is cut to "BRN" and matches. A blank
        // municipality cuts the name to nothing, and the district alone decides. The views point
        // into Keys, which must not change during the scan.
        if (!byPostOffice && nameLength < recordName.size()) recordName = recordName.substr(0, nameLength);
        std::string_view recordDistrict = withDistrict ? std::string_view(k.District).substr(0, std::min(districtLength, k.District.size())) : "";
        // The sizes are compared first; that also keeps the second compare's start position within
        // the key, where a larger one would throw.
        if (key.size() == recordName.size() + recordDistrict.size() && key.compare(0, recordName.size(), recordName) == 0 &&
            key.compare(recordName.size(), std::string::npos, recordDistrict) == 0)
            found = n;
    }
    if (found < 1) return "00000";
    // The record is made current and then read, because the code returned comes from Record, not
    // from the keys.
    GoToRecord(found, 0);
    ReadRecord(found);
    return Record.Code.Get();
}

void Tfpsc::PromptAndFind(bool byPostOffice) {
    // The offered town is padded or cut to exactly 50 characters, the width of the field.
    std::string town = (PromptTown + std::string(50, ' ')).substr(0, 50);
    std::vector<std::string> pairs = {byPostOffice ? "Pošta"_cp : "Obec", byPostOffice ? std::string(50, ' ') : town,
                                      "Okres", std::string(50, ' ')};
    if (!PromptFields(10, 10, NoDialogCallback, byPostOffice ? "Hledaná pošta"_cp : "Hledaná obec"_cp, pairs)) return;
    // The answers are copied out of the shared gAnswers before the search starts.
    std::string name = gAnswers[0], district = gAnswers[1];
    if (byPostOffice) FindPostcodeByPostOffice(name, district);
    else FindPostcodeByMunicipality(name, district);
    GoToRecord(CurrentRecord, 0);
    sgRol.SetFocus();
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
        // The initial text also gives the field's width: 50 blanks for a CStr<50>, five zeros for
        // the code.
        DefineField(f.FieldDescriptors.Field(i), Utf8ToCp1250(caption), 2, i, type, initial, 0, 0, "");
    };
    define(1, "PSČ   "_utf8, "P", "00000");
    define(2, "Obec  ", "X", std::string(50, ' '));
    define(3, "Pošta "_utf8, "X", std::string(50, ' '));
    define(4, "Okres ", "X", std::string(50, ' '));
    // Taken literally: the "=" stops the window resolving it in the data folder.
    std::string file = ProgPath("\\2\\PSC.dta");
    file.insert(0, 1, '=');
    f.OpenRecordWindow(file, " PSČ - obec-pošta-okres "_cp, " F1-Help F4-Nová "_cp,
                       " PSČ - obec-pošta-okres "_cp, " F2=zápis  Esc=nic "_cp, 1, 1, 80, 20, 0xD0FFD0, clBlack, 45, 1,
                       90, 15, 0xD0FFD0, clBlack, 1, sizeof(tPostcode), 4, -1);
    // The template that NewRecord and MarkDeleted copy is taken from the freshly packed buffer,
    // before any of them can run on this opening.
    f.PackRecord();
    f.BlankTemplate.assign(f.MainBuffer, f.MainBuffer + sizeof(tPostcode));
    f.ForgetKeys();
}
