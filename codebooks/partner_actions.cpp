// The service actions of the partner register (F10 after a Ctrl+click): repairs, conversions
// and customer imports. Every action that writes org.dta runs under the file's exclusive lock
// (TfOrg::RunExclusive), so no other workstation appends or edits meanwhile; the actions that
// move or renumber records are the deliberate renumbering tools of the suite.
#include "codebooks/partners.h"

#include "framework/file_chooser.h"
#include "framework/flash_window.h"
#include "framework/prompt_window.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/codecs.h"
#include "runtime/czech_text.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/import_fields.h"
#include "runtime/locks.h"
#include "runtime/number_parse.h"
#include "runtime/settings.h"
#include "runtime/text_files.h"
#include "runtime/number_parse.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <fcntl.h>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace {

// Fills a whole field from a text, padded with blanks to N characters. It gives no sign when the
// text is longer than the field; an import that has to refuse such a line goes through
// tPartnerFields::Take.
template <std::size_t N>
CStr<N> Field(const std::string& text) {
    CStr<N> field;
    field.Set(PadStr(text, "L", " ", static_cast<int>(N)));
    return field;
}

// Moves the wait window on at every hundredth record, so a run over fewer than 100 records shows
// no step.
void Progress(int done, int total) {
    if (done % 100 == 0) SetWaitProgress(total, done);
}

#pragma pack(push, 1)
// ImportOrlinaFile writes one of these for each partner it adds. The layout is packed because the
// struct goes to the file as it lies in memory.
struct tShare {           // one record of podily.dta, 58 bytes
    CStr<3> Code;         // "582"
    CStr<5> Partner;      // the partner number, five digits
    CStr<30> Name;
    CStr<10> OrderNo;
    Real6 Share;
};
#pragma pack(pop)
static_assert(sizeof(tShare) == 58);

}  // namespace

// Rewrites older tax numbers to a country prefix. "004-12345678" loses its first four characters
// and becomes CZ12345678; "1234567890/123" loses the slash and what follows and becomes
// SK1234567890. The slash is looked for in the result of the first step. With gCustPrelk set, the
// number comes back unchanged.
std::string NormalisePartnerDic(const std::string& dic) {
    if (gCustPrelk) return dic;
    std::string result = dic;
    // Two characters of prefix, up to twelve of the number and two blanks make the 16 of the
    // field.
    if (result.size() >= 4 && result[3] == '-') result = "CZ" + result.substr(4, 12) + "  ";
    std::size_t slash = result.find('/');
    if (slash != std::string::npos) result = PadStr("SK" + result.substr(0, slash), "L", " ", 16);
    return result;
}

// Counts whole records from the file's present size, not from RecordCount, so a record just
// appended counts at once. A part of a record at the end is left out, and a size that cannot be
// read gives 0.
int TfOrg::FileCount() {
    int64_t size = DataFile.Size();
    return size < 0 ? 0 : static_cast<int>(size / static_cast<int64_t>(sizeof(tPartner)));
}

// Reads record n, counted from 1 by its place in the file, into a copy of its own and leaves the
// window's Record alone. A record cut short counts as an error. With gScrambleOutput set the copy
// is unscrambled, so callers work on readable fields and WritePartner turns them back.
tPartner TfOrg::ReadPartner(int n) {
    tPartner partner;
    std::size_t got = 0;
    int64_t at = static_cast<int64_t>(n - 1) * static_cast<int64_t>(sizeof partner);
    int error = DataFile.ReadAt(&partner, sizeof partner, at, got);
    if (error == 0 && got != sizeof partner) error = kErrReadPastEnd;
    if (error) throw tIoError(error, DataFileName);
    if (gScrambleOutput) UnscramblePartner(partner);
    return partner;
}

