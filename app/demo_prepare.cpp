// Prepares the demo installation that `make run` starts the program on: a start folder and a
// data folder under the given demo folder, and the drive table and installation settings file
// that map drive C: and drive-less paths into it, so that everything the program writes stays
// inside the demo folder. What exists already is left as it is; the drive table and the
// settings file hold the demo folder's absolute path, so they are written again whenever that
// text differs (a moved checkout still works) and otherwise left untouched.
#include "codebooks/activities.h"
#include "codebooks/chart_of_accounts.h"
#include "codebooks/cost_centres.h"
#include "codebooks/movement_keys.h"
#include "codebooks/postcodes.h"
#include "codebooks/small_lists.h"
#include "framework/warehouse_state.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/record_file.h"
#include "stock/reservations.h"
#include "stock/stock_groups.h"
#include "stock/stock_item.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Binary mode lets the bytes out as they were built, since the callers bring their own "\r\n" or
// raw records. An existing file is replaced whole, so a caller that must keep one tests for it
// first.
void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// folder is put straight before the file name, so it is either empty or ends with a backslash. A
// non-zero error becomes an exception, which main reports before it gives up the run.
void SetDemoJob(const std::string& folder, const std::string& key, const std::string& value) {
    if (int error = SetJobParamIn(folder, key, value))
        throw std::runtime_error(folder + "master.job cannot be written (error " + std::to_string(error) + ")");
}

