/*
 * Serves the partner editor's choices from the program's code lists and checks the partner
 * register against the municipalities of obce.dta. Typically a pick opens its list, shows it
 * modally, copies the chosen values out and closes the list again. The check asks the user, copies
 * the register to org.old, loads the municipality tables and then goes through the partners one by
 * one inside TfOrg::RunExclusive. Partners matched neither by town nor by postcode are left as
 * they were and listed in a report.
 */
#include "codebooks/partner_lists.h"

#include "codebooks/bank_accounts.h"
#include "codebooks/countries.h"
#include "codebooks/municipalities.h"
#include "codebooks/partner_pickers.h"
#include "codebooks/postal_order.h"
#include "codebooks/postcodes.h"
#include "codebooks/small_lists.h"
#include "framework/flash_window.h"
#include "framework/question_window.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "runtime/czech_text.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <cstring>
#include <vector>

// The key joins spellings that differ in case, accents, blanks or a district number: "Praha 5" and
// "PRAHA" both give PRAHA, while "Praha 10" gives PRAHA0.
std::string MunicipalityNameKey(const std::string& name) {
    std::string key;
    for (char c : RemoveSpaces(UpperCz(StripAccents(name))))
        if (c < '1' || c > '9') key += c;
    return key;
}

namespace {

// The municipalities of obce.dta, looked up by the name key and by the postcode. Both tables
// are sorted for their own key, the first in file order first among equals: obce.dta itself
// is in the order of the names with their blanks, in which a search by the key would miss.
class tMunicipalityTables {
public:
    // Meant for one call on a fresh object, as a second would append the same records again. A
    // missing or empty obce.dta leaves the tables empty, so lookups return nullptr; a read error
    // throws tIoError. Bytes after the last whole record are ignored.
    void Load() {
        // The layout conversion has to come before the read, since the bytes are copied straight
        // into tMunicipality.
        ConvertListLayout("obce.dta", "\\dlib\\obce_puv.pol", "\\dlib\\obce.pol");
        std::string bytes, file = DataPath("obce.dta");
        if (FileLength(file) > 0) {
            if (int error = ReadWholeFile(file, bytes); error != 0) throw tIoError(error, file);
        }
        for (std::size_t at = 0; at + sizeof(tMunicipality) <= bytes.size(); at += sizeof(tMunicipality)) {
            tMunicipality m;
            std::memcpy(&m, bytes.data() + at, sizeof m);
            All.push_back(m);
        }
        for (std::size_t i = 0; i < All.size(); ++i) {
            ByName.push_back({MunicipalityNameKey(All[i].Name.Get()), i});
            ByPostcode.push_back({All[i].Postcode.Get(), i});
        }
        std::stable_sort(ByName.begin(), ByName.end(), KeyLess);
        std::stable_sort(ByPostcode.begin(), ByPostcode.end(), KeyLess);
    }
    const tMunicipality* FindName(const std::string& key) const { return Find(ByName, key); }
    const tMunicipality* FindPostcode(const std::string& postcode) const { return Find(ByPostcode, postcode); }

private:
    using tEntry = std::pair<std::string, std::size_t>;
    static bool KeyLess(const tEntry& a, const tEntry& b) { return a.first < b.first; }
    // lower_bound may land on a larger key or on the end, hence both tests. The returned pointer
    // leads into All, so it is good only while the tables object lives.
    const tMunicipality* Find(const std::vector<tEntry>& table, const std::string& key) const {
        auto at = std::lower_bound(table.begin(), table.end(), tEntry{key, 0}, KeyLess);
        return at != table.end() && at->first == key ? &All[at->second] : nullptr;
    }
    std::vector<tMunicipality> All;
    std::vector<tEntry> ByName, ByPostcode;
};

bool PartnerListsIsBlank(const std::string& text) { return TrimRightBlanks(text).empty(); }

// The postcode is replaced whatever it was, but the code fills only a blank OrderNo. The IČO
// depends on the first four letters of Adr1: "Obec Lhota" gives OBEC and fills only a blank Ico,
// while MEST replaces one already there.
void TakeMunicipality(tPartner& partner, const tMunicipality& m) {
    partner.Psc = m.Postcode;
    if (PartnerListsIsBlank(partner.OrderNo.Get())) partner.OrderNo.Set(PadStr(m.Code.Get(), "L", " ", 12));
    std::string head = UpperCz(partner.Adr1.Get().substr(0, 4));
    if (PartnerListsIsBlank(partner.Ico.Get()) && head == "OBEC") partner.Ico = m.Ico;
    if (head == "MEST") partner.Ico = m.Ico;
}

// Chosen values are copied out before CloseList, and the out values stay untouched when a pick
// returns false.
class tCodebookPickers : public tPartnerPickers {
public:
    bool PickPostcode(const std::string& town, std::string& postcode) override {
        OpenPostcodes();
        Tfpsc& list = fPsc();
        list.PromptTown = town;
        bool chosen = ShowAndRead(list);
        if (chosen) postcode = list.Record.Code.Get();
        list.CloseList();
        return chosen;
    }
    bool PickCountry(std::string& country) override {
        OpenCountries();
        TfStaty& list = fStaty();
        bool chosen = ShowAndRead(list);
        if (chosen) country = list.Record.Name.Get();
        list.CloseList();
        return chosen;
    }
    bool PickMunicipality(tMunicipalityChoice& choice) override {
        OpenMunicipalities();
        TfObce& list = fObce();
        bool chosen = ShowAndRead(list);
        if (chosen) choice = {list.Record.Name.Get(), list.Record.Postcode.Get(), list.Record.Code.Get()};
        list.CloseList();
        return chosen;
    }
    bool PickBank(bool byCode, const std::string& typed, std::string& name, std::string& code) override {
        tBankCode bank;
        if (!ChooseBank(byCode, typed, bank)) return false;
        name = bank.Name.Get();
        code = bank.Code.Get();
        return true;
    }
    bool PickOwnAccount(int& row, std::string& bankName) override {
        OpenBankAccounts();
        TfBankKody& list = fBankKody();
        list.ShowModal();
        // Only Enter (13) on an existing row counts as a choice; leaving with another key does
        // not.
        bool chosen = list.LastKey == 13 && list.CurrentRecord > 0 && list.CurrentRecord <= list.RecordCount;
        if (chosen) {
            row = list.CurrentRecord;
            bankName = list.BankNameOfRow(row);
        }
        list.CloseList();
        return chosen;
    }
    // Opens the list without showing it, just to look up the name, and closes it again.
    std::string OwnAccountBankName(int row) override {
        OpenBankAccounts();
        std::string name = fBankKody().BankNameOfRow(row);
        fBankKody().CloseList();
        return name;
    }
    void CheckPostcodes(TfOrg& partners) override { CheckPartnerPostcodes(partners); }
    // The :: reaches the free function; without it the method would call itself without end.
    void PrintPostalOrders(TfOrg& partners) override { ::PrintPostalOrders(partners); }

private:
    // After ShowModal a CurrentRecord within 1..RecordCount counts as the choice, so an empty list
    // gives false. The read puts the chosen row into list.Record for the caller.
    static bool ShowAndRead(TfSoub& list) {
        list.ShowModal();
        if (list.CurrentRecord < 1 || list.CurrentRecord > list.RecordCount) return false;
        list.ReadRecord(list.CurrentRecord);
        return true;
    }
};

}  // namespace