// The partner comes by value, so scrambling it for the file leaves the caller's copy readable.
void TfOrg::WritePartner(int n, tPartner partner) {
    if (gScrambleOutput) ScramblePartner(partner);
    int64_t at = static_cast<int64_t>(n - 1) * static_cast<int64_t>(sizeof partner);
    if (int error = DataFile.WriteAt(&partner, sizeof partner, at)) throw tIoError(error, DataFileName);
}

namespace {

// Every record, or every marked one (unmarked on the way), through change; written back when
// change says so.
void ChangeRecords(TfOrg& window, bool markedOnly, const std::function<bool(tPartner&, int n)>& change) {
    // Taken once before the loop, so change is called for the records the file had at the start.
    // Passing false from change saves the write, as RemoveSlashFromDic does for a number without a
    // slash.
    int count = window.FileCount();
    for (int n = 1; n <= count; ++n) {
        Progress(n, count);
        if (markedOnly) {
            if (!window.IsMarked(n)) continue;
            window.UnmarkRecord(n);
        }
        tPartner partner = window.ReadPartner(n);
        if (change(partner, n)) window.WritePartner(n, partner);
    }
    if (markedOnly) window.MarkedCount = 0;
}

}  // namespace

void TfOrg::RecodeNames() {
    // No record is tested for its encoding first, so this belongs to a file whose names are still
    // in the Kamenický encoding; text already converted would be converted again.
    RunExclusive(d1.Caption, [this] {
        ChangeRecords(*this, false, [](tPartner& p, int) {
            p.Adr1.Set(KamenickyToWin(p.Adr1.Get()));
            p.Adr3.Set(KamenickyToWin(p.Adr3.Get()));
            p.Adr2.Set(KamenickyToWin(p.Adr2.Get()));
            p.Adr4.Set(KamenickyToWin(p.Adr4.Get()));
            p.Contact.Set(KamenickyToWin(p.Contact.Get()));
            return true;
        });
    });
}

void TfOrg::NormaliseAllDic() {
    RunExclusive(e1.Caption, [this] {
        ChangeRecords(*this, false, [](tPartner& p, int) {
            p.Dic.Set(NormalisePartnerDic(p.Dic.Get()));
            return true;
        });
    });
}

void TfOrg::ExportEshopPartners() {
    {
        // ReadPartner counts by place in the file, so the records to mark are looked for under
        // file order. The block ends that before the export starts.
        tFileOrder fileOrder(*this);
        for (int n = 1; n <= RecordCount; ++n) {
            std::string code = UpperCz(ReadPartner(n).SalesCode.Get().substr(0, 2));
            if (code == "E " || code == "I " || code == "EI") MarkRecord(n);
        }
    }
    ExportDbf();
    // Takes off the marks of all records, including those the user had set before the action.
    for (int n = 1; n <= RecordCount; ++n) UnmarkRecord(n);
    Redraw();
}