// A file rewritten at each start would change its modification time for nothing.
void WriteTextWhenChanged(const fs::path& file, const std::string& text) {
    std::ifstream in(file, std::ios::binary);
    std::string old{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A missing file also reads as an empty text. The is_open test tells the two apart, so that an
    // empty text would still create its file.
    if (in.is_open() && old == text) return;
    WriteText(file, text);
}

void PrepareStartFolder(const fs::path& start) {
    if (!fs::exists(start / "master.job")) {
        // The firm's name is cut into pieces of at most 8 characters: "Demo fir" + "ma s.r.o" +
        // "." reads "Demo firma s.r.o.". Only the first pair names its type; the braced ones after
        // it are built as the same type.
        for (auto [key, value] : {std::pair{"UZIVATEL", "01"}, {"ZAK1", "Demo fir"}, {"ZAK2", "ma s.r.o"},
                                  {"ZAK3", "."}, {"MENA", "CZK"}, {"DAN1", "12"}, {"DAN2", "21"}, {"DAN3", "0"}})
            SetDemoJob("", key, value);
    }
    // The path is relative to the start folder and leads to the data folder beside it, so the demo
    // folder can be moved without a change here.
    if (!fs::exists(start / "data.adr")) WriteText(start / "data.adr", "..\\data\\\r\n");
    if (!fs::exists(start / "JMENA.tab")) {
        std::string names;
        // A hundred records of 25 bytes, each a length byte and 24 characters filled up with
        // blanks. Record 1, the user "01" of master.job, gets the length 13, the 13 characters of
        // the name and 11 blanks; every other record has the length 0 and 24 blanks. The position
        // is the user's number, so the empty record 0 must stay.
        for (int n = 0; n < 100; ++n) {
            std::string name = n == 1 ? "Demo uživatel"_cp : "";
            names += static_cast<char>(name.size()) + name + std::string(24 - name.size(), ' ');
        }
        WriteText(start / "JMENA.tab", names);
    }
}

void PrepareDataFolder(const fs::path& data) {
    if (fs::exists(data / kWarehouseStateFile)) return;
    tWarehouseState state = NewWarehouseState();
    tRecFile f;
    // Opened by its bare name, unlike the test above: the runtime finds the folder, so the drive
    // table and the start folder have to be ready before this is called.
    OpenRecFile(f, kWarehouseStateFile, "O", sizeof state);
    if (!f.IsOpen()) throw std::runtime_error("sk02.dta cannot be created");
    WriteRec(f, &state);
    CloseRecFile(f);
}

// Converted first and measured afterwards, so width counts code-page bytes and the cut cannot
// split an accented letter. Blanks for the whole width are added before the cut, which also serves
// an empty text: "Šroub M6" at 20 gives 8 characters and 12 blanks, "" at 30 gives 30 blanks.
std::string Pad(const char* utf8, std::size_t width) {
    return (Utf8ToCp1250(utf8) + std::string(width, ' ')).substr(0, width);
}

// A code list of the data folder, in key order, written only when it does not exist yet.
template <typename T>
void WriteCodeList(const fs::path& data, const char* name, const std::vector<T>& records) {
    // The records go out as their bytes in memory, one after another and with no header, so T must
    // have exactly the layout of the file. Nothing is sorted here: the caller has to give the
    // records in key order.
    if (fs::exists(data / name)) return;
    std::string bytes;
    for (const T& record : records) bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    WriteText(data / name, bytes);
}

tCostCentre DemoCentre(const char* code, const char* name, const char* heading, const char* account) {
    tCostCentre c;
    c.Code.Set(code);
    c.Name.Set(Pad(name, 30));
    c.Name2.Set(Pad("", 30));
    c.Heading.Set(heading);
    c.Type.Set(" ");
    c.Account.Set(Pad(account, 6));
    c.Activity.Set("   ");
    c.ItemFrom.Set("      ");
    c.ItemTo.Set("      ");
    // A constant and not today's date, so that demo installations made on different days hold the
    // same bytes.
    c.ChangeDate.Set("260101");
    return c;
}

tAccount DemoAccount(const char* number, const char* name) {
    tAccount a;
    a.Account.Set(number);
    a.Name.Set(Pad(name, 30));
    a.BalanceDebit = a.BalanceCredit = a.Result21 = a.Result22 = a.Result24 = a.Result25 = a.FurtherLine = CStr<3>("   ");
    a.TaxResult = a.Correction = a.OpenItem = CStr<1>(" ");
    a.ChangeDate.Set("260101");
    return a;
}

tMovementKey DemoMovementKey(const char* code, const char* name, const char* account) {
    tMovementKey k;
    k.Code.Set(code);
    k.Name.Set(Pad(name, 30));
    tMovementAccounts row;
    row.StockAccount = row.Account = row.DeviationAccount = CStr<6>("      ");
    row.CentreFlag.Set(" ");
    // Rows 3 to 9 are filled while row is still blank; the loop below then gives rows 0 to 2 their
    // accounts. Setting the account first would carry it into the rows that are to stay empty.
    for (std::size_t i = 3; i < 10; ++i) k.Rows[i] = row;
    // One row for each demo warehouse's stock account, so that receipts and issues work in all.
    row.Account.Set(account);
    std::size_t i = 0;
    for (const char* stock : {"112000", "131000", "132000"}) {
        row.StockAccount.Set(stock);
        k.Rows[i++] = row;
    }
    k.ChangeDate.Set("260101");
    return k;
}

tActivity DemoActivity(const char* code, const char* name) {
    tActivity a;
    a.Code.Set(Pad(code, 20));
    a.Name1.Set(Pad(name, 50));
    a.Name2.Set(Pad("", 50));
    a.ChangeDate.Set("260101");
    return a;
}

void PrepareCodeLists(const fs::path& data) {
    // The lists lean on one another: the stock accounts of centres 00001 to 00003 are the ones
    // each movement key has a row for, and every account named by a centre or a key is in the
    // chart of accounts. A new warehouse with another stock account needs a row in DemoMovementKey
    // and an account in CI10.DTA. Each list is written in ascending order of its codes.
    WriteCodeList(data, "CI30.DTA",
                  std::vector<tCostCentre>{DemoCentre("00000", "Sklady", "A", ""),
                                           DemoCentre("00001", "Hlavní sklad"_utf8, " ", "131000"),
                                           DemoCentre("00002", "Sklad materiálu"_utf8, " ", "112000"),
                                           DemoCentre("00003", "Prodejna", " ", "132000")});
    WriteCodeList(data, "CI10.DTA",
                  std::vector<tAccount>{DemoAccount("112000", "Materiál na skladě"_utf8),
                                        DemoAccount("131000", "Pořízení zásob"_utf8),
                                        DemoAccount("132000", "Zboží na skladě"_utf8),
                                        DemoAccount("321000", "Dodavatelé"_utf8),
                                        DemoAccount("501000", "Spotřeba materiálu"_utf8),
                                        DemoAccount("504000", "Prodané zboží"_utf8),
                                        DemoAccount("581000", "Změna stavu zásob"_utf8)});
    WriteCodeList(data, "CI15.DTA",
                  std::vector<tMovementKey>{DemoMovementKey("100", "Příjem na sklad"_utf8, "131000"),
                                            DemoMovementKey("101", "Příjem od dodavatele"_utf8, "321000"),
                                            DemoMovementKey("200", "Výdej do spotřeby"_utf8, "501000"),
                                            DemoMovementKey("201", "Výdej na zakázku"_utf8, "501000"),
                                            DemoMovementKey("300", "Přecenění"_utf8, "581000")});
    WriteCodeList(data, "CI36.DTA",
                  std::vector<tActivity>{DemoActivity("Z001", "Údržba budovy"_utf8),
                                         DemoActivity("Z002", "Zakázka pro zákazníka"_utf8)});
}

// A few dozen items in two of the demo warehouses, in key order as the register keeps them.
void PrepareStockItems(const fs::path& data) {
    if (fs::exists(data / "sk03.dta")) return;
    // names, units and groups run in parallel, 15 entries each, read with the same index: entry 10
    // is "Hmoždinka 8", in "ks", of group "KOT". An item added to one has to be added to all
    // three, and the loop's bound raised.
    static const char* const names[] = {"Šroub M6"_utf8, "Šroub M8"_utf8, "Matice M6", "Matice M8", "Podložka 6"_utf8,
                                        "Podložka 8"_utf8, "Hřebík 50"_utf8, "Hřebík 80"_utf8, "Vrut 4x40", "Vrut 5x60",
                                        "Hmoždinka 8"_utf8, "Kotva 10", "Lepidlo", "Silikon", "Páska"_utf8};
    static const char* const units[] = {"ks", "ks", "ks", "ks", "ks", "ks", "kg", "kg", "ks", "ks",
                                        "ks", "ks", "l", "ks", "ks"};
    static const char* const groups[] = {"SPO", "SPO", "SPO", "SPO", "SPO", "SPO", "HRE", "HRE", "SPO", "SPO",
                                         "KOT", "KOT", "CHE", "CHE", "CHE"};
    std::string bytes;
    int n = 0;
    for (const char* warehouse : {"00001", "00002"}) {
        // i starts again in each warehouse and n runs on from 0 to 29, so both warehouses hold the
        // same item numbers with different amounts. Warehouse outside and number inside gives the
        // key order.
        for (int i = 0; i < 15; ++i, ++n) {
            tStockItem item = BlankStockItem(false);
            item.Warehouse.Set(warehouse);
            std::string number = std::to_string(1001 + i);
            // Filled with zeros to 9 characters, 1001 becomes "000001001", so that the order of
            // the texts is the order of the numbers. PrepareReservations names its items in this
            // form.
            item.ItemNo.Set(std::string(9 - number.size(), '0') + number);
            item.Name1.Set(Pad(names[i], 20));
            item.Unit.Set(Pad(units[i], 4));
            item.Group.Set(groups[i]);
            // Amounts that vary but come out the same at each run: whole quantities below 120,
            // prices from 2.5 to 41.5. "Šroub M6" has n = 0 in the first warehouse, hence quantity
            // 0 at 2.5; in the second n = 15 gives 555 % 120 = 75 at 2.5 + 195 % 40 = 37.5, a
            // value of 2812.5.
            double quantity = (n * 37) % 120;
            double price = 2.5 + (n * 13) % 40;
            item.Quantity = quantity;
            item.Price = price;
            item.Value = quantity * price;
            item.SalesPrice1 = price * 1.3;
            item.VatRateNo.Set("01");
            item.LastReceipt.Set("020126");
            bytes.append(reinterpret_cast<const char*>(&item), sizeof item);
        }
    }
    WriteText(data / "sk03.dta", bytes);
}

// The groups of the demo items, in code order, with a few units to convert to.
void PrepareGroups(const fs::path& data) {
    if (fs::exists(data / kGroupFile)) return;
    struct tDemoGroup {
        const char *Code, *Name, *Unit, *Unit1;
        double Factor1;
    };
    std::string bytes;
    // The codes are the ones PrepareStockItems gives its items. The factor says how many of the
    // group's unit make one of the other unit: 1000 kg to 1 t.
    for (const tDemoGroup& g : {tDemoGroup{"CHE", "Chemie", "ks", "bal", 12}, {"HRE", "Hřebíky"_utf8, "kg", "t", 1000},
                                {"KOT", "Kotvení"_utf8, "ks", "bal", 50}, {"SPO", "Spojovací materiál"_utf8, "ks", "bal", 100}}) {
        tStockGroup group{};
        group.Code.Set(g.Code);
        group.Name.Set(Pad(g.Name, 25));
        group.GroupUnit.Set(Pad(g.Unit, 10));
        // All unit names are blanked first and the first one is named afterwards; the other way
        // round its name would be lost. The remaining units keep the factor that group{} gave
        // them.
        for (tGroupUnit& unit : group.Units) unit.Unit.Set(std::string(10, ' '));
        group.Units[0].Unit.Set(Pad(g.Unit1, 10));
        group.Units[0].Factor = g.Factor1;
        bytes.append(reinterpret_cast<const char*>(&group), sizeof group);
    }
    WriteText(data / kGroupFile, bytes);
}

// Two reservations, and the switch that shows them in the item register.
void PrepareReservations(const fs::path& data) {
    if (fs::exists(data / "skrez.dta")) return;
    std::string bytes;
    // Both tuples must come out as the same type for the list to compile, so the quantities are
    // written as doubles. Number and name repeat items of PrepareStockItems: 000001013 is its
    // thirteenth, "Lepidlo".
    for (auto [item, name, quantity, until, whom] :
         {std::tuple{"000001001", "Šroub M6"_utf8, 40.0, "261231", "Stavba Sever"},
          std::tuple{"000001013", "Lepidlo", 2.0, "270115", "Dílna"_utf8}}) {
        tReservation r{};
        r.Warehouse.Set("00001");
        r.ItemNo.Set(item);
        r.Name.Set(Pad(name, 20));
        r.Quantity = quantity;
        r.Until.Set(until);
        r.Time.Set("120000");
        r.ForWhom.Set(Pad(whom, 50));
        bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    WriteText(data / "skrez.dta", bytes);
    // Reached only when the reservations have just been written: a user who later changes the
    // switch finds it unchanged by the next run. The folder is relative to the start folder, which
    // must be the current one.
    SetDemoJob("..\\data\\", "SKREZERV", "A");
}

// The lines of a text file of the repository's installation folder, without comments.
std::vector<std::string> InstallLines(const std::string& name) {
    // The folder is fixed when the program is built, so the repository must still be there
    // whenever a table has to be made.
    std::ifstream in(fs::path(RAVORO_INSTALL_DIR) / name);
    if (!in) throw std::runtime_error(name + " is missing from " RAVORO_INSTALL_DIR);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // getline takes off only the "\n". The "\r" goes before the test for an empty line, so
        // that a blank line with "\r\n" is dropped too, and a caller that adds its own "\r\n" does
        // not double it. A "#" starts a comment only as the first character.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    }
    return lines;
}

// Empty columns are kept: "a||b" gives "a", "" and "b", and a line without a bar gives one column.
// The callers read them with at(), so a line with too few columns stops the run with an exception.
std::vector<std::string> Columns(const std::string& line) {
    std::vector<std::string> columns;
    std::size_t start = 0;
    for (std::size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1)
        columns.push_back(line.substr(start, bar - start));
    columns.push_back(line.substr(start));
    return columns;
}

// The layout descriptions of the current record layouts and the suite's shared tables 2\PSC.dta
// and 2\KodyBank.dta (small samples), in the program folder.
void PrepareProgramTables(const fs::path& start) {
    for (const char* description :
         {"dlib/obce.pol", "dlib/fma.pol", "dlib/provozy.pol", "dlib/zpnak.pol", "mz/zakmuv.pol"}) {
        fs::path target = start / description;
        if (fs::exists(target)) continue;
        fs::create_directories(target.parent_path());
        std::string text;
        for (const std::string& line : InstallLines(description)) text += Utf8ToCp1250(line) + "\r\n";
        WriteText(target, text);
    }
    fs::create_directories(start / "2");
    // Tested here as well as in WriteCodeList, so that the text is read only while the table is
    // missing. The table is written after all lines have been read: a bad line leaves no file
    // behind, and the next run tries again.
    if (!fs::exists(start / "2" / "PSC.dta")) {
        std::vector<tPostcode> postcodes;
        for (const std::string& line : InstallLines("2/psc.txt")) {
            std::vector<std::string> c = Columns(line);
            tPostcode p;
            p.Code.Set(c.at(0));
            p.Municipality.Set(Pad(c.at(1).c_str(), 50));
            p.PostOffice.Set(Pad(c.at(2).c_str(), 50));
            p.District.Set(Pad(c.at(3).c_str(), 50));
            postcodes.push_back(p);
        }
        WriteCodeList(start / "2", "PSC.dta", postcodes);
    }
    if (!fs::exists(start / "2" / "KodyBank.dta")) {
        std::vector<tBankCode> banks;
        for (const std::string& line : InstallLines("2/kodybank.txt")) {
            std::vector<std::string> c = Columns(line);
            tBankCode b;
            b.Name.Set(Pad(c.at(0).c_str(), 50));
            b.Code.Set(c.at(1));
            b.Swift.Set(Pad(c.at(2).c_str(), 35));
            banks.push_back(b);
        }
        WriteCodeList(start / "2", "KodyBank.dta", banks);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // "--help" and any other option are asked of the program, never a folder to make.
    if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: ravoro-demo <demo folder>\n");
        return 2;
    }
    try {
        // Made absolute before the current folder changes below: a relative path would from then
        // on be looked for inside the start folder, and drives.conf would hold a path that depends
        // on where the program was started.
        fs::path demo = fs::absolute(argv[1]);
        fs::create_directories(demo / "start");
        fs::create_directories(demo / "data");
        WriteTextWhenChanged(demo / "drives.conf",
                             "# written by ravoro-demo\nC=" + demo.string() + "\n\\=" + demo.string() + "\n");
        WriteTextWhenChanged(demo / "ravoro.conf", "# the demo installation: every setting at its shipped value\n");
        // The table must be written before it is loaded, and loaded before the steps below that
        // open files through the runtime.
        LoadDriveTable((demo / "drives.conf").string());
        fs::current_path(demo / "start");
        PrepareStartFolder(demo / "start");
        PrepareProgramTables(demo / "start");
        PrepareDataFolder(demo / "data");
        PrepareCodeLists(demo / "data");
        PrepareStockItems(demo / "data");
        PrepareGroups(demo / "data");
        PrepareReservations(demo / "data");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ravoro-demo: %s\n", error.what());
        // 1 is a preparation that failed, 2 a wrong command line. What was made before the failure
        // stays, and the next run passes over it by the same existence tests.
        return 1;
    }
    return 0;
}
