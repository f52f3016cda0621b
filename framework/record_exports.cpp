#include "framework/record_exports.h"

#include "framework/flash_window.h"
#include "framework/prompt_window.h"
#include "framework/record_window.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/codecs.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/host_file.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// A file written anew: streamed beside the old one, which it replaces only when complete.
// Write errors throw tIoError.
class tExportFile {
public:
    explicit tExportFile(std::string name) : Name(std::move(name)) { Check(File.Create(Name)); }
    void Write(const std::string& bytes) { Check(File.Append(bytes)); }
    void WriteAt(const std::string& bytes, int64_t offset) {
        Check(File.Flush());
        Check(File.File().WriteAt(bytes.data(), bytes.size(), offset));
    }
    void Commit() { Check(File.Commit()); }

private:
    void Check(int error) const {
        if (error != 0) throw tIoError(error, Name);
    }
    std::string Name;
    tReplacementFile File;
};

// The text cut or padded with blanks to width.
void AppendFit(std::string& out, const std::string& text, std::size_t width) {
    std::size_t taken = std::min(text.size(), width);
    out.append(text, 0, taken);
    out.append(width - taken, ' ');
}

// Reads the record at list position n; true when the export takes it: every record when none is
// marked, else the marked ones. Marks belong to the record read, not to the position.
bool TakeRecord(TfSoub& window, int n) {
    window.ReadRecord(n);
    return window.MarkedCount == 0 || window.IsMarked(window.LastPhysicalRecord);
}

void ShowWriteError(const tIoError& error, const std::string& name) {
    Messages().ShowMessage(UserPrefix() + "pise soubor: " + name + " err " + FormatPicD("######", error.Code));
}

// ---- Text ----

void AppendCsvValue(std::string& line, const tFieldDescriptor& field) {
    const std::string& value = field.Value;
    switch (field.TypeCode) {
    case ftDateYmd: case ftDate: {
        std::string date = value;
        if (date.size() == 8) {
            // "O" and "l" typed for 0 and 1 are mended; the dots go.
            std::replace(date.begin(), date.end(), 'O', '0');
            std::replace(date.begin(), date.end(), 'l', '1');
            date = UnformatDate(date);
        }
        line += '"';
        line += date;
        line += '"';
        break;
    }
    case ftByte: case ftInteger: case ftLongint: case ftReal: case ftWord: case ftDouble: case ftCurrency:
        // The screen's "40.000-" and "1 234.50" would be read as texts.
        line += SpreadsheetNumber(value);
        break;
    case ftText: case ftRightText: case ftZerosAfter: case ftZerosBefore: case ftFreeText: case ftDate8Ymd:
    case ftDate8: case ftCode: case ftTextLower: case ftRightTextLower: case ftZerosAfterLower:
    case ftZerosBeforeLower: case ftFreeTextLower:
        // A quote inside is doubled, as every CSV reader expects; else "Trubka 3/4"" would run
        // into the next values.
        line += '"';
        for (char c : value) {
            if (c == '"') line += '"';
            line += c;
        }
        line += '"';
        break;
    default:
        line += value;
        break;
    }
    line += ';';
}

// ---- dBase ----

#pragma pack(push, 1)
struct tDbfHeader {                 // 32 bytes
    uint8_t Version = 3;            // dBase III without memo
    uint8_t Updated[3] = {97, 6, 17};
    uint32_t RecordCount = 0;
    uint16_t HeaderLength = 32;
    uint16_t RecordLength = 0;
    uint8_t Reserved[17] = {};
    uint8_t CodePage = 0xC8;        // Windows 1250, so that readers take the Czech letters right
    uint8_t Reserved2[2] = {};
};
struct tDbfField {                  // 32 bytes
    char Name[11] = {};             // zero-filled
    char Type = 'C';
    uint32_t Offset = 0;
    uint8_t Length = 0;
    uint8_t Decimals = 0;
    uint8_t Reserved[14] = {};
};
#pragma pack(pop)
static_assert(sizeof(tDbfHeader) == 32);
static_assert(offsetof(tDbfHeader, CodePage) == 29);
static_assert(sizeof(tDbfField) == 32);

