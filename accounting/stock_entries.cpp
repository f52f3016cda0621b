#include "accounting/stock_entries.h"

#include "platform/codepage.h"
#include "runtime/czech_text.h"
#include "runtime/number_parse.h"
#include "runtime/text_format.h"

namespace {

// n in width characters with leading zeros where IntToStrW puts blanks; wider stays wider.
std::string ZeroFilled(int n, int width) {
    std::string text = IntToStrW(n, width);
    for (char& c : text) {
        if (c != ' ') break;
        c = '0';
    }
    return text;
}

// The answer trimmed, padded on the left with "0" to width and cut to it.
std::string PaddedAnswer(const std::string& answer, int width) {
    std::string text = TrimRightBlanks(TrimLeftBlanks(answer));
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
    return text.substr(0, static_cast<std::size_t>(width));
}

std::string Flags(const tDocHeader& header) { return (header.Indicator.Get() + "   ").substr(0, 3); }

bool NoAccount(const std::string& account) { return TrimRightBlanks(account).empty() || account == kNoAccount; }

int64_t RawAmount(double amount, const tDocHeader& header) {
    try {
        return Currency::FromDouble(amount).Raw;
    } catch (const std::overflow_error&) {
        throw tCreationStop("Chybná částka dokladu "_cp + header.DocNo.Get());
    }
}

std::string BlanksToZeros(std::string text) {
    for (char& c : text)
        if (c == ' ') c = '0';
    return text;
}

}  // namespace

bool IsAccountable(const tDocHeader& header) {
    return Flags(header)[0] == ' ' && !NoAccount(header.DebitAccount.Get());
}

tEntryNumbering tEntryNumbering::Proposed(const std::string& skup) {
    if (skup.empty()) return Answered("SK0101", "01");
    std::string line = ZeroFilled(StrToInt0(skup.size() > 6 ? skup.substr(6, 2) : "") + 1, 2);
    return Answered(skup.substr(0, 6), line);
}

tEntryNumbering tEntryNumbering::Answered(const std::string& up, const std::string& line) {
    tEntryNumbering numbering;
    numbering.Up = PaddedAnswer(up, 6);
    numbering.Line = PaddedAnswer(line, 2);
    if (numbering.Line == "99") numbering.Line = "01";
    numbering.Counter = StrToInt0(numbering.Line);
    return numbering;
}

std::string tEntryNumbering::Skup() const {
    std::string last = ZeroFilled(StrToInt0(Line) - 1, 2);
    return Up + (last == "00" ? "01" : last);
}

void tEntryNumbering::Advance() {
    ++Counter;
    Line = ZeroFilled(StrToInt0(Line) + 1, 2);
}

void tEntryNumbering::RollOver() {
    int next = StrToInt0(Up.substr(3, 3)) + 1;
    if (next > 999) throw tCreationStop("Přetečení čísla účetního předpisu "_cp + Up);
    Up = Up.substr(0, 3) + ZeroFilled(next, 3);
    Line = "01";
    Counter = 1;
}

tJournalEntry tStockEntryMaker::MainEntry(const tDocHeader& header, const std::string& normalised) const {
    tJournalEntry entry = BlankJournalEntry();
    entry.Agenda.Set("SK");
    entry.Up.Set(Numbering.Up);
    entry.Line.Set(Numbering.Line);
    entry.Amount = RawAmount(header.Amount, header);
    entry.Date.Set(header.DocDate.Get());
    std::string pairing = "0000" + header.DocNo.Get();
    if (normalised == "PRIJEM ZBOZI Z FRANC") pairing = header.OutsideDocNo.Get();
    bool receipt = KindClass(header.MovementKind.Get()) == '1';
    if (receipt && Flags(header)[1] == 'D')
        pairing = BlanksToZeros(PairByJob ? header.Job.Get() : header.OutsideDocNo.Get());
    entry.Pairing.Set(pairing);
    entry.Text.Set(("DP " + header.MovementKind.Get() + " " + header.Text.Get()).substr(0, 27) + "   ");
    entry.DebitAccount.Set(header.DebitAccount.Get());
    entry.CreditAccount.Set(header.CreditAccount.Get());
    entry.DebitCentre.Set((receipt ? header.Warehouse : header.CostCentre).Get());
    entry.CreditCentre.Set((receipt ? header.CostCentre : header.Warehouse).Get());
    std::string jobs = header.Job.Get() + Spaces(10);
    std::string fromText = ExtractKeyValue("ZAKAZKA", normalised, ";").substr(0, 10);
    if (!fromText.empty()) jobs = fromText + header.Job.Get();
    entry.DebitJob.Set(jobs.substr(0, 20));
    entry.CreditJob.Set(jobs.substr(0, 20));
    return entry;
}

void tStockEntryMaker::Put(const tJournalEntry& entry) {
    Sink(entry);
    Numbering.Advance();
}

tDocHeader tStockEntryMaker::Account(const tDocHeader& header) {
    tDocHeader kept = header;
    double amount = header.Amount, deviation = header.PriceDeviation;
    if (amount != 0 || deviation != 0) {
        std::string normalised = UpperCz(StripAccents(header.Text.Get()));
        tJournalEntry main = MainEntry(header, normalised);
        Put(main);
        kept.Text.Set(normalised.substr(0, 20));
        if (KindClass(header.MovementKind.Get()) == '1' && deviation != 0) {
            if (Numbering.Counter >= 100) Numbering.RollOver();
            tJournalEntry entry = main;
            entry.Up.Set(Numbering.Up);
            entry.Line.Set(Numbering.Line);
            entry.DebitAccount.Set(header.DeviationAccount.Get());
            entry.Amount = RawAmount(deviation, header);
            entry.DebitJob.Set(header.Job.Get() + Spaces(10));
            entry.CreditJob = entry.DebitJob;
            Put(entry);
        }
        if (Numbering.Counter >= 100) Numbering.RollOver();
    }
    std::string flags = Flags(header);
    flags[0] = 'U';
    kept.Indicator.Set(flags);
    return kept;
}
