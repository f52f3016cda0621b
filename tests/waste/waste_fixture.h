#pragma once
// A data folder of one firm's waste for the waste-chain tests. The waste warehouse 00090 is the
// only one in sk.par (DLSKV1); warehouse 00001 keeps stock of the same waste that must not count.
// Items (sk03.dta, sorted, then two appended since the last sort):
//   00001/000000001 150101 O  7 kg    another warehouse
//   00090/000000010 150101 O  2 kg    paper: a receipt of 5 and an issue of 3 under AN3
//   00090/000000011 170405 O  0 kg    iron: the partner cases, the excluded documents
//   00090/000000012 160104 O  1000 kg a code reported but never written to the line files
//   00090/000000013 (blank)   4 kg    no waste code
//   00090/000000099 200301 O  10 kg   tail: mixed municipal waste
//   00090/000000098 150102 O  0 kg    tail: plastics, only in the detailed data
// Partners (org.dta): 1 a Czech firm with its plant "P77", 2 a firm of Germany by its country.
// Municipalities (obce.dta, by name): Brno, Obec Lhota, Praha.
// Delivery notes of series 001 (dl001h.dta): 0000001 a German buyer, 0000002 a person in Brno,
// 0000003 a person in a town obce.dta does not know, 0000004 a Czech firm with its operation
// code in the notes and a postcode.
#include "closing/period_snapshot.h"
#include "codebooks/countries.h"
#include "codebooks/municipalities.h"
#include "codebooks/partners.h"
#include "documents/document_records.h"
#include "documents/order_export.h"
#include "framework/report_output.h"
#include "reports/report_files.h"
#include "reports/report_viewer.h"
#include "runtime/params.h"
#include "runtime/text_format.h"
#include "shell/closing_routines.h"
#include "shell/waste_routines.h"
#include "stock/stock_item.h"
#include "tests/framework/sort_faults.h"
#include "tests/golden_file.h"
#include "framework/merge_sort.h"
#include "tests/record_bytes.h"
#include "tests/shell/shell_fixture.h"
#include "waste/waste_records.h"

#include <cstdio>
#include <string>
#include <vector>

template <typename T>
std::string WasteBytes(const std::vector<T>& records) {
    return std::string(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(T));
}

template <typename T>
std::vector<T> WasteRecords(const std::string& bytes) {
    std::vector<T> records(bytes.size() / sizeof(T));
    if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * sizeof(T));
    return records;
}

inline tStockItem WasteItem(const std::string& warehouse, const std::string& number, const std::string& code,
                            double kilograms) {
    tStockItem item = BlankStockItem(false);
    item.Warehouse.Set(warehouse);
    item.ItemNo.Set(number);
    item.Name1.Set(Padded("Odpad " + number.substr(7), 20));
    item.Nomenclature.Set(Padded(code, 9));
    item.Quantity = kilograms;
    item.Unit.Set("kg  ");
    return item;
}

struct tWasteDocument {
    std::string Kind, Number, Date, Flags, Job, Outside;
    std::vector<std::pair<std::string, double>> Rows;  // item, kilograms
};

inline tPartner WastePartner(const std::string& ico, const std::string& dic, const std::string& name,
                             const std::string& town, const std::string& country, const std::string& ean) {
    tPartner p{};
    p.Ico.Set(ico);
    p.Dic.Set(dic);
    p.Adr1.Set(name);
    p.Adr4.Set(town);
    p.Psc.Set("60200");
    p.Adr5.Set(country);
    p.Ean.Set(ean);
    return p;
}

inline tMunicipality Municipality(const std::string& ico, const std::string& zuj, const std::string& orp,
                                  const std::string& name) {
    tMunicipality m{};
    m.Ico.Set(ico);
    m.Code.Set(zuj);
    m.Orp.Set(orp);
    m.Name.Set(name);
    m.SortName.Set(Padded(MunicipalitySortName(name), 30));
    return m;
}

