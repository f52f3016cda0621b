// The toolbox's comparisons whose lists were searched line by line, on lists large enough that
// a search per line would take hours: the journal against 100,000 document headers both ways
// (100,000 entries), the twice-posted check of 100,000 entries against the 5,000 headers it
// counts, the listings of 100,000 lines against the 10,000 lines of the other listing it flags
// (both ways), and the printed turnover summary against the stock cards of 100,000 items, the
// report lines read included. Each should end well under 10 s.
// Counters: the run's seconds and the lines it printed.
#include "bench_support.h"

#include "backup/toolbox/reconciliations.h"
#include "backup/toolbox/report_comparisons.h"
#include "runtime/text_format.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kCount = 100'000;
constexpr int kCountedHeaders = 5'000;
constexpr int kInnerListing = 10'000;
const std::string kAccount = "112300";

// Headers numbered in a mixed order so that matches land all over the list; every fifth entry's
// amount differs from its document's by more than a crown.
std::vector<tDocHeader> MixedHeaders(int count) {
    std::vector<tDocHeader> headers(static_cast<std::size_t>(count), NewDocHeader());
    for (int k = 0; k < count; ++k) {
        tDocHeader& h = headers[static_cast<std::size_t>(k)];
        uint32_t mixed = static_cast<uint32_t>(k) * 2654435761u % static_cast<uint32_t>(count);
        h.DocNo.Set(PaddedDigits(mixed, 6));
        h.OutsideDocNo.Set("FA" + PaddedDigits(mixed, 8));
        h.DocDate.Set("150118");
        h.Amount = 100.0 + mixed % 1000;
        h.DebitAccount.Set(kAccount);
        h.CreditAccount.Set("321000");
    }
    return headers;
}

std::vector<tJournalEntry> EntriesFor(int count, int documents) {
    std::vector<tJournalEntry> entries(static_cast<std::size_t>(count), BlankJournalEntry());
    for (int k = 0; k < count; ++k) {
        tJournalEntry& e = entries[static_cast<std::size_t>(k)];
        int document = k % documents;
        e.Up.Set("SK" + PaddedDigits(k / 99 % 10000, 4));
        e.Line.Set(PaddedDigits(k % 99 + 1, 2));
        e.DebitAccount.Set(kAccount);
        e.CreditAccount.Set("321000");
        double amount = 100.0 + document % 1000 + (k % 5 == 0 ? 5 : 0);
        e.Amount = Currency::FromDouble(amount).Raw;
        e.Date.Set("150118");
        e.Pairing.Set(k % 2 == 0 ? "0000" + PaddedDigits(document, 6) : "FA" + PaddedDigits(document, 8));
    }
    return entries;
}

std::string Placed(std::initializer_list<std::pair<int, std::string>> parts, std::size_t width) {
    std::string line(width, ' ');
    for (const auto& [position, text] : parts) line.replace(static_cast<std::size_t>(position - 1), text.size(), text);
    return line;
}

std::string Amount(int k, int width) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%d.%02d", 1 + k % 5000, k % 100);
    std::string text = digits;
    return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

void Report(benchmark::State& state, double seconds, std::size_t lines) {
    state.counters["run_s"] = seconds;
    state.counters["lines"] = static_cast<double>(lines);
}

void BM_JournalAgainstDocuments(benchmark::State& state) {
    std::vector<tDocHeader> headers = MixedHeaders(kCount);
    std::vector<tJournalEntry> journal = EntriesFor(kCount, kCount);
    for (auto _ : state) {
        std::vector<std::string> lines;
        double seconds = Seconds([&] { lines = JournalAgainstDocuments(journal, headers, kAccount); });
        Report(state, seconds, lines.size());
    }
}
BENCHMARK(BM_JournalAgainstDocuments)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DocumentsAgainstJournal(benchmark::State& state) {
    std::vector<tDocHeader> headers = MixedHeaders(kCount);
    std::vector<tJournalEntry> journal = EntriesFor(kCount, kCount);
    for (auto _ : state) {
        std::vector<std::string> lines;
        double seconds = Seconds([&] {
            lines = DocumentsAgainstJournal(headers, EntriesOfAccount(journal, kAccount), kAccount);
        });
        Report(state, seconds, lines.size());
    }
}
BENCHMARK(BM_DocumentsAgainstJournal)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TwicePosted(benchmark::State& state) {
    std::vector<tDocHeader> headers = MixedHeaders(kCountedHeaders);
    std::vector<tJournalEntry> journal = EntriesFor(kCount, kCountedHeaders * 2);
    for (auto _ : state) {
        std::vector<std::string> lines;
        std::string error;
        double seconds = Seconds([&] { TwicePostedLines(journal, headers, kAccount, lines, error); });
        Report(state, seconds, lines.size());
    }
}
BENCHMARK(BM_TwicePosted)->Unit(benchmark::kMillisecond)->Iterations(1);

// 100,000 outer lines of documents 1..100,000 against 10,000 inner lines of every tenth of
// them, in another order: 90,000 outer lines find nothing. Arg 0: stock lines against
// accounting lines; 1: the mirror.
std::string StockListingLine(int k) {
    return Placed({{1, PaddedDigits(k, 6)}, {8, "10293"}, {27, "2"}, {95, Amount(k, 14)}}, 110);
}
std::string AccountingListingLine(int k) {
    return Placed({{1, "131000"}, {27, Amount(k, 14)}, {101, FormatPicD("##########", k)}}, 110);
}

void BM_Listings(benchmark::State& state) {
    bool mirror = state.range(0) == 1;
    std::vector<std::string> outer, inner;
    for (int k = 1; k <= kCount; ++k) outer.push_back(mirror ? AccountingListingLine(k) : StockListingLine(k));
    for (int k = kInnerListing; k >= 1; --k) inner.push_back(mirror ? StockListingLine(k * 10) : AccountingListingLine(k * 10));
    tListingSide side = mirror ? tListingSide::Accounting : tListingSide::Stock;
    for (auto _ : state) {
        std::vector<std::string> lines;
        std::string error;
        double seconds = Seconds([&] { UnmatchedListingLines(outer, side, inner, "10293", "131000", lines, error); });
        Report(state, seconds, lines.size());
    }
}
BENCHMARK(BM_Listings)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The turnover summary and the stock cards of 100,000 items, the cards in reverse order, one
// amount in a hundred differing.
void BM_ReportComparison(benchmark::State& state) {
    std::vector<std::string> summary, cards;
    for (int k = 1; k <= kCount; ++k) {
        summary.push_back(Placed({{1, PaddedDigits(k, 9)}, {63, "*****"}}, 140));
        summary.push_back(Placed({{117, Amount(k, 13)}}, 140));
    }
    for (int k = kCount; k >= 1; --k) {
        cards.push_back(Placed({{1, PaddedDigits(k, 9)}, {62, "*****"}}, 140));
        cards.push_back(Placed({{100, "."}, {117, Amount(k + (k % 100 == 0 ? 1 : 0), 14)}}, 140));
    }
    for (auto _ : state) {
        std::vector<std::string> lines;
        double seconds = Seconds([&] {
            lines = ReportDifferenceLines(ReportAmounts(summary, tReportLayout::TurnoverSummary),
                                          ReportAmounts(cards, tReportLayout::StockCards), false, {});
        });
        Report(state, seconds, lines.size());
    }
}
BENCHMARK(BM_ReportComparison)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
