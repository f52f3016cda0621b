/*
 * Offers three short pick lists kept in fixed-length record files: bank codes, cash-book keys and
 * payment methods. A Choose function creates a list, lets the matching setup function define its
 * fields and open the file, and shows it through ShowAndChoose, which leaves the chosen record in
 * the list's buffer to be copied out. The out values are touched only when something was chosen.
 * The cash-book file is built from older text and account files when it is missing or empty.
 */
#include "codebooks/small_lists.h"

#include "framework/field_declarations.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "runtime/czech_text.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/number_parse.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <cstring>

// The window's buffers are arrays inside the list itself, so they are valid only as long as the
// list lives.
TfSmallList::TfSmallList(std::string name) : TfSoub(std::move(name)) {
    MainBuffer = Record.data();
    DisplayBuffer = Shown.data();
}

namespace {

constexpr int kMaxCashBookKeys = 255;

void Define(TfSmallList& list, int i, const char* caption, int column, const char* type, std::size_t width) {
    DefineField(list.FieldDescriptors.Field(i), Utf8ToCp1250(caption), column, i, type, std::string(width, ' '), 0, 0, "");
}

// Call it after OpenRecordWindow, as PickBankCode does: it copies RecordLength bytes of the packed
// buffer.
void KeepBlankTemplate(TfSmallList& list) {
    list.PackRecord();
    list.BlankTemplate.assign(list.MainBuffer, list.MainBuffer + list.RecordLength);
}

std::string TrimRight(std::string text) {
    // For a text of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole text
    // is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

void CheckedWrite(const std::string& path, const std::string& bytes) {
    // A failed write becomes an exception, so no caller goes on to open a file that was not
    // written.
    if (int error = WriteFileAtomically(path, bytes); error != 0) throw tIoError(error, path);
}

}  // namespace

void PickBankCode(TfSmallList& list) {
    list.MainBuffer = list.Record.data();
    list.DisplayBuffer = list.Shown.data();
    list.FieldDescriptors.Allocate(3);
    Define(list, 1, "Banka  ", 2, " ", 50);
    Define(list, 2, "Kód    "_utf8, 2, "L", 4);
    Define(list, 3, "Swift ", 2, " ", 35);
    // Taken literally: the "=" stops the window resolving it in the data folder.
    std::string file = ProgPath("\\2\\KodyBank.dta");
    file.insert(0, 1, '=');
    list.OpenRecordWindow(file, " Kody bank ", " F1-Help  F10=Opis  F4-Nová "_cp,
                          " Kody bank ", " F2=zápis  Esc=nic "_cp, 1, 1, 80, 20, 0xEFEFFF, clBlack, 50, 1, 90, 13, 0xC8C8FF,
                          clBlack, 1, sizeof(tBankCode), 3, -1);
    KeepBlankTemplate(list);
}

int FindBankByName(TfSmallList& list, const std::string& text) {
    std::string wanted = TrimRight(text);
    // An empty text would match the first bank, since every name starts with it.
    if (wanted.empty()) return -1;
    for (int n = 1; n <= list.RecordCount; ++n) {
        list.ReadRecord(n);
        // A prefix match that respects case and accents; the first one in file order wins. The
        // search reads through the list's buffer, so it replaces the record held there.
        if (list.Current<tBankCode>().Name.Get().starts_with(wanted)) return n;
    }
    return -1;
}

int FindBankByCode(TfSmallList& list, const std::string& code) {
    std::string wanted = TrimRight(code);
    // Short codes get leading zeros: "100" becomes "0100". The size test also keeps the unsigned
    // subtraction from wrapping.
    if (wanted.size() < 4) wanted.insert(0, 4 - wanted.size(), '0');
    for (int n = 1; n <= list.RecordCount; ++n) {
        list.ReadRecord(n);
        if (list.Current<tBankCode>().Code.Get() == wanted) return n;
    }
    return -1;
}

// Writes klicew.dta anew from klice.dta, one line per key, and takes the received and issued
// numbers from kl.dta. The records are gathered in memory and written in one go, so a read error
// leaves the old file as it was.
void BuildCashBookKeys() {
    std::string target = DataPath("klicew.dta");
    std::string textFile = DataPath("klice.dta");
    std::string bytes;
    auto append = [&bytes](const std::string& text, int where, int received, int issued) {
        tCashBookKey key;
        key.Text.Set((text + std::string(27, ' ')).substr(0, 27));
        key.Target = static_cast<uint8_t>(where);
        key.Received = static_cast<uint8_t>(received);
        key.Issued = static_cast<uint8_t>(issued);
        bytes.append(reinterpret_cast<const char*>(&key), sizeof key);
    };
    // Without a text file the user gets 255 blank keys to fill in.
    if (FileLength(textFile) <= 1) {
        for (int i = 0; i < kMaxCashBookKeys; ++i) append("", 0, 0, 0);
        CheckedWrite(target, bytes);
        return;
    }
    // One element more than there are keys, so that a key number from 1 to 255 is its own index;
    // keys that kl.dta does not name keep 0 and 0.
    std::array<std::pair<int, int>, kMaxCashBookKeys + 1> pairs{};
    std::string accounts;
    if (FileLength(DataPath("kl.dta")) > 2 && ReadWholeFile(DataPath("kl.dta"), accounts) == 0) {
        // Each 10-byte record holds three counted strings: the key at 0 (up to 3 characters) and
        // two numbers at 4 and 7 (up to 2 each). With "012", "05" and "7", key 12 gets received 5
        // and issued 7. A later record for the same key replaces the earlier one.
        for (std::size_t at = 0; at + 10 <= accounts.size(); at += 10) {
            auto field = [&](std::size_t offset, std::size_t length) {
                // The length byte is capped at the field's width, so a damaged one cannot reach
                // into the next field.
                return accounts.substr(at + offset + 1, std::min<std::size_t>(uint8_t(accounts[at + offset]), length));
            };
            int key = StrToInt0(field(0, 3));
            if (key >= 1 && key <= kMaxCashBookKeys) pairs[key] = {StrToInt0(field(4, 2)), StrToInt0(field(7, 2))};
        }
    }
    std::vector<std::string> lines;
    if (int error = ReadTextLines(textFile, lines); error != 0) throw tIoError(error, textFile);
    for (std::size_t i = 0; i < lines.size() && i < kMaxCashBookKeys; ++i) {
        // Padding before the cut makes a short line yield 27 characters too. The target number
        // follows in the next three columns, and a line that ends earlier has target 0.
        std::string text = KamenickyToWin((lines[i] + std::string(27, ' ')).substr(0, 27));
        int where = lines[i].size() > 27 ? StrToInt0(lines[i].substr(27, 3)) : 0;
        // Line i, counted from 0, belongs to key i + 1. Lines past the 255th are left out.
        append(text, where, pairs[i + 1].first, pairs[i + 1].second);
    }
    CheckedWrite(target, bytes);
}

void OpenCashBookKeys(TfSmallList& list) {
    // Built only when there is no content yet, so keys edited in the list survive. Later changes
    // to klice.dta are therefore not taken over while klicew.dta exists.
    if (FileLength(DataPath("klicew.dta")) < 2) BuildCashBookKeys();
    list.MainBuffer = list.Record.data();
    list.DisplayBuffer = list.Shown.data();
    list.FieldDescriptors.Allocate(4);
    Define(list, 1, "Text    ", 2, "X", 27);
    Define(list, 2, "Kam     ", 2, "###B", 3);
    Define(list, 3, "Přijato "_utf8, 2, "###B", 3);
    Define(list, 4, "Vydáno  "_utf8, 2, "###B", 3);
    // Three heads are given for four fields: Přijato and Vydáno have none.
    list.PresetHeads = true;
    list.ColumnCount = 3;
    list.ColumnHeads = {"Klíč"_cp, "Text", "Kam"};
    list.OpenRecordWindow("klicew.dta", " Klíče peněžního deníku "_cp,
                          " F1=Help Mezera=Oprava Enter=Výběr F10=Menu Esc=Konec "_cp, "", "", 41, 2, 92, 18, 0xFFF0F0,
                          clBlack, 41, 19, 92, 25, 0xFFD0D0, clBlack, 1, sizeof(tCashBookKey), 4, -1);
}

void PickPaymentMethod(TfSmallList& list) {
    list.MainBuffer = list.Record.data();
    list.DisplayBuffer = list.Shown.data();
    list.FieldDescriptors.Allocate(1);
    // The record is a single counted string, a length byte and 18 characters, which makes the 19
    // bytes passed below.
    Define(list, 1, "", 1, "X", 18);
    list.OpenRecordWindow("ofzpu.dta", " Způsob úhrady "_cp, " Enter,F4,Mez ", "", "", 50, 18, 79, 24, 0xA0FFFF, clBlack, 51,
                          20, 78, 24, clWhite, clBlack, 1, 19, 1, -1);
}

namespace {

// The list shown at row (when above 0); the chosen record is then in the list's buffer.
bool ShowAndChoose(TfSmallList& list, int row) {
    // A row of -1, a search that found nothing, or 0 leaves the list where it opened.
    if (row > 0) list.GoToRecord(row, 0);
    list.ShowModal();
    // A current record outside 1 to RecordCount means that nothing was chosen.
    bool chosen = list.CurrentRecord > 0 && list.CurrentRecord <= list.RecordCount;
    if (chosen) list.ReadRecord(list.CurrentRecord);
    list.CloseList();
    return chosen;
}

}  // namespace

bool ChooseBank(bool byCode, const std::string& typed, tBankCode& chosen) {
    TfSmallList list("fBankyKody");
    PickBankCode(list);
    // The list must already be open here, because both searches read their records through it.
    if (!ShowAndChoose(list, byCode ? FindBankByCode(list, typed) : FindBankByName(list, typed))) return false;
    chosen = list.Current<tBankCode>();
    return true;
}

bool ChooseCashBookKey(int& key, std::string& text) {
    TfSmallList list("fKlice");
    OpenCashBookKeys(list);
    if (!ShowAndChoose(list, key)) return false;
    // The key is simply the record's position in the file, which is what CashBookKeyText relies
    // on.
    key = list.CurrentRecord;
    text = list.Current<tCashBookKey>().Text.Get();
    return true;
}

bool ChoosePaymentMethod(std::string& text) {
    TfSmallList list("fZpusobUhrady");
    PickPaymentMethod(list);
    if (!ShowAndChoose(list, 0)) return false;
    text = GetCountedString(list.Record.data(), 18);
    return true;
}

// Reads the file directly, without a window. Key 12 starts after 11 records; a key out of range,
// an unreadable file or one too short for the whole record gives an empty text.
std::string CashBookKeyText(int key) {
    std::string bytes;
    if (key < 1 || key > kMaxCashBookKeys || ReadWholeFile(DataPath("klicew.dta"), bytes) != 0) return {};
    std::size_t at = static_cast<std::size_t>(key - 1) * sizeof(tCashBookKey);
    if (at + sizeof(tCashBookKey) > bytes.size()) return {};
    tCashBookKey record;
    std::memcpy(&record, bytes.data() + at, sizeof record);
    return record.Text.Get();
}