void TfOrg::ConvertFromMirdo() {
    constexpr std::size_t kSourceSize = 309;
    tHostFile source;
    // Opened before the lock is asked for, so a missing source ends the action without holding up
    // other workstations.
    if (int error = source.Open(DataPath("odber.mps"), O_RDONLY)) {
        Messages().ShowMessage("Něco je se souborem ODBER.MPS - err.:"_cp + FormatPic("####", error));
        return;
    }
    RunExclusive(g1.Caption, [&] {
        int64_t size = source.Size();
        int count = size < 0 ? 0 : static_cast<int>(size / static_cast<int64_t>(kSourceSize));
        // Keeps the record number within what the 16-bit partner number can hold.
        if (count > kMaxPartners) count = kMaxPartners;
        std::string bytes(kSourceSize, ' ');
        for (int i = 1; i <= count; ++i) {
            Progress(i, count);
            std::size_t got = 0;
            if (int error = source.ReadAt(bytes.data(), kSourceSize, static_cast<int64_t>(i - 1) * kSourceSize, got))
                throw tIoError(error, "ODBER.MPS");
            // The source fields are counted strings, each taking one byte more than its capacity:
            // 30 characters at 0, the next at 31, and so on to 40 characters at 268, which end at
            // the record size of 309.
            auto text = [&](std::size_t offset, std::size_t capacity) {
                return GetCountedString(bytes.data() + offset, capacity);
            };
            auto kam = [&](std::size_t offset, std::size_t capacity) { return KamenickyToWin(text(offset, capacity)); };
            // Starting from Template gives the fields the source lacks their blank values. The
            // partner's old content at this place is replaced whole, while partners beyond the
            // source's count stay as they are.
            tPartner p = Template;
            p.Number = static_cast<uint16_t>(i);
            p.Adr1 = Field<30>(kam(0, 30));
            p.Adr3 = Field<30>(kam(31, 30));
            p.Contact = Field<24>(kam(93, 30));
            p.Phone = Field<24>(kam(124, 30));
            p.Note1 = Field<50>(kam(186, 30));
            // Postcode and town share one text: from "123 45 Praha" the characters at 0 to 2 and
            // at 4 to 5 give 12345, and the town starts at 7.
            std::string town = kam(62, 30);
            p.Adr4 = Field<30>(town.size() > 7 ? town.substr(7, 23) : "");
            p.Psc = Field<5>(town.substr(0, 3) + (town.size() > 4 ? town.substr(4, 2) : ""));
            p.Account = Field<19>(text(155, 25));
            p.BankCode = Field<4>(text(181, 4));
            p.Ico = Field<8>(text(217, 12));
            p.Dic = Field<16>(text(230, 16));
            p.Ean = Field<20>(kam(247, 20));
            p.Fax = Field<24>(text(268, 40));
            WritePartner(i, p);
        }
    });
}

void TfOrg::RemoveSlashFromDic() {
    RunExclusive(h1.Caption, [this] {
        ChangeRecords(*this, false, [](tPartner& p, int) {
            std::string dic = p.Dic.Get();
            std::size_t slash = dic.find('/');
            if (slash == std::string::npos) return false;
            dic.erase(slash, 1);
            // The blank makes up for the slash taken out, so a full field of 16 characters stays
            // full. Only the first slash goes.
            p.Dic.Set((dic + " ").substr(0, 16));
            return true;
        });
    });
}

// The marked records go, in file order, to a new file written beside org.dta, which then takes
// its place in one rename; org.old keeps the file as it was, and the report PRECISLO lists the
// old record numbers against the new ones, for the files that name partners by number.
void TfOrg::CompactMarked() {
    // With nothing marked the new file would be empty, so the action stops before it takes the
    // lock.
    bool anyMarked = false;
    for (int n = 1; n <= RecordCount && !anyMarked; ++n) anyMarked = IsMarked(n);
    if (!anyMarked) return;
    bool done = RunExclusive(i1.Caption, [this] {
        // The indexes refer to records by number, and nearly any number may change here, so they
        // are closed before the file is replaced and the first one's file is deleted after it.
        CloseSortIndexes();
        SortIndexState = {};
        std::string base = DataFilePath.substr(0, DataFilePath.rfind('.'));
        RemoveReplacementLeftovers(base + ".old");  // only this run writes it, under org.dta's lock
        tReplacementFile kept;
        if (int error = kept.Create(DataFilePath)) throw tIoError(error, DataFileName);
        std::vector<std::pair<int, int>> moves;
        int count = FileCount();
        std::string bytes(sizeof(tPartner), ' ');
        for (int n = 1; n <= count; ++n) {
            Progress(n, count);
            if (!IsMarked(n)) continue;
            UnmarkRecord(n);
            // Records are copied as raw bytes, scrambled or not, because nothing inside them
            // changes. The partner number in the record stays too, so it no longer has to equal
            // the record number.
            std::size_t got = 0;
            int64_t at = static_cast<int64_t>(n - 1) * static_cast<int64_t>(sizeof(tPartner));
            if (int error = DataFile.ReadAt(bytes.data(), bytes.size(), at, got)) throw tIoError(error, DataFileName);
            if (int error = kept.Append(bytes)) throw tIoError(error, DataFileName);
            // The new number is one more than the moves noted so far: with records 3 and 7 marked,
            // the pairs are 3 to 1 and 7 to 2.
            moves.emplace_back(n, static_cast<int>(moves.size()) + 1);
        }
        MarkedCount = 0;
        // The copy comes before the commit, which puts the new file in the place of org.dta. If
        // the copy fails, the exception leaves org.dta as it was.
        if (int error = CopyFile(DataFilePath, base + ".old")) throw tIoError(error, base + ".old");
        if (int error = kept.Commit()) throw tIoError(error, DataFileName);
        DeleteFiles(SortIndexPath(1));
        SortColumn = 1;
        OpenReport("PRECISLO", 40);
        for (auto [from, to] : moves) PrintLine(FormatPic("#####", from) + " -> " + FormatPic("#####", to));
        CloseReport();
    });
    ListColour = NaturalListColour;
    // A refused run writes no report; one of an earlier run would pass for this run's.
    if (done) ShowReport("PRECISLO");
}