inline tOrderExportHeader DeliveryNote(const std::string& number, const std::string& name, const std::string& town,
                                       const std::string& ico, const std::string& dic, const std::string& notes) {
    tOrderExportHeader h{};
    h.Number.Set(number);
    h.PartnerName.Set(name);
    h.Address1.Set("Hlavní 1"_cp);
    h.Address2.Set(town);
    h.Town.Set(town);
    h.Postcode.Set("11000");
    h.Ico.Set(ico);
    h.Dic.Set(dic);
    h.Notes.Set(notes);
    return h;
}

// One movement of =sk04.wrk as a line: its fields in brackets, so that a length shows.
inline std::string MovementText(const tWasteMovement& m) {
    char quantity[32];
    std::snprintf(quantity, sizeof quantity, "%.3f", double(m.Quantity));
    std::string text;
    for (const std::string& field :
         {m.Zero5.Get(), m.WasteCode.Get(), m.Zero6.Get(), m.Zero2.Get(), m.Zero5b.Get(), m.Date.Get(), m.Kind.Get(),
          m.Name1.Get(), m.Job.Get(), m.Name2.Get(), m.Ident.Get(), std::string(quantity), m.Town.Get(), m.Orp.Get(),
          m.Zuj.Get(), m.Blank1.Get(), m.Blank6.Get(), m.Operation.Get(), m.Empty2.Get(), m.Postcode.Get(),
          m.Address.Get()})
        text += "[" + field + "]";
    return text + "\n";
}

inline std::string SummaryText(const tWasteSummary& s) {
    std::string text = "[" + s.Key.Get() + "]";
    for (const Real6& q : s.Quantities) {
        char number[32];
        std::snprintf(number, sizeof number, " %g", double(q));
        text += number;
    }
    return text + " " + MovementText(s.Movement);
}

inline tWasteCode WasteCode(const std::string& code, const char* name) {
    tWasteCode c{};
    c.Code.Set(Padded(code, 9));
    c.Name.Set(Utf8ToCp1250(name));
    return c;
}
inline tHandlingMethod Handling(const std::string& code, const std::string& direction, const char* text) {
    tHandlingMethod h{};
    h.Code.Set(code);
    h.Direction.Set(direction);
    h.Description.Set(Utf8ToCp1250(text));
    return h;
}

// The documents of the open period, in posting order.
inline std::vector<tWasteDocument> WasteDocuments() {
    return {
        // receipt 5 + issue 3 of paper under AN3 from and to partner 1 of the register
        {"100", "PR0001", "100124", " ", "AN3  00001", "FA1", {{"000000010", 5}}},
        {"200", "VY0001", "120124", " ", "AN3  00001", "FA2", {{"000000010", 3}}},
        // no movement: excluded and cancelled (the snapshot takes them out of the iron's stock:
        // 10 kg), a revaluation, an item without a waste code, another warehouse's item
        {"100", "PR0002", "130124", "V", "AN3  00001", "FA3", {{"000000011", 50}}},
        {"200", "VY0002", "130124", "X", "AN3  00001", "FA4", {{"000000011", 60}}},
        {"300", "PC0001", "130124", " ", "AN3  00001", "FA5", {{"000000011", 70}}},
        {"100", "PR0003", "140124", " ", "AN3  00001", "FA6", {{"000000013", 80}, {"000000001", 90}}},
        // the delivery notes: a German buyer, a person in Brno, a person nowhere, a Czech firm
        {"200", "VY0003", "150124", " D", "BN3  00003", "0000001001", {{"000000011", 2000}}},
        {"100", "PR0004", "160124", " D", "AN3  00004", "0000002001", {{"000000011", 300}}},
        {"100", "PR0005", "170124", " D", "AN3  00005", "0000003001", {{"000000011", 40}}},
        {"200", "VY0004", "180124", " D", "AN3  00006", "0000004001", {{"000000099", 6}}},
        // small purchase and sale right after the firm's delivery note: nothing of it stays
        {"100", "PR0006", "190124", " ", "CN1       ", "", {{"000000099", 100}}},
        {"200", "VY0005", "200124", "U", "CN1       ", "", {{"000000099", 40}}},
        // a car wreck: reported, never in the line files
        {"100", "PR0007", "210124", " ", "AN3  00001", "FA7", {{"000000012", 1000}}},
        // the detailed data: the reversals of a negative receipt under BN6 and of a negative
        // issue under BN12, and a movement without a date, the last document: the year of the
        // report is the one of the document before it
        {"100", "PR0008", "220124", " ", "BN6  00001", "FA8", {{"000000098", -2000}}},
        {"200", "VY0006", "230124", " ", "BN12 00001", "FA9", {{"000000098", -500}}},
        {"100", "PR0009", "      ", " ", "AN3  00001", "FA10", {{"000000098", 250}}},
    };
}

