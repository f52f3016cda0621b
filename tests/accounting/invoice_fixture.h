/*
 * Builds invoice records in the current layouts and cuts them down to older ones, so that a test
 * can write both what a conversion reads and what it must produce. The record builders fill single
 * records and Bytes turns a vector of them into file contents. For an old file, OldFile passes
 * each record through OldRecord, which picks its fields by a layout list, and PolText writes the
 * same lists as the descriptions in dlib\. The lists must therefore follow the field order and
 * widths of the record types. InvoiceFilesTest sets up the folders and closes the shared windows
 * after each test.
 */
#pragma once
// The suite's invoice files as a test writes them: issued invoices and their VAT supplements,
// received invoices, and layout descriptions of their current and older layouts in the program
// folder's dlib\ (the start folder).
#include "tests/shell/shell_fixture.h"

#include "accounting/invoice_series.h"
#include "accounting/issued_invoices.h"
#include "accounting/received_invoice_series.h"
#include "accounting/received_invoices.h"
#include "runtime/file_switch.h"
#include "runtime/text_format.h"
#include "tests/record_bytes.h"

#include <set>

// An issued invoice: number, customer's partner number, DIČ. The first two texts hold their full
// width, as the module writes them and as the layout conversions check them.
inline tIssuedInvoice Invoice(const std::string& number, uint16_t partner = 0, const std::string& dic = "") {
    // The number needs at least three characters, since its last three go into the delivery note:
    // 1501000001 gives DL001, padded to 12. Fields not set here stay zero.
    tIssuedInvoice invoice{};
    invoice.Number.Set(number);
    invoice.DeliveryNote.Set(Padded("DL" + number.substr(number.size() - 3), 12));
    invoice.Partner = partner;
    invoice.Customer.Set("Odběratel "_cp + number);
    invoice.Dic.Set(dic);
    invoice.Total = 121.0;
    return invoice;
}

// Invoices first + 1 .. first + count, partner numbers as given by record (else 0).
inline std::string InvoiceFile(int64_t first, int count, const std::map<int, uint16_t>& partners = {}) {
    // Record n carries number first + n, so record position and the number's tail agree: first
    // 2401000000 puts 2401000123 at record 123. The lookup test relies on this. Leading zeros are
    // not kept: first 101000000 gives nine-digit numbers.
    std::vector<tIssuedInvoice> invoices;
    for (int n = 1; n <= count; ++n) {
        auto partner = partners.find(n);
        invoices.push_back(Invoice(std::to_string(first + n), partner == partners.end() ? 0 : partner->second));
    }
    return Bytes(invoices);
}

// The rest of the record is filled with a non-zero pattern, so a comparison of whole files notices
// if those bytes are cleared or lost.
inline tVatSupplement Supplement(const std::string& document, const std::string& dic) {
    tVatSupplement supplement{};
    supplement.Document.Set(document);
    supplement.Dic.Set(dic);
    std::memset(supplement.Rest, 0xA5, sizeof supplement.Rest);
    return supplement;
}

// A received invoice: its number in the series, issue date DDMMYY, supplier IČO.
inline tReceivedInvoice Received(int number, const std::string& issued, const std::string& ico = "") {
    // The supplier number is padded to its full width of 10, while the firm and the IČO keep the
    // length they are given.
    tReceivedInvoice invoice{};
    invoice.Number.Set(FormatPic("@@@@", number));
    invoice.SupplierNumber.Set(Padded("VS" + std::to_string(number), 10));
    invoice.IssueDate.Set(issued);
    invoice.Ico.Set(ico);
    invoice.Firm.Set("Dodavatel");
    return invoice;
}

// Only the last record takes lastDate, and only when one is given; with a count of 1 that is the
// sole record. Each IČO is made from the record's own number, which tells the records apart.
inline std::string ReceivedFile(int count, const std::string& firstDate, const std::string& lastDate = "") {
    std::vector<tReceivedInvoice> invoices;
    for (int n = 1; n <= count; ++n)
        invoices.push_back(Received(n, n == count && !lastDate.empty() ? lastDate : firstDate, FormatPic("@@@@@@@@", n)));
    return Bytes(invoices);
}

// A field of a layout description: its name and its type ("S10", "W", "R").
struct tPolField {
    std::string Name, Type;
};