void TfOrg::ListShortPostcodes() {
    tFileOrder fileOrder(*this);
    // Blanks at the end do not count, so an empty postcode is listed as well. Each hit is a
    // message of its own with the record number.
    for (int n = 1; n <= RecordCount; ++n)
        if (TrimRightBlanks(ReadPartner(n).Psc.Get()).size() != 5) Messages().ShowMessage(FormatPic("#####", n));
}

// The partner number becomes the record number; places of invoicing that named a partner by
// its old number follow it.
void TfOrg::RenumberPartners() {
    RunExclusive(k1.Caption, [this] {
        int count = FileCount();
        std::map<int, int> newNumber;
        // The whole map is built before the first record changes, since a place of invoicing may
        // name a partner earlier or later in the file. If record 3 has the number 70, a place of
        // invoicing 70 becomes 3. When two partners share a number, emplace keeps the first.
        for (int n = 1; n <= count; ++n) newNumber.emplace(ReadPartner(n).Number, n);
        ChangeRecords(*this, false, [&](tPartner& p, int n) {
            p.Number = static_cast<uint16_t>(n);
            auto place = newNumber.find(p.InvoicingPlace);
            // A place of invoicing that matches no old number is left as it is.
            if (place != newNumber.end()) p.InvoicingPlace = static_cast<uint16_t>(place->second);
            return true;
        });
    });
}

void TfOrg::MovePriceListToNote() {
    RunExclusive(OpravLV1.Caption, [this] {
        ChangeRecords(*this, true, [](tPartner& p, int) {
            // The price list goes in front of the note and the whole is cut to 50 characters, so a
            // full note loses its end.
            p.Note3.Set((p.PriceList.Get() + " " + p.Note3.Get()).substr(0, 50));
            p.PriceList.Set("   ");
            return true;
        });
    });
}

void TfOrg::GrowFile() {
    // Reopened first, so that the number offered in the question comes from the file as it now is.
    ReopenDataFile();
    int count = RecordCount;
    std::string answer = FormatPic("#####", count);
    if (!PromptText(10, 10,
                    "Odběratelé-Dodavatelé mají "_cp + FormatPic("## ###", count) + " položek, nastav nový počet"_cp,
                    answer))
        return;
    int wanted = StrToInt0(answer);
    // Partner numbers are 16-bit: a larger file would give numbers that wrap.
    if (wanted <= count || wanted > kMaxPartners) return;
    RunExclusive(ZvetsiOrg.Caption, [&] {
        // The count is asked for again under the lock: another workstation may have appended
        // partners while the question was on the screen, and they must not be overwritten by
        // blanks.
        for (int n = FileCount() + 1; n <= wanted; ++n) {
            Progress(n, wanted);
            tPartner blank = Template;
            blank.Number = static_cast<uint16_t>(n);
            WritePartner(n, blank);
        }
    });
}

