/*
 * Finds the partner behind a waste document and fills in its name, town, identification and
 * municipality codes, adjusting the partner number inside the job text on the way. Open loads the
 * partner register and both orderings of the municipalities into memory and has to succeed before
 * Join is called. Join then takes one of two routes: the delivery note, when the document is
 * marked for one and its file is usable, or the register record that the job points to. Either
 * route leaves what it found in Note, from which the operation code, postcode and address are
 * answered until the next Join.
 */
#include "waste/partner_join.h"

#include "codebooks/countries.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/number_parse.h"
#include "runtime/outside_names.h"
#include "runtime/search_sort.h"
#include "runtime/text_format.h"
#include "waste/waste_records.h"
#include "waste/waste_text.h"

namespace {

// The whole file, for look-ups by halving; the shared lock stays with the caller's open file.
template <class T>
std::vector<T> ReadAll(tRecFile& file) {
    std::vector<T> records(static_cast<std::size_t>(file.RecCount));
    // Records count from 1 in the file and from 0 in the vector, so record n lands at index n - 1.
    if (!records.empty()) ReadRecsAt(file, 1, file.RecCount, records.data());
    return records;
}

// Characters 5 to 9 of the job hold the partner number; replacing exactly five of them keeps the
// rest in place. A job shorter than 5 characters would throw here.
void SetPartnerNumber(std::string& job, std::string_view number) { job.replace(5, 5, Fit(number, 5)); }

std::string UpperPrefix(const std::string& dic) { return UpperCz(dic.substr(0, std::min<std::size_t>(2, dic.size()))); }

// A foreign partner: the country code of its VAT number stands for the identification.
void MakeForeign(tWastePartner& p, std::string& job, const std::string& dic, const std::string& country) {
    // A VAT number starting with DE and the country Germany give the name "DE Germany" and the
    // identification "DE". Town and municipality code found earlier are wiped, so this has to be
    // the last step of either route.
    std::string code = dic.substr(0, std::min<std::size_t>(2, dic.size()));
    SetPartnerNumber(job, "1");
    p.Name = Fit(code + " " + country, 30);
    p.Orp = "CIZI";
    p.Town = std::string(30, ' ');
    p.Ident = Fit(UpperCz(code), 12);
    p.Zuj = std::string(12, ' ');
}

}  // namespace

bool tWastePartnerJoin::Open() {
    OpenRecFileToRead(PartnerFile, "org.dta", sizeof(tPartner));
    tRecFile municipalities, index;
    OpenRecFileToRead(municipalities, "obce.dta", sizeof(tMunicipality));
    OpenRecFileToRead(index, kMunicipalityIndexFile, sizeof(tMunicipality));
    if (!HasWholeRecords(PartnerFile) || !HasWholeRecords(municipalities)) return false;
    Partners = ReadAll<tPartner>(PartnerFile);
    ByName = ReadAll<tMunicipality>(municipalities);
    ByIco = ReadAll<tMunicipality>(index);
    return true;
}

std::string tWastePartnerJoin::OperationCode() const { return ExtractKeyValue("PROVOZ", Note.Notes.Get(), ";"); }

tWastePartner tWastePartnerJoin::Join(const tDocHeader& header, std::string& job) {
    tWastePartner p;
    Note = tOrderExportHeader{};
    // Seven characters of note number, then three of series: "0001234abc" is note 0001234 in
    // dlabch.dta.
    std::string outside = Fit(header.OutsideDocNo.Get(), 10);
    if (IsBlank(outside)) return p;
    std::string flags = Fit(header.Indicator.Get(), 3);
    // The series comes from the document: only a plain name is looked for.
    std::string notes = "dl" + outside.substr(7, 3) + "h.dta";
    // The name is tested before a path is built from it. A file under 2 bytes does not count, and
    // the document goes to the register instead.
    if (flags[1] == 'D' && PlainFileName(notes) && FileLength(DataPath(notes)) >= 2)
        JoinDeliveryNote(header, outside, p, job);
    else
        JoinRegister(p, job);
    return p;
}