// The order and widths here must match tIssuedInvoice byte for byte, because OldRecord finds each
// field by adding up the sizes before it. The 39 fields take 570 bytes. Window tests address the
// same fields by position counted from 1: Odber is 8, Ucet 32, Rezerva 34 and Dic 36.
inline std::vector<tPolField> IssuedLayout() {
    std::vector<tPolField> fields = {{"Cislo", "S10"}, {"DodList", "S12"}, {"DZdan", "S6"}, {"DVyst", "S6"},
                                     {"DSplat", "S6"}, {"DZapl", "S6"},    {"Stred", "S5"}, {"Odber", "W"},
                                     {"Nazev", "S30"}, {"Adr2", "S30"},    {"Adr3", "S30"}, {"Adr4", "S30"},
                                     {"Adr5", "S30"},  {"Psc", "S5"},      {"Predmet", "S30"}};
    for (const char* amount : {"Zaklad", "Dan", "Zaklad1", "Dan1", "Zaklad2", "Dan2", "Nulove", "Osvob", "Celkem", "Zapl"})
        fields.push_back({amount, "R"});
    std::vector<tPolField> rest = {{"Mena", "S3"},   {"Kurz", "R"},      {"CelkemCm", "R"}, {"ZaplCm", "R"},
                                   {"Penale", "R"},  {"Ind", "S4"},      {"Ucet", "S6"},    {"Stred2", "S5"},
                                   {"Rezerva", "S10"}, {"Vyjimky", "S30"}, {"Dic", "S16"},  {"Cdd", "S60"},
                                   {"Rezerva2", "S30"}, {"Rezerva3", "S60"}};
    fields.insert(fields.end(), rest.begin(), rest.end());
    return fields;
}

// Takes the list by value and returns the shortened copy, with the remaining fields in their
// order. A name that is not in the list is ignored without notice.
inline std::vector<tPolField> Without(std::vector<tPolField> fields, std::set<std::string> names) {
    std::erase_if(fields, [&](const tPolField& field) { return names.count(field.Name) > 0; });
    return fields;
}

// Before the VAT identification and the tax document number; before the second reduced rate.
inline std::vector<tPolField> IssuedLayout2016() { return Without(IssuedLayout(), {"Dic", "Cdd"}); }
// Built on the 2016 list, so it lacks four fields in all: 570 bytes less 17 and 61 for Dic and Cdd
// is 492, less two amounts of 6 is 480.
inline std::vector<tPolField> IssuedLayout2014() { return Without(IssuedLayout2016(), {"Zaklad2", "Dan2"}); }

// Must match tReceivedInvoice in the same way. Counted from 1, Org is field 3, Ucet 24, Ico 26 and
// Pozn2 38.
inline std::vector<tPolField> ReceivedLayout() {
    std::vector<tPolField> fields = {{"Cislo", "S4"}, {"Vs", "S10"}, {"Org", "W"}, {"Ks", "S4"}};
    for (const char* date : {"DVyst", "DZdan", "DPln", "DSplat", "DPrij", "DZapl"}) fields.push_back({date, "S6"});
    fields.push_back({"Predmet", "S40"});
    for (const char* amount : {"Z2", "D2", "Z1", "D1", "Z3", "D3", "BezDane", "Celkem", "Prikaz", "Zapl"})
        fields.push_back({amount, "R"});
    std::vector<tPolField> rest = {{"Blok", "S1"},  {"Ind", "S5"},   {"Ucet", "S6"},   {"Stred", "S5"}, {"Ico", "S8"},
                                   {"Dic", "S16"},  {"Firma", "S30"}, {"Adr2", "S30"}, {"Adr3", "S30"}, {"Adr4", "S30"},
                                   {"Psc", "S5"},   {"Konto", "S19"}, {"Banka", "S4"}, {"Ss", "S10"},   {"Fu", "S3"},
                                   {"Pozn1", "S50"}, {"Pozn2", "S50"}};
    fields.insert(fields.end(), rest.begin(), rest.end());
    return fields;
}
inline std::vector<tPolField> ReceivedLayout2014() { return Without(ReceivedLayout(), {"Dic"}); }