void TfOrg::BlankBeforeMarkedNames() {
    RunExclusive(Mezeradoozn1.Caption, [this] {
        ChangeRecords(*this, true, [](tPartner& p, int) {
            std::string name = p.Adr1.Get();
            name.insert(name.begin(), ' ');
            // A name that already fills its 30 characters loses the last one to the blank in
            // front.
            p.Adr1.Set(name.substr(0, 30));
            return true;
        });
    });
}

void TfOrg::RenumberVorta2017() {
    RunExclusive(Vorta20171.Caption, [this] {
        int count = FileCount();
        // Partners with a CZ tax number are copied to places from 10100 on, those with another tax
        // number to places from 10000 on. The sources are records 1 to 2700, below both targets,
        // so no copy is read again as a source.
        int nextCz = 10100, nextOther = 10000;
        auto copyTo = [&](int& next, const tPartner& p) {
            // A target beyond the present end of the file is skipped while the counter still moves
            // on, so the file does not grow.
            if (next <= count) WritePartner(next, p);
            ++next;
        };
        for (int n = 1; n <= std::min(count, 2700); ++n) {
            tPartner p = ReadPartner(n);
            std::string dic = p.Dic.Get();
            if (dic.starts_with("CZ")) copyTo(nextCz, p);
            else if (!dic.starts_with("  ")) copyTo(nextOther, p);
        }
        tHostFile other;
        // Without 843.dta the action ends here, with the copying above already done.
        if (other.Open(DataPath("843.dta"), O_RDONLY) != 0) return;
        int64_t size = other.Size();
        int otherCount = size < 0 ? 0 : static_cast<int>(size / static_cast<int64_t>(sizeof(tPartner)));
        int next = 11000;
        for (int n = 1; n <= otherCount; ++n) {
            tPartner p;
            std::size_t got = 0;
            if (int error = other.ReadAt(&p, sizeof p, static_cast<int64_t>(n - 1) * static_cast<int64_t>(sizeof p), got))
                throw tIoError(error, "843.dta");
            if (gScrambleOutput) UnscramblePartner(p);
            // From the second file come the partners with a name but no tax number, placed from
            // 11000 on.
            if (TrimRightBlanks(p.Dic.Get()).empty() && !TrimRightBlanks(p.Adr1.Get()).empty()) copyTo(next, p);
        }
    });
}

void TfOrg::BlankMarked() {
    RunExclusive(Mezerujozn1.Caption, [this] {
        ChangeRecords(*this, true, [this](tPartner& p, int n) {
            // The record keeps its place and takes that place as its number, so the partners after
            // it do not move.
            p = Template;
            p.Number = static_cast<uint16_t>(n);
            return true;
        });
    });
}

namespace {

// Marked records transformed as they lie in the file, whatever the scrambling switch says.
void TransformMarked(TfOrg& window, bool scramble) {
    int count = window.FileCount();
    for (int n = 1; n <= count; ++n) {
        Progress(n, count);
        if (!window.IsMarked(n)) continue;
        window.UnmarkRecord(n);
        tPartner stored;
        std::size_t got = 0;
        int64_t at = static_cast<int64_t>(n - 1) * static_cast<int64_t>(sizeof stored);
        // Goes to the file directly, because ReadPartner and WritePartner apply the scrambling
        // switch themselves and would add their own change to this one.
        if (int error = window.DataFile.ReadAt(&stored, sizeof stored, at, got)) throw tIoError(error, window.DataFileName);
        scramble ? ScramblePartner(stored) : UnscramblePartner(stored);
        if (int error = window.DataFile.WriteAt(&stored, sizeof stored, at)) throw tIoError(error, window.DataFileName);
    }
    window.MarkedCount = 0;
}

}  // namespace

void TfOrg::ScrambleMarkedPartners() {
    RunExclusive(Zasifruj1.Caption, [this] { TransformMarked(*this, true); });
}

