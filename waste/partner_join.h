#pragma once
// The partner of a waste document: from the delivery note of the suite's sales program that the
// document was made from (its municipality found in obce.dta or =obcei.wrk, a foreign partner by
// the country code of its VAT number), or else from the partner register by the number in the
// document's job field. Documents whose delivery note or municipality is missing get a line in
// the report CHYBDL, which the caller has open.
#include "codebooks/partners.h"
#include "codebooks/municipalities.h"
#include "documents/document_records.h"
#include "documents/order_export.h"
#include "runtime/record_file.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct tWastePartner {
    std::string Name = std::string(30, ' ');
    std::string Town = std::string(30, ' ');
    std::string Ident = std::string(12, ' ');
    std::string Orp = std::string(4, ' ');
    std::string Zuj = std::string(12, ' ');
};

class tWastePartnerJoin {
public:
    // org.dta, obce.dta and =obcei.wrk under shared locks for the join's life. They are read,
    // never made: one that cannot be opened raises the I/O error naming it, and nothing is created;
    // false, the fault shown, for one whose length is not whole records.
    bool Open();
    // The partner of the header; job (10 characters) gets its partner number adjusted. Each
    // document starts from a blank delivery-note record, so a document that resolves none never
    // carries another's operation code, postcode or address.
    tWastePartner Join(const tDocHeader& header, std::string& job);
    // Of the delivery-note record of the last join (blank when it resolved none).
    std::string OperationCode() const;
    std::string Postcode() const { return Note.Postcode.Get(); }
    std::string Address() const { return Note.Address2.Get(); }
    int MissingLines() const { return Missing; }
    // A delivery-note file that is not whole records was met (and named): the join is not sound.
    bool MetDamagedNotes() const { return DamagedNotes; }

private:
    void JoinDeliveryNote(const tDocHeader& header, const std::string& outside, tWastePartner& p, std::string& job);
    void JoinRegister(tWastePartner& p, std::string& job);
    void JoinMunicipalityByAddress(tWastePartner& p);
    const tMunicipality* FindByName(const std::string& line) const;
    const tMunicipality* FindByIco(const std::string& ico) const;
    struct tNoteFile {
        tRecFile File;
        std::vector<std::string> Numbers;  // the first field of each record, read once
    };
    tNoteFile* DeliveryNotes(const std::string& series);
    void PrintMissing(const tDocHeader& header, const std::string& outside, bool municipality);

    tRecFile PartnerFile;
    std::vector<tPartner> Partners;            // org.dta, read once
    std::vector<tMunicipality> ByName, ByIco;  // obce.dta and =obcei.wrk, read once
    std::map<std::string, std::unique_ptr<tNoteFile>> NoteFiles;
    tOrderExportHeader Note{};
    int Missing = 0;
    bool DamagedNotes = false;
};