void tWastePartnerJoin::JoinDeliveryNote(const tDocHeader& header, const std::string& outside, tWastePartner& p,
                                         std::string& job) {
    tNoteFile* notes = DeliveryNotes(outside.substr(7, 3));
    if (!notes) return;
    // The halving needs Numbers in ascending order. Positions run from 1, and a result below 1
    // means not found.
    int found = FindKey(outside.substr(0, 7), 1, static_cast<int>(notes->Numbers.size()), 0,
                        [notes](int n) { return notes->Numbers[static_cast<std::size_t>(n - 1)]; });
    // A note missing from an existing file is reported and leaves the partner blank; the register
    // is not tried in its place.
    if (found < 1) {
        PrintMissing(header, outside, false);
        return;
    }
    tOrderExportHeader note;
    SeekRec(notes->File, found);
    ReadRec(notes->File, &note);
    Note = note;
    p.Name = Fit(note.PartnerName.Get(), 30);
    p.Town = Fit(note.Town.Get(), 30);
    p.Ident = Fit(note.Ico.Get(), 8) + "    ";
    std::string dic = note.Dic.Get();
    bool dicBlank = IsBlank(dic), identBlank = IsBlank(p.Ident);
    if (identBlank && dicBlank) {  // a person: the town of the address names the municipality
        // The first line that names a municipality wins: its data replace the person's, and the
        // job gets the partner number 99999.
        for (const std::string& line : {note.Address1.Get(), note.Address2.Get(), note.Town.Get()}) {
            if (const tMunicipality* m = FindByName(line)) {
                p.Ident = Fit(m->Ico.Get(), 12);
                p.Zuj = Fit(m->Code.Get(), 12);
                p.Orp = Fit(m->Orp.Get(), 4);
                p.Town = Fit(m->Name.Get(), 30);
                p.Name = std::string(30, ' ');
                SetPartnerNumber(job, "99999");
                return;
            }
        }
        SetPartnerNumber(job, "");
        PrintMissing(header, outside, true);
        return;
    }
    // An identification that belongs to a municipality settles the matter only when there is no
    // VAT number. With one, the note's name is put back and the address lines may still replace
    // the municipality codes.
    bool byAddress = true;
    if (const tMunicipality* m = FindByIco(p.Ident.substr(0, 8))) {  // the partner is a municipality
        p.Town = Fit(m->Name.Get(), 30);
        p.Name = std::string(30, ' ');
        p.Zuj = Fit(m->Code.Get(), 12);
        p.Orp = Fit(m->Orp.Get(), 4);
        if (dicBlank)
            byAddress = false;
        else
            p.Name = Fit(note.PartnerName.Get(), 30);
    }
    if (byAddress) {
        const std::string lines[3] = {note.Address1.Get(), note.Address2.Get(), note.Town.Get()};
        for (int i = 0; i < 3; ++i) {
            const tMunicipality* m = FindByName(lines[i]);
            if (!m) continue;
            // A matching address line becomes the town as it was written; a match on the third
            // line leaves the town already set.
            if (i < 2) p.Town = Fit(lines[i], 30);
            p.Zuj = Fit(m->Code.Get(), 12);
            p.Orp = Fit(m->Orp.Get(), 4);
            break;
        }
    }
    if (dicBlank) return;
    if (UpperPrefix(dic) == "CZ") {
        if (identBlank) SetPartnerNumber(job, "");
        return;
    }
    std::string country;
    CountryName(dic.substr(0, std::min<std::size_t>(2, dic.size())), country);
    MakeForeign(p, job, dic, country);
}

void tWastePartnerJoin::JoinRegister(tWastePartner& p, std::string& job) {
    int number = StrToInt0(job.substr(5, 5));
    if (number < 1 || number > static_cast<int>(Partners.size())) return;
    tPartner partner = Partners[static_cast<std::size_t>(number - 1)];
    p.Name = Fit(partner.Adr1.Get(), 30);
    p.Town = Fit(partner.Adr4.Get(), 30);
    // Filling Note from the register record lets OperationCode, Postcode and Address answer the
    // same way on both routes.
    Note.Notes.Set("PROVOZ:" + partner.Ean.Get());
    Note.Address2 = partner.Adr4;
    Note.Postcode = partner.Psc;
    p.Ident = Fit(partner.Ico.Get(), 8) + "    ";
    p.Orp = "****";
    std::string dic = partner.Dic.Get();
    bool czech = IsBlank(dic) || UpperPrefix(dic) == "CZ";
    if (IsBlank(p.Ident) && czech) SetPartnerNumber(job, "");
    // A filled Adr5 makes the partner foreign even when its VAT number is blank or Czech;
    // MakeForeign then also replaces the "****" set above.
    if (!IsBlank(partner.Adr5.Get()) || !czech) MakeForeign(p, job, dic, partner.Adr5.Get());
}

const tMunicipality* tWastePartnerJoin::FindByName(const std::string& line) const {
    std::string key = TrimRightBlanks(MunicipalitySortName(line));
    // Trailing blanks are cut on both sides, so the field width does not affect the comparison.
    // ByName has to be in SortName order.
    int n = FindKey(key, 1, static_cast<int>(ByName.size()), 0,
                    [this](int i) { return TrimRightBlanks(ByName[i - 1].SortName.Get()); });
    return n < 1 ? nullptr : &ByName[n - 1];
}

const tMunicipality* tWastePartnerJoin::FindByIco(const std::string& ico) const {
    int n = FindKey(ico, 1, static_cast<int>(ByIco.size()), 0, [this](int i) { return ByIco[i - 1].Ico.Get(); });
    return n < 1 ? nullptr : &ByIco[n - 1];
}

tWastePartnerJoin::tNoteFile* tWastePartnerJoin::DeliveryNotes(const std::string& series) {
    // The entry is stored before the file is opened, so a series that could not be opened is
    // remembered too and not tried again for later documents.
    std::unique_ptr<tNoteFile>& notes = NoteFiles[series];
    if (!notes) {
        notes = std::make_unique<tNoteFile>();
        OpenRecFile(notes->File, "dl" + series + "h.dta", "i", sizeof(tOrderExportHeader));
        if (notes->File.IsOpen() && !HasWholeRecords(notes->File)) DamagedNotes = true;
        // Records are read in file order, so a position found in Numbers can go straight to
        // SeekRec.
        while (notes->File.IsOpen() && !RecEof(notes->File))
            notes->Numbers.push_back(static_cast<const tOrderExportHeader*>(ScanRecInPlace(notes->File))->Number.Get());
    }
    return notes->File.IsOpen() ? notes.get() : nullptr;
}

void tWastePartnerJoin::PrintMissing(const tDocHeader& header, const std::string& outside, bool municipality) {
    PrintLine(outside.substr(7, 3) + " " + outside.substr(0, 7) + " " + Fit(header.DocNo.Get(), 6) + " " +
              Fit(header.DocDate.Get(), 6) + " " + Fit(header.MovementKind.Get(), 3) + " " + Fit(header.Text.Get(), 20) +
              (municipality ? " Nenalezena obec" : ""));
    ++Missing;
}