void TfOrg::UnscrambleMarkedPartners() {
    RunExclusive(Desifruj1.Caption, [this] { TransformMarked(*this, false); });
}

void TfOrg::ImportCsvOrlina() {
    fInOut().ChooseFile("Urči soubor"_cp, "org.csv");
    fInOut().ShowModal();
    if (fInOut().FileAccepted) ImportOrlinaFile(fInOut().ChosenPath);
}

void TfOrg::ImportCsvQuarn() {
    fInOut().ChooseFile("Urči soubor"_cp, "org.csv");
    fInOut().ShowModal();
    if (fInOut().FileAccepted) ImportQuarnFile(fInOut().ChosenPath);
}

// Adds the window's Record at the end of the file and numbers it by its place: after 120 records
// the new one gets 121. The number comes from the file's size, so callers hold the file's
// exclusive lock, as both imports do. A full file gives a message and false, and nothing is
// written.
bool TfOrg::AppendPartner() {
    int count = FileCount();
    if (count >= kMaxPartners) {
        Messages().ShowMessage("Nelze přidat, číslo firmy by přesáhlo 65535"_cp);
        return false;
    }
    Record.Number = static_cast<uint16_t>(count + 1);
    WritePartner(count + 1, Record);
    return true;
}

namespace {

// Every line of a partner file after its headings through take, which builds the line's partner
// or tells why it refuses the line; a line that cannot be read as its writer meant (quotes that
// do not close, a character the code page lacks) is refused too. Empty lines are skipped; a last
// line without its line end counts. The imports read the whole file before they add a partner,
// so a refused file leaves the partners as they were. The refusal with the file and the line,
// '' when every line was taken.
std::string EachPartnerLine(const std::string& path, int headings, const std::function<std::string(const tFormSoub&)>& take) {
    tFormSoub csv;
    OpenCsv(csv, path);
    std::string refusal;
    // Counts headings and empty lines too, so the refusal names the line as it stands in the file.
    // The first refusal ends the loop, and the file is closed after it.
    for (int n = 1; refusal.empty() && !csv.Eof; ++n) {
        ReadCsvLine(csv);
        // A line fault refuses the file even in a heading, while headings and empty lines do not
        // reach take.
        if (!csv.LineFault.empty()) refusal = csv.LineFault;
        else if (n > headings && !BlankCsvLine(csv)) refusal = take(csv);
        if (!refusal.empty()) refusal = LineRefusal(path, n, refusal);
    }
    CloseCsv(csv);
    return refusal;
}

// Field n of the line read last; empty where the line does not reach it.
std::string PartnerColumn(const tFormSoub& csv, int n) {
    return n <= csv.FieldIndex ? csv.Fields[static_cast<std::size_t>(n)] : std::string();
}

// Texts of one line into a partner's fields: the first that is longer than its field refuses
// the line rather than lose its end.
class tPartnerFields {
public:
    template <std::size_t N>
    CStr<N> Take(const std::string& text, int column) {
        std::optional<std::string> fitted = FittedText(text, N);
        // Keeps the first refusal when more fields of the line are too long. The field itself is
        // left blank, which does no harm because the refusal discards the whole import.
        if (!fitted && Refusal.empty()) Refusal = FieldTooLongText(column, N);
        return Field<N>(fitted.value_or(std::string()));
    }
    std::string Refusal;
};

}  // namespace

