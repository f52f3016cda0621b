/*
 * Exports the marked journal entries as a text file of fixed-width lines for PAP. PapExport checks
 * the organisation number, asks for the kind, period and folder, and then writes two header lines
 * and up to two lines for each marked entry. The writer turns one entry into its debit and credit
 * lines and looks up partners through files it holds open for its lifetime. Everything goes into a
 * replacement file that is committed at the end, and the marks are cleared after that.
 */
#include "accounting/pap_export.h"

#include "accounting/invoice_series.h"
#include "accounting/journal_corrections.h"
#include "accounting/journal_editor.h"
#include "accounting/received_invoices.h"
#include "codebooks/code_list.h"
#include "codebooks/partners.h"
#include "framework/folder_pickers.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/outside_names.h"
#include "runtime/params.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* kNoPartner = "0000000000000";
// Equal to PapAmount(0), so the unused amount column of a line keeps its width.
constexpr const char* kEmptyAmount = "000000000000000000 ";

bool PapExportAllDigits(const std::string& text, std::size_t length) {
    return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Hundredths of a crown, halves away from zero, in 18 digits and a sign place.
std::string PapAmount(int64_t stored) {
    // Division cuts towards zero, so 50 is added away from zero first: 12350 gives 124 and -12350
    // gives -124, written with the minus behind the digits. A 64-bit value leaves at most 17
    // digits, so 18 suffice.
    int64_t hundredths = (stored < 0 ? stored - 50 : stored + 50) / 100;
    std::string digits = std::to_string(hundredths < 0 ? -hundredths : hundredths);
    return std::string(18 - std::min<std::size_t>(18, digits.size()), '0') + digits + (hundredths < 0 ? "-" : " ");
}

std::string HeaderLine(const std::string& text) { return PadStr(text, "L", " ", 64) + "\r\n"; }

class tPapWriter {
public:
    explicit tPapWriter(tReplacementFile& out) : Out(out) { OpenPartnersToRead(); }
    // The destructor closes the files also when an exception leaves the export halfway. Copying is
    // forbidden because each copy would close them again.
    ~tPapWriter() {
        CloseInvoiceFiles();
        fOrg().CloseList();
    }
    tPapWriter(const tPapWriter&) = delete;
    tPapWriter& operator=(const tPapWriter&) = delete;

    // The lines of one entry; 0 or the write error.
    int Entry(tJournalEntry e) {
        if (e.Agenda.Get() == "SA") return 0;
        // The entry is a copy, so blanking account 701000 here leaves the journal as it is; that
        // side then gives no line.
        for (auto* account : {&e.DebitAccount, &e.CreditAccount})
            if (account->Get() == "701000") account->Set(kNoAccount);
        // Debit comes before credit. An entry with one account gives one line, and one with none
        // gives nothing and still counts as success.
        for (bool debit : {true, false}) {
            std::string account = (debit ? e.DebitAccount : e.CreditAccount).Get();
            if (account == kNoAccount) continue;
            if (int error = Out.Append(Line(e, FitText(account, 6), debit))) return error;
        }
        return 0;
    }

private:
    tReplacementFile& Out;
    tSupplierReader Suppliers;

    std::string Line(const tJournalEntry& e, const std::string& account, bool debit) {
        std::string synthetic = account.substr(0, 3), analytic = account.substr(3, 3), balance = "000";
        // Accounts starting with 5 or higher lose their own analytic part: "501100" goes out as
        // 501 and 300. The case of 343 cannot overlap with this, as it starts with 3.
        if (synthetic[0] > '4') analytic = "300";
        if (synthetic == "343") {
            analytic = debit ? "025" : "035";
            balance = debit ? "201" : "240";
        }
        std::string amount = PapAmount(e.Amount);
        // The pieces add up to 99 characters before the line end, so each must keep its exact
        // width. The amount goes into the first amount column for debit and the second for credit.
        return "E/@" + FitText(e.Date.Get(), 2) + PapUp(e.Up.Get()) + "000" + synthetic + "0" +
               analytic + "00" + "000000" + "0000" + balance + "00000000" + "0000" + Partner(e, synthetic) +
               (debit ? amount : kEmptyAmount) + (debit ? kEmptyAmount : amount) + "\r\n";
    }

    std::string Partner(const tJournalEntry& e, const std::string& synthetic) {
        std::optional<std::string> field;
        if (synthetic == "321" || synthetic == "314") {
            if (std::optional<std::string> ico = Suppliers.Ico(e.Pairing.Get()))
                field = "00000" + PadStr(RemoveSpaces(*ico), "P", "0", 8);
        } else if (synthetic == "311") {
            field = CustomerPartnerField(e.Pairing.Get(), fOrg());
        }
        return field ? PadStr(*field, "L", "0", 13) : kNoPartner;
    }
};

// Two digits, asked again until they are; nothing when the user leaves the question.
std::optional<std::string> AskPeriod() {
    // The month before the one in UCDAT is offered: 6 gives "05" and 1 gives "00". A missing value
    // gives "-1", which the check below refuses until the user corrects it.
    int month = StrToInt0(GetJobParamIn(DataPath(""), "UCDAT")) - 1;
    std::string period = month >= 0 ? PadStr(std::to_string(month), "P", "0", 2) : std::to_string(month);
    for (;;) {
        if (!PromptText(10, 10, "Účetní období"_cp, period)) return std::nullopt;
        if (PapExportAllDigits(period, 2)) return period;
        ShowWarning("Údaj Účetní období je chybný"_cp);
    }
}

// The folder picked; nothing when the picker was left.
std::optional<std::string> ExportFolder() {
    std::string folder = GetReg("par\\dphint.par", "PAP_Molvex");
    if (!PickFolder("Urči složku pro export"_cp, folder)) return std::nullopt;
    folder = RemoveSpaces(fDirDialog().FolderPath);
    // The folder is remembered as picked; the closing backslash is added afterwards, for building
    // the file name.
    SetReg("par\\dphint.par", "PAP_Molvex", folder);
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

}  // namespace

std::string PapUp(const std::string& up) {
    if (up.size() != 6) return "000000";
    if (PapExportAllDigits(up.substr(0, 2), 2)) return up;
    // Letters of an agenda are replaced by its place in gKnownAgendas, counted from 1, or by "00"
    // when it is not listed: for the third agenda "XX0012" becomes "030012". Reordering that list
    // would change the exported numbers.
    auto found = std::find(gKnownAgendas.begin(), gKnownAgendas.end(), up.substr(0, 2));
    int place = found == gKnownAgendas.end() ? 0 : static_cast<int>(found - gKnownAgendas.begin()) + 1;
    return PadStr(std::to_string(place), "P", "0", 2) + up.substr(2);
}

void PapExport(TfUc& window) {
    std::string organisation = InstallationSetting("PapOrgNumber", "");
    // Checked before any question is asked, since both header lines need exactly eight digits.
    if (!PapExportAllDigits(organisation, 8)) {
        ShowWarning("Není nastaveno IČO organizace pro PAP"_cp);
        return;
    }
    std::string kind = AskYesNo(10, 10, "Počáteční stavy"_cp) ? "01" : "00";
    std::optional<std::string> period = AskPeriod();
    if (!period) return;
    std::optional<std::string> folder = ExportFolder();
    if (!folder || !DataMadePathAccepted(*folder)) return;
    std::string file = *folder + (kind == "01" ? "PS.txt" : *period + ".txt");
    fRadyOF().EditInvoiceSeries();
    window.ReopenDataFile();
    tReplacementFile out;
    int error = out.Create(file);
    if (error == 0) error = out.Append(HeaderLine("5/@" + organisation + "00" + *period + "000" + "DEMO"));
    if (error == 0) error = out.Append(HeaderLine("6/@" + organisation + *period + kind + " 2 " + "2013"));
    bool anyMarked = window.MarkedCount > 0;
    if (error == 0 && anyMarked) {
        try {
            // The writer lives inside the try block, so its files are closed before the commit and
            // before any error message.
            tPapWriter writer(out);
            int readError = ReadEachEntry(window, [&](int n, tJournalEntry& e) {
                if (error != 0 || !window.IsMarked(n)) return;
                error = writer.Entry(e);
            });
            // A write error takes precedence, and a read error is reported when the writing went
            // well.
            if (error == 0) error = readError;
        } catch (const tIoError& failure) {  // of an invoice file or the partners; the text is not put in place
            ShowEntryFileError(failure);
            return;
        }
    }
    if (!anyMarked) Messages().ShowMessage("Nejsou žádné záznamy označeny"_cp);
    // With nothing marked, the text put in place consists of the two header lines.
    if (error == 0) error = out.Commit();
    if (error) {
        Messages().ShowMessage(UserPrefix() + "pise soubor: " + file + " err " + std::to_string(error));
        return;
    }
    // The marks are cleared after a successful commit, so a failed export can be repeated with the
    // same entries. The loop ends early once no marks remain.
    for (int n = 1; n <= window.RecordCount && window.MarkedCount > 0; ++n) UnmarkEntry(window, n);
    window.Redraw();
    Messages().ShowMessage("Hotovo");
}

void InstallPapExport() { InstallJournalAction("Export pro PAP"_cp, PapExport); }
