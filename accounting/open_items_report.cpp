/*
 * Prints open items as report SA03. PrintOpenItems opens the report, turns each item into one line
 * of text and hands it to a small pager, which puts a heading on a new page when the current one
 * is full. The total is summed along the way and closes the list; the report is shown after it has
 * been closed.
 */
#include "accounting/open_items_report.h"

#include "framework/report_output.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

namespace {

constexpr int kOpenItemsReportWidth = 117;
constexpr const char* kOpenItemsReportAmountPicture = "## ### ###.##-";

std::string Padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

std::string OpenItemsReportAmount(int64_t raw) { return FormatPicC(kOpenItemsReportAmountPicture, Currency::FromRaw(raw)); }

class tOpenItemReport {
public:
    explicit tOpenItemReport(std::string period) : Period(std::move(period)) {}

    void Line(const std::string& text) {
        // Page 0 forces the heading before the first line. The heading's six lines count too, and
        // as the test comes before printing, LineCount can end at gPageLines + 1.
        if (Page == 0 || LineCount > gPageLines) NewPage();
        PrintLine(text);
        ++LineCount;
    }

private:
    void NewPage() {
        ++Page;
        const std::vector<std::string> heading = {
            "\f", "",
            gFirmName + Spaces(5) + "SALDOKONTO NEPÁRY"_cp + Spaces(5) + "OBD. "_cp + Period + "   DAT: " + WorkDate() +
                "  L:" + IntToStrW(Page, 3),
            "",
            "Účet    T e x t                      AG                 Částka protiúčet "_cp +
                " PÁROVACÍ KLÍČ    DATUM OBD. STŘED ČÍS.ÚP/ČŘ"_cp,
            FillStr(kOpenItemsReportWidth, '=')};
        for (const std::string& line : heading) PrintLine(line);
        LineCount = static_cast<int>(heading.size());
    }

    std::string Period;
    int Page = 0, LineCount = 0;
};

std::string ItemLine(const OpenItem& item) {
    // With a 14-character amount the columns add up to 117, the width of the rules; a changed
    // width here must be matched in the heading's captions.
    return Padded(item.CounterAccount.Get(), 6) + "  " + Padded(item.Text.Get(), 28) + " " + Padded(item.Agenda.Get(), 2) +
           " " + (item.Side == 2 ? "Má dáti "_cp : "Dal     ") + OpenItemsReportAmount(item.Amount) + " " + Padded(item.Account.Get(), 6) +
           Spaces(5) + Padded(item.PairingKey.Get(), 15) + " " + Padded(item.Date.Get(), 6) + " " +
           Padded(item.Period.Get(), 4) + " " + Padded(item.CounterCentre.Get(), 5) + " " + Padded(item.Up.Get(), 6) + "/" +
           Padded(item.Line.Get(), 2);
}

}  // namespace

void PrintOpenItems(const std::vector<OpenItem>& items, const std::string& period) {
    OpenReport("SA03", kOpenItemsReportWidth);
    tOpenItemReport report(period);
    int64_t total = 0;
    for (const OpenItem& item : items) {
        report.Line(ItemLine(item));
        total += item.Amount;
    }
    report.Line(FillStr(kOpenItemsReportWidth, '-'));
    // Forty blanks and the 8 characters of the label bring the total under the amount column,
    // which starts after 48 characters.
    report.Line(Spaces(40) + "Celkem: " + OpenItemsReportAmount(total));
    CloseReport();
    ShowReport("SA03");
}