template <class T>
std::string Bytes(const T& value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

char DbfType(uint8_t type) {
    switch (type) {
    case ftByte: case ftInteger: case ftLongint: case ftReal: case ftWord: case ftDouble: case ftCurrency: return 'N';
    case ftDateYmd: case ftDate: case ftDate8Ymd: case ftDate8: return 'D';
    default: return 'C';
    }
}

// "#" and "@" after the first "." of the picture.
uint8_t Decimals(const std::string& picture) {
    std::size_t dot = picture.find('.');
    if (dot == std::string::npos) return 0;
    return static_cast<uint8_t>(std::count_if(picture.begin() + static_cast<std::ptrdiff_t>(dot), picture.end(),
                                              [](char c) { return c == '#' || c == '@'; }));
}

uint8_t DbfLength(const tFieldDescriptor& field) {
    return field.TypeCode == ftTime || DbfType(field.TypeCode) == 'D' ? 8 : field.Width;
}

// YYYYMMDD; an empty date gives blanks.
std::string DbfDate(const tFieldDescriptor& field) {
    bool shortYear = field.TypeCode == ftDateYmd || field.TypeCode == ftDate;
    std::string date = NormalizeDate6(shortYear ? UnformatDate(field.Value) : ParseDate(field.Value));
    if (TrimRightBlanks(date).empty()) return std::string(8, ' ');
    return AddCentury(SwapDate6(date));
}

// A dBase number: right-aligned, a leading minus, no blanks inside. The screen's text has its
// minus behind and blanks between the thousands ("37.000-", "1 234.50"), which readers take
// for a positive number or for one that ends at the first blank.
std::string DbfNumber(const std::string& text, std::size_t width) {
    std::string number = PlainNumber(text);
    return std::string(width - std::min(width, number.size()), ' ') + number;
}

void AppendDbfValue(std::string& record, const tFieldDescriptor& field, std::size_t length) {
    if (field.TypeCode == ftTime) AppendFit(record, UnformatTime8(field.Value), 8);
    else if (DbfType(field.TypeCode) == 'D') record += DbfDate(field);
    else if (DbfType(field.TypeCode) == 'N') record += DbfNumber(field.Value, length);
    else AppendFit(record, field.Value, field.Width);
}

// NAME of the table: the window's file name without "=", folders and extension.
std::string DbfName(const TfSoub& window) {
    std::string name = window.DataFileName;
    if (!name.empty() && name[0] == '=') name.erase(0, 1);
    name = name.substr(0, name.find('.'));
    return UpperCz(name.substr(name.find_last_of("\\:") + 1));
}

void UnmarkAll(TfSoub& window) {
    for (int n = 1; n <= window.RecordCount; ++n) window.UnmarkRecord(n);
    window.MarkedCount = 0;
}

// The length of each field in the table ([i - 1] for field i): its own, and for a number the
// longest the exported records give where one is wider than its field, so that none is cut.
std::vector<uint8_t> DbfLengths(TfSoub& window) {
    const tFieldList& fields = window.FieldDescriptors;
    std::vector<uint8_t> lengths;
    for (int i = 1; i <= fields.Count(); ++i) lengths.push_back(DbfLength(fields.Field(i)));
    for (int n = 1; n <= window.RecordCount; ++n) {
        if (!TakeRecord(window, n)) continue;
        window.UnpackRecord();
        for (int i = 1; i <= fields.Count(); ++i) {
            if (DbfType(fields.Field(i).TypeCode) != 'N') continue;
            std::size_t length = PlainNumber(fields.Field(i).Value).size();
            uint8_t& longest = lengths[static_cast<std::size_t>(i - 1)];
            longest = static_cast<uint8_t>(std::max<std::size_t>(longest, std::min<std::size_t>(length, 255)));
        }
    }
    return lengths;
}

void WriteDbf(TfSoub& window, tExportFile& file) {
    std::vector<uint8_t> lengths = DbfLengths(window);
    tDbfHeader header;
    file.Write(Bytes(header));
    uint32_t offset = 1;
    for (int i = 1; i <= window.FieldDescriptors.Count(); ++i) {
        const tFieldDescriptor& field = window.FieldDescriptors.Field(i);
        tDbfField descriptor;
        std::string name = UpperCz(field.Caption.substr(0, 10));
        std::copy(name.begin(), name.end(), descriptor.Name);
        descriptor.Type = DbfType(field.TypeCode);
        descriptor.Offset = offset;
        descriptor.Length = lengths[static_cast<std::size_t>(i - 1)];
        descriptor.Decimals = descriptor.Type == 'N' ? Decimals(field.Picture) : 0;
        file.Write(Bytes(descriptor));
        header.HeaderLength += 32;
        header.RecordLength += descriptor.Length;
        offset += descriptor.Length;
    }
    file.Write("\r");
    header.HeaderLength += 1;
    header.RecordLength += 1;
    std::string record;
    for (int n = 1; n <= window.RecordCount; ++n) {
        if (!TakeRecord(window, n)) continue;
        window.UnpackRecord();
        record.assign(1, ' ');  // not deleted
        for (int i = 1; i <= window.FieldDescriptors.Count(); ++i)
            AppendDbfValue(record, window.FieldDescriptors.Field(i), lengths[static_cast<std::size_t>(i - 1)]);
        file.Write(record);
        ++header.RecordCount;
    }
    file.Write("\x1A");
    file.WriteAt(Bytes(header), 0);
    file.Commit();
}

}  // namespace