void TfOrg::ImportOrlinaFile(const std::string& path) {
    RunExclusive(NaberCSV21.Caption, [&] {
        std::vector<tPartner> partners;
        std::string refusal = EachPartnerLine(path, 0, [&](const tFormSoub& csv) {
            // Name and address in the first field, the order number in the second.
            if (csv.FieldIndex < 2) return MissingFieldsText();
            std::string column1 = csv.Fields[1];
            // The first column reads name, street, postcode and town, parted by two commas: "Alfa,
            // Dlouhá 5, 12345 Praha". Without a comma all of it is the name; with one comma the
            // rest is the street, and postcode and town stay blank.
            std::size_t first = column1.find(','), second = first == std::string::npos ? first : column1.find(',', first + 1);
            tPartnerFields fields;
            Record = Template;
            Record.Adr1 = fields.Take<30>(TrimRightBlanks(column1.substr(0, first)), 1);
            if (first != std::string::npos) {
                std::size_t length = second == std::string::npos ? std::string::npos : second - first - 1;
                Record.Adr3 = fields.Take<30>(column1.substr(first + 1, length), 1);
                std::string rest = second == std::string::npos ? "" : column1.substr(second + 1);
                // The text after the second comma starts with a blank, so the postcode takes
                // characters 1 to 5 and the town begins at 7.
                Record.Psc = Field<5>(rest.size() > 1 ? rest.substr(1, 5) : "");
                Record.Adr4 = fields.Take<30>(rest.size() > 7 ? rest.substr(7) : "", 1);
            }
            Record.OrderNo = fields.Take<12>(csv.Fields[2], 2);
            partners.push_back(Record);
            return fields.Refusal;
        });
        if (!refusal.empty()) return Messages().ShowMessage(refusal);
        // Taken inside the exclusive lock of the partner file, as in ImportQuarnFile; keep the
        // same order in both, so that two imports cannot wait for each other.
        tFileLock numbers(DataPath(kPartnerNumberLock), "W");
        tHostFile shares;
        // Emptied at each import, so it holds the shares of this run's partners. This is reached
        // after all lines were accepted, so a refused file leaves the earlier shares in place.
        if (int error = shares.Open(DataPath("podily.dta"), O_RDWR | O_CREAT | O_TRUNC)) throw tIoError(error, "podily.dta");
        int written = 0;
        for (const tPartner& partner : partners) {
            Record = partner;
            // Partners added before the limit was met stay, each with its share record.
            if (!AppendPartner()) break;
            tShare share;
            share.Code.Set("582");
            share.Partner.Set(FormatPic("@@@@@", Record.Number));
            share.Name = Record.Adr1;
            share.OrderNo.Set(Record.OrderNo.Get().substr(0, 10));
            share.Share = 0.0;
            // Offsets step by 58, the size of tShare, with the first record at 0.
            if (int error = shares.WriteAt(&share, sizeof share, static_cast<int64_t>(written++) * 58))
                throw tIoError(error, "podily.dta");
        }
    });
}

void TfOrg::ImportQuarnFile(const std::string& path) {
    RunExclusive(NaberCSVQuarn1.Caption, [&] {
        std::vector<tPartner> partners;
        // The column titles first; the name stands in the second column, and the columns after
        // it may be missing.
        std::string refusal = EachPartnerLine(path, 1, [&](const tFormSoub& csv) {
            if (csv.FieldIndex < 2) return MissingFieldsText();
            std::array<std::string, 16> c;
            // The layout's code page is 852; a UTF-8 file the reader has converted already.
            for (int i = 1; i <= 15; ++i) {
                const std::string field = PartnerColumn(csv, i);
                c[static_cast<std::size_t>(i)] = csv.Utf8 ? field : Latin2ToWin(field);
            }
            tPartnerFields fields;
            Record = Template;
            Record.Ico = fields.Take<8>(c[7], 7);
            Record.Dic = fields.Take<16>(c[8], 8);
            Record.Adr1 = fields.Take<30>(c[2], 2);
            Record.Adr3 = fields.Take<30>(c[4], 4);
            Record.Adr4 = fields.Take<30>(c[5], 5);
            // Blanks go first, since "123 45" would be too long for the five characters.
            Record.Psc = fields.Take<5>(RemoveSpaces(c[6]), 6);
            std::string note = "Tuny:" + c[9] + ";" + "KM:" + c[10] + ";" + "Hod:" + c[11] + ";";
            // Cut to 50 here and again as a whole below, so vehicle and order get the room the
            // first three parts leave: "Tuny:12;KM:80;Hod:5;" takes 20 and leaves 30. Unlike the
            // fields above, a note that is too long is shortened and does not refuse the line.
            note = note.substr(0, 50) + "Voz:" + c[12] + ";" + "Obj:" + c[13];
            Record.Note1 = Field<50>(note.substr(0, 50));
            partners.push_back(Record);
            return fields.Refusal;
        });
        if (!refusal.empty()) return Messages().ShowMessage(refusal);
        tFileLock numbers(DataPath(kPartnerNumberLock), "W");
        for (const tPartner& partner : partners) {
            Record = partner;
            if (!AppendPartner()) break;
        }
    });
}

