/*
 * Turns one waste movement into report columns and fixed-width text lines. The caller first makes
 * the partner with ReportedPartner, then hands it to PartnerColumns or MovementLine together with
 * the same movement, since both still take ORP and ZUJ from there. Widths are the contract: the
 * export cuts these lines by column, so a changed width shifts all that follows.
 */
#include "waste/waste_lines.h"

#include "platform/codepage.h"
#include "runtime/czech_text.h"
#include "runtime/dates.h"
#include "runtime/number_parse.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "waste/waste_text.h"

#include <cmath>

namespace {

// For "150110 N " this gives "150110", and Category below gives "N"; the seventh character is in
// neither.
std::string Code6(const std::string& wasteCode) { return Fit(wasteCode, 9).substr(0, 6); }
std::string Category(const std::string& wasteCode) { return Fit(wasteCode, 9).substr(7, 1); }

// Partner kind of the line files: "1" a firm, "4" a municipality or town by its name.
std::string NamedPartnerKind(const std::string& name) {
    // Accents are dropped for the second test, so names beginning "Město" or "Městský" count.
    if (UpperCz(name).starts_with("OBEC") || UpperCz(StripAccents(name)).starts_with("MEST")) return "4";
    return "1";
}

}  // namespace

bool IsExcludedWasteCode(const std::string& code6) {
    return code6 == "999999" || code6 == "160104" || code6 == "160106";
}

tReportedPartner ReportedPartner(const tWasteMovement& m) {
    tReportedPartner p;
    std::string job = Fit(m.Job.Get(), 10);
    p.Name = Fit(m.Name1.Get(), 20) + Fit(m.Name2.Get(), 10);
    p.Ident = Fit(m.Ident.Get(), 12);
    std::string alias = Utf8ToCp1250(InstallationSetting("WastePartnerAlias", ""));
    if (!IsBlank(alias)) {
        alias = Fit(alias, 16);
        // Only the first 8 of the 12 characters are exchanged; the last 4 stay.
        if (p.Ident.substr(0, 8) == alias.substr(0, 8)) p.Ident.replace(0, 8, alias.substr(8, 8));
    }
    p.Town = Fit(m.Town.Get(), 30);
    if (IsBlank(p.Ident)) p.Ident.clear();
    // Comes after the alias, and overrides name and identification whatever the movement carried.
    if (StrToInt0(job.substr(5, 5)) == 0) {
        p.Name = Fit(Fit(m.Kind.Get(), 1) == "2" ? "drobný prodej"_cp : "drobný výkup"_cp, 30);
        p.Ident = std::string(12, ' ');
    }
    if (p.Ident.starts_with("CZ")) p.Town = std::string(30, ' ');
    return p;
}

std::string PartnerColumns(const tWasteMovement& m, const tReportedPartner& p) {
    return p.Ident + " " + p.Name + " " + p.Town + " " + Fit(m.Orp.Get(), 4) + " " + Fit(m.Zuj.Get(), 12);
}

// 1234.5 and -1234.5 kilograms both give 1.2345, right-aligned in 15 places.
std::string LineTonnes(double kilograms) { return FormatPic("##########.####", std::abs(kilograms) / 1000); }

// A state keeps its sign: the picture has no sign place, so a negative state gets its "-" in the
// blank before its first digit, and the export carries the columns as they stand.
std::string StockLine(const std::string& wasteCode, double kilograms, const std::string& stateCode) {
    return Code6(wasteCode) + Category(wasteCode) + FormatPic("##########.####", kilograms / 1000) + stateCode +
           std::string(44, ' ') + "\r\n";
}

std::string MovementLine(const std::string& wasteCode, double kilograms, const std::string& handling,
                         const tWasteMovement& m, const tReportedPartner& p, const std::string* date) {
    std::string operation = IsBlank(m.Operation.Get()) ? "0" + std::string(11, ' ') : Fit(m.Operation.Get(), 12);
    std::string zuj = Fit(m.Zuj.Get(), 12).substr(6, 6), ident, kind;
    // Without a name the partner stands for the citizens of a municipality, known by ZUJ alone.
    // With a name, ORP "CIZI" overrides the firm or municipality kind: the name's first two
    // characters then serve as the country code that the export looks up.
    if (IsBlank(p.Name)) {
        ident = zuj + "  ";
        kind = "3";
    } else {
        ident = Fit(p.Ident, 8);
        kind = NamedPartnerKind(p.Name);
        if (m.Orp.Get() == "CIZI") {
            kind = "2";
            ident = Fit(p.Name.substr(0, 2), 8);
            zuj = "000000";
        }
    }
    std::string dateColumns = std::string(18, ' ');
    if (date) {
        std::string day = IsBlank(*date) || *date == "000000" ? std::string(10, ' ') : Fit(FormatDate6Long(*date), 10);
        dateColumns = " " + day + std::string(7, ' ');
    }
    return Code6(wasteCode) + Category(wasteCode) + LineTonnes(kilograms) + Fit(handling, 4) + dateColumns + ident +
           zuj + operation + p.Name + kind + p.Town + Fit(m.Postcode.Get(), 5) + Fit(m.Address.Get(), 30) + "\r\n";
}