// Text fields get a semicolon and an \"X\" after their type, the others two empty pairs of quotes:
// Odber becomes the line Odber: W \"\" \"\". Lines end in CR LF.
inline std::string PolText(const std::vector<tPolField>& fields) {
    std::string text;
    for (const tPolField& field : fields)
        text += field.Name + ": " + field.Type + (field.Type[0] == 'S' ? "; \"\" \"X\"\r\n" : " \"\" \"\"\r\n");
    return text;
}

// A record laid out by a description, from the current layout's record: the fields it names,
// in its order.
inline std::string OldRecord(const std::string& current, const std::vector<tPolField>& all,
                             const std::vector<tPolField>& old) {
    // A text field takes one byte more than its width, so S10 is 11 bytes; W takes 2 and R takes
    // 6.
    auto size = [](const tPolField& field) { return field.Type[0] == 'S' ? std::stoi(field.Type.substr(1)) + 1 : field.Type == "W" ? 2 : 6; };
    std::map<std::string, std::string> bytes;
    std::size_t at = 0;
    for (const tPolField& field : all) {
        // Slices are kept by name, so names within the full list must be unique, or a later field
        // would replace an earlier one.
        bytes[field.Name] = current.substr(at, static_cast<std::size_t>(size(field)));
        at += static_cast<std::size_t>(size(field));
    }
    std::string record;
    // A name missing from the full list adds nothing and silently shortens the record, so an old
    // layout may only use names of the current one.
    for (const tPolField& field : old) record += bytes[field.Name];
    return record;
}

// Each record is packed alone and cut by itself, since offsets are counted from the start of one
// record. The full list must describe T's current layout.
template <class T>
std::string OldFile(const std::vector<T>& records, const std::vector<tPolField>& all, const std::vector<tPolField>& old) {
    std::string file;
    for (const T& record : records) file += OldRecord(Bytes(std::vector<T>{record}), all, old);
    return file;
}

class InvoiceFilesTest : public ShellTest {
protected:
    // The base set-up runs first, as the dlib folder is created under the Start folder it
    // provides.
    void SetUp() override {
        ShellTest::SetUp();
        Ui();
        fs::create_directories(Start / "dlib");
    }
    // The hook, the windows and the cash book mode are shared by the whole process, so they are
    // reset here or the next test would inherit them. The windows close before the base class
    // tears down.
    void TearDown() override {
        SetFileSwitchHook({});
        CloseInvoiceFiles();
        fRadyOF().CloseList();
        fDFRady().CloseList();
        fDFD().CloseList();
        gCashBookMode = false;
        ShellTest::TearDown();
    }

    // An existing description of the same name is replaced, so a test can describe a layout again.
    void Describe(const std::string& name, const std::vector<tPolField>& fields) {
        WriteBytes(Start / "dlib" / name, PolText(fields));
    }
    void DescribeIssued() {
        Describe("of.pol", IssuedLayout());
        Describe("of2016.pol", IssuedLayout2016());
        Describe("of2014.pol", IssuedLayout2014());
    }
    void DescribeReceived() {
        Describe("df.pol", ReceivedLayout());
        Describe("df2014.pol", ReceivedLayout2014());
    }
    // With these markers standing, opening the series table does not convert the issued invoice
    // files, so a test can write files in any state and find them unchanged.
    void MarkConversionsDone() {
        WriteBytes(Data / "OFKonv.dta", "Konverze2015 : Ano\r\n");
        WriteBytes(Data / "OFKonv16.dta", "Konverze2016 : Ano\r\n");
        WriteBytes(Data / "2011Konv.dta", "Konverze2014 : Ano\r\n");
    }
    // The data folder's file names, without the share table and the protocol.
    std::set<std::string> DataNames() const {
        // Comparing this set before and after a step shows whether the step created or removed a
        // file. The two exclusions are files that the running program may write by itself.
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(Data)) {
            std::string name = entry.path().filename().string();
            if (name != "PROTOKOL.PRT" && name.rfind("FOT.", 0) != 0) names.insert(name);
        }
        return names;
    }
    std::string Protocol() const { return ReadBytes(Data / "PROTOKOL.PRT"); }
    // Counts log lines, not occurrences: a line holding the text twice counts once.
    int Shown(const std::string& text) const {
        return static_cast<int>(std::count_if(Log.Log.begin(), Log.Log.end(),
                                              [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }
};