void TfOrg::PrintMemberList() {
    tFileOrder fileOrder(*this);
    OpenReport("SEZNAM", 120);
    // Starting at 100 makes the first partner printed bring the heading, as long as gPageLines is
    // lower.
    int lines = 100, page = 0, listed = 0, members = 0;
    for (int n = 1; n <= RecordCount; ++n) {
        tPartner p = ReadPartner(n);
        if (TrimRightBlanks(p.Adr1.Get()).empty()) continue;
        if (lines > gPageLines) {
            // No form feed before the first page, which would otherwise come out empty.
            if (page > 0) PrintLine("\f");
            ++page;
            PrintLine(" ");
            PrintLine(gFirmName + "         Seznam                         Datum: " + WorkDate() + "  List:" +
                      FormatPic("###", page));
            PrintLine(" ");
            PrintLine(" osč.      r.č.        Jméno                         výplata_ne    není_člen "_cp);
            PrintLine(std::string(100, '='));
            lines = 5;
        }
        std::string note1 = p.Note1.Get(), note2 = p.Note2.Get();
        PrintLine(FormatPic("##### ", p.Number) + p.Dic.Get() + " " + p.Adr1.Get() + std::string(7, ' ') +
                  note1.substr(0, 1) + std::string(10, ' ') + note2.substr(0, 1));
        ++lines;
        ++listed;
        // A blank in the first place of the second note means a member; another character there,
        // printed in the last column, marks a non-member.
        if (note2.starts_with(" ")) ++members;
    }
    PrintLine("Počet celkem: "_cp + FormatPic("####", listed) + "     Počet členů: "_cp + FormatPic("####", members));
    CloseReport();
    ShowReport("SEZNAM");
}

// Files of 90 addresses for the mailing program: Maily0.txt, Maily1.txt ... in the current
// folder, the ordinal written with all its digits.
void TfOrg::WriteMailAddresses() {
    tFileOrder fileOrder(*this);
    std::vector<std::string> addresses;
    for (int n = 1; n <= RecordCount; ++n) {
        std::string mail = RemoveSpaces(ReadPartner(n).Email.Get());
        // Blanks were taken out beforehand, and a text without "@" is passed over; no other check
        // is made.
        if (mail.find('@') != std::string::npos) addresses.push_back(mail);
    }
    // With 91 addresses, Maily0.txt gets 90 and Maily1.txt the last one. Without addresses no file
    // is written.
    for (std::size_t first = 0; first < addresses.size(); first += 90) {
        std::string text;
        for (std::size_t i = first; i < std::min(first + 90, addresses.size()); ++i) text += addresses[i] + "\r\n";
        std::string name = "Maily" + std::to_string(first / 90) + ".txt";
        // A failed write ends the action with a message; the files written before it stay.
        if (int error = WriteFileAtomically(name, text)) {
            Messages().ShowMessage(UserPrefix() + "pise soubor: " + name + " err " + FormatPicD("######", error));
            return;
        }
    }
}

void TfOrg::DuvaOpravaOrg() {
    RunExclusive(DUVAOPRAVA1.Caption, [this] { ScramblePlainPartners(DataFile, 1); });
}