void CheckPartnerPostcodes(TfOrg& partners) {
    if (!AskYesNo(10, 10, "Chcete v organizacích přepsat všechna PSČ z číselníků obcí?"_cp)) return;
    if (partners.RecordCount < 1) return;
    // Copied before the rewriting starts; taken later, org.old would hold changed records.
    CopyFile(partners.DataFilePath, DataPath("org.old"));
    tMunicipalityTables municipalities;
    municipalities.Load();
    OpenReport("PSC-ZUJ", 80);
    // RunExclusive itself tells the user of a refused lock or a tIoError, and the report below is
    // closed and shown in those cases too.
    partners.RunExclusive("Kontrola PSČ a IČZUJ"_cp, [&] {
        int count = partners.FileCount();
        for (int n = 1; n <= count; ++n) {
            if (n % 100 == 0) SetWaitProgress(count, n);
            tPartner partner = partners.ReadPartner(n);
            std::string dic = UpperCz(partner.Dic.Get());
            // A filled DIČ without CZ means a foreign partner and is passed over, as "SK123" would
            // be; a blank one counts as Czech.
            if (!dic.starts_with("CZ") && !PartnerListsIsBlank(dic)) continue;
            const tMunicipality* found = municipalities.FindName(MunicipalityNameKey(partner.Adr4.Get()));
            if (!found) found = municipalities.FindPostcode(partner.Psc.Get());
            if (!found) {
                PrintLine(FormatPic("#####", n) + ":" + partner.Adr4.Get() + "nenalezeno v souboru obce.dta");
                continue;
            }
            TakeMunicipality(partner, *found);
            partners.WritePartner(n, partner);
        }
    });
    CloseReport();
    ShowReport("PSC-ZUJ");
}

tPartnerPickers& CodeListPickers() {
    static tCodebookPickers pickers;
    return pickers;
}