std::string ListTextExportName(const TfSoub& window) {
    std::string path = window.DataFilePath.substr(window.DataFilePath.find_last_of("\\:") + 1);
    return "XLS\\" + UpperCz(path.substr(0, path.size() - std::min<std::size_t>(3, path.size()))) + "CSV";
}

void ExportListText(TfSoub& window) {
    std::string name = ListTextExportName(window);
    MakeDirPath(name);
    window.ReopenDataFile();
    if (window.RecordCount < 1) return;
    try {
        tWaitWindowShown wait("Vytvoření souboru "_cp + name + " pro EXCEL,WORD");
        tExportFile file(name);
        const tFieldList& fields = window.FieldDescriptors;
        std::string line;
        for (int i = 1; i <= fields.Count(); ++i) {
            AppendFit(line, fields.Field(i).Caption, fields.Field(i).Width);
            line += ';';
        }
        line += "\r\n";
        for (int i = 1; i <= fields.Count(); ++i) {
            line += FormatPicD("@@", fields.Field(i).TypeCode);
            line += ';';
        }
        line += "\r\n";
        file.Write(line);
        for (int n = 1; n <= window.RecordCount; ++n) {
            if (!TakeRecord(window, n)) continue;
            window.UnpackRecord();
            line.clear();
            for (int i = 1; i <= fields.Count(); ++i) AppendCsvValue(line, fields.Field(i));
            line += "\r\n";
            file.Write(line);
        }
        file.Commit();
    } catch (const tIoError& error) {
        ShowWriteError(error, name);
        return;
    }
    UnmarkAll(window);
    ShowWarning("Soubor "_cp + name + " pro EXCEL,WORD je vytvořen"_cp);
}

void ExportListDbf(TfSoub& window) {
    if (window.RecordCount < 1) return;
    std::string name = "\\ORVENA3W\\" + DbfName(window) + ".DBF";
    try {
        tWaitWindowShown wait("Vytvoření souboru "_cp + window.DataFilePath + " do DBF");
        MakeDirPath(name);
        tExportFile file(name);
        WriteDbf(window, file);
    } catch (const tIoError& error) {
        ShowWriteError(error, name);
        return;
    }
    ShowWarning("Soubor "_cp + name + " je vytvořen"_cp);
    UnmarkAll(window);
}