inline void WriteWasteDocuments(const fs::path& data, const std::vector<tWasteDocument>& documents) {
    std::vector<tDocHeader> headers;
    std::vector<tDocRow> rows;
    for (const tWasteDocument& d : documents) {
        tDocHeader h = NewDocHeader();
        h.Warehouse.Set("00090");
        h.CostCentre.Set("00050");
        h.MovementKind.Set(d.Kind);
        h.DocNo.Set(d.Number);
        h.DocDate.Set(d.Date);
        h.Text.Set(Padded("Doklad " + d.Number, 20));
        h.Job.Set(d.Job);
        h.OutsideDocNo.Set(Padded(d.Outside, 10));
        h.Indicator.Set(Padded(d.Flags, 3));
        h.FirstRow = static_cast<int32_t>(rows.size());
        h.RowCount = static_cast<uint16_t>(d.Rows.size());
        h.Seq = static_cast<uint16_t>(headers.size() + 1);
        for (const auto& [item, kilograms] : d.Rows) {
            tDocRow row;
            row.HeaderSeq = h.Seq;
            row.Warehouse.Set("00090");
            row.MovementKind.Set(d.Kind);
            row.ItemNo.Set(item);
            row.Quantity = kilograms;
            row.Price = 1.0;
            row.Amount = kilograms;
            rows.push_back(row);
        }
        headers.push_back(h);
    }
    WriteBytes(data / "sk01h.dta", WasteBytes(headers));
    WriteBytes(data / "sk01r.dta", WasteBytes(rows));
}

// The folder described at the top, into the host folder of the data.
inline void WriteWasteFolder(const fs::path& data) {
    std::vector<tStockItem> items = {
        WasteItem("00001", "000000001", "150101 O", 7),  WasteItem("00090", "000000010", "150101 O", 2),
        WasteItem("00090", "000000011", "170405 O", 0),  WasteItem("00090", "000000012", "160104 O", 1000),
        WasteItem("00090", "000000013", "", 4),          WasteItem("00090", "000000099", "200301 O", 10),
        WasteItem("00090", "000000098", "150102 O", 0)};
    WriteBytes(data / "sk03.dta", WasteBytes(items));
    WriteWasteDocuments(data, WasteDocuments());
    WriteBytes(data / "org.dta",
               WasteBytes(std::vector<tPartner>{
                   WastePartner("25123456", "CZ25123456", "Sběrné suroviny a.s."_cp, "Ostrava", "", "P77"),
                   WastePartner("", "DE998877", "Schrott GmbH", "Dresden", "Deutschland", "")}));
    WriteBytes(data / "obce.dta",
               WasteBytes(std::vector<tMunicipality>{
                   Municipality("00044992", "CZ0642582786", "6202", "Brno"),
                   Municipality("00123456", "CZ0531571431", "5304", "Obec Lhota"),
                   Municipality("00064581", "CZ0100554782", "1100", "Praha")}));
    WriteBytes(data / "dl001h.dta",
               WasteBytes(std::vector<tOrderExportHeader>{
                   DeliveryNote("0000001", "Recycling AG", "Berlin", "", "DE123456789", ""),
                   DeliveryNote("0000002", "Jan Novák"_cp, "Brno", "", "", ""),
                   DeliveryNote("0000003", "Petr Malý"_cp, "Nikde", "", "", ""),
                   DeliveryNote("0000004", "Kovošrot s.r.o."_cp, "Praha", "27000111", "CZ27000111",
                                "PROVOZ:ZAVOD2;X:1")}));
    tCountry germany{};
    germany.Code.Set("DE   ");
    germany.Name.Set("Německo"_cp);
    WriteBytes(data / "Staty.dta", WasteBytes(std::vector<tCountry>{germany}));
    WriteBytes(data / "koodp.dta",
               WasteBytes(std::vector<tWasteCode>{WasteCode("150101 O", "Papírové obaly"),
                                                  WasteCode("160104 O", "Autovraky"),
                                                  WasteCode("170405 O", "Železo a ocel"),
                                                  WasteCode("200301 O", "Směsný komunální odpad")}));
    WriteBytes(data / "zpnak.dta",
               WasteBytes(std::vector<tHandlingMethod>{
                   Handling("AN3 ", "1", "Převzetí od jiné osoby"), Handling("AN3 ", "2", "Předání jiné osobě"),
                   Handling("BN3 ", "1", "Zpětný odběr"), Handling("CN1 ", "1", "Výkup od občanů")}));
    WriteBytes(data / "sk.par", "DLSKV1 : 00090\r\n");
}


class tWasteTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        InstallReportFiles();
        InstallReportViewer();
        InstallClosingRoutines();
        InstallWasteRoutines();
        ShellRoutines().WasteExportWindow = [this] { ++ExportWindows; };
        TallScreen();
        Ui().Clock.SetNow({2025, 1, 15, 8, 0, 0, 0});
        gPageLines = 60;
        gFirmName = "Ravoro test s.r.o.      ";
        WriteState("007", " ");
        WriteFolder();
    }
    void TearDown() override {
        SetReportOutput(nullptr);
        SetReportViewer(nullptr);
        ShellTest::TearDown();
    }

    void WriteFolder() { WriteWasteFolder(Data); }

    // Takes line n of the waste menu; the script goes on in what the line opened.
    tHeadless& TakeLine(int line) { return Ui().Wait(200).Click("SROT").DblClick("Entry" + std::to_string(line)); }
    // The warehouse dialog accepted as it stands.
    tHeadless& AcceptWarehouses() { return Ui().ExpectTop("fDotazy").Key(vkF2); }

    // A file of the current folder, its name in any case (work files are named both ways).
    fs::path LocalPath(const std::string& name) const {
        for (const auto& entry : fs::directory_iterator(Start))
            if (UpperCz(entry.path().filename().string()) == UpperCz(name)) return entry.path();
        return Start / name;
    }
    std::string Local(const std::string& name) const { return ReadBytes(LocalPath(name)); }
    bool LocalExists(const std::string& name) const { return fs::exists(LocalPath(name)); }
    // A full disk under the sort of the summary only: the movements are written by then, the
    // summary not yet.
    void FailTheSummarySort() {
        SetSortTestHooks(1, [this](int32_t) {
            if (LocalExists("sk04.wrk") && !LocalExists("SK05.wrk")) FillTheDiskUnderTheSortWorkFile();
        });
    }
    std::string Movements() const {
        std::string text;
        for (const tWasteMovement& m : WasteRecords<tWasteMovement>(Local("sk04.wrk"))) text += MovementText(m);
        return text;
    }
    std::string Summary(const std::string& name) const {
        std::string text;
        for (const tWasteSummary& s : WasteRecords<tWasteSummary>(Local(name))) text += SummaryText(s);
        return text;
    }
    bool Said(const std::string& text) const {
        for (const std::string& entry : Log.Log)
            if (entry.find(text) != std::string::npos) return true;
        return false;
    }

    int ExportWindows = 0;
};
