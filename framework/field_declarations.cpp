/*
 * Turns a list of field descriptors into the layout of a binary record and converts each field
 * between its bytes and its text. A descriptor's type code decides everything: its size, how its
 * value is padded, how it is packed and how it is shown. WalkRecord adds up the sizes in list
 * order to place each field, so packing, unpacking and the single-figure functions agree on
 * offsets. Saving pads the values first and then writes them, leaving alone the bytes of a number
 * or date whose text still matches them. The room check comes before any access to the record.
 */
#include "framework/field_declarations.h"

#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/codecs.h"
#include "runtime/dates.h"
#include "runtime/number_parse.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

std::string Cut(std::string_view text, std::size_t length) {
    return std::string(text.substr(0, length));
}

// Case matters: 'D' keeps a date year first and 'd' day first, while 'T' and 't' mean the same.
// The result -1 tells DefineField to leave the type code alone.
int TypeOfLetter(char letter) {
    switch (letter) {
        case ' ': return ftFreeText;
        case 'D': return ftDateYmd;
        case 'K': return ftCode;
        case 'L': return ftZerosAfter;
        case 'P': return ftZerosBefore;
        case 'Q': return ftDate8Ymd;
        case 'T': case 't': return ftTime;
        case 'X': return ftText;
        case 'Y': return ftRightText;
        case 'd': return ftDate;
        case 'l': return ftZerosAfterLower;
        case 'm': return ftFreeTextLower;
        case 'p': return ftZerosBeforeLower;
        case 'q': return ftDate8;
        case 'x': return ftTextLower;
        case 'y': return ftRightTextLower;
        default: return -1;
    }
}

// A separate table, because a letter closing a picture means something else than one opening a
// type: 'D' is a double here and a date above, 'L' a long integer here and a zero-filled text
// above.
int TypeOfPictureLetter(char letter) {
    switch (letter) {
        case 'B': return ftByte;
        case 'C': return ftCurrency;
        case 'D': return ftDouble;
        case 'I': return ftInteger;
        case 'L': return ftLongint;
        case 'R': return ftReal;
        case 'W': return ftWord;
        default: return -1;
    }
}

bool IsTextType(int type) {
    // Relies on the order of tFieldType: 0 to 4, 17, and everything from 20 up. A new type
    // numbered above 24 would count as text, with a count byte and Width characters in the record.
    return type <= ftFreeText || type == ftCode || type >= ftTextLower;
}

bool IsNotStored(int type) { return type == ftNotStored1 || type == ftNotStored2; }

// Counted-string capacity of the date and time types, 0 for the others.
std::size_t DateCapacity(int type) {
    switch (type) {
        case ftDateYmd: case ftDate: case ftTime: return 6;
        case ftDate8Ymd: case ftDate8: return 8;
        default: return 0;
    }
}

void ReplaceBlanksWithZeros(std::string& value, std::size_t width) {
    // Characters past the width are left alone, since PackField cuts them off.
    for (std::size_t i = 0; i < value.size() && i < width; ++i) {
        if (value[i] == ' ') value[i] = '0';
    }
}

// Padding of PackRecord's first pass. The lower-case letters only get blanks appended.
void NormaliseValue(tFieldDescriptor& field) {
    // Nothing is shortened to the width here; PackField does that. Types without a case, among
    // them free text, numbers and dates, keep their value as it is.
    std::string& value = field.Value;
    const std::size_t width = field.Width;
    switch (field.TypeCode) {
        case ftText: case ftCode: case ftTextLower: case ftRightTextLower:
        case ftZerosAfterLower: case ftZerosBeforeLower: case ftFreeTextLower:
            if (value.size() < width) value.append(width - value.size(), ' ');
            break;
        case ftRightText:
            if (value.size() < width) value.insert(0, width - value.size(), ' ');
            break;
        case ftZerosAfter:
            // Leading blanks go first, so the digits start at the left: with width 5, "  12"
            // becomes "12000". Blanks inside turn into zeros too, "1 2" giving "10200", and an
            // all-blank value ends as "00000".
            value.erase(0, value.find_first_not_of(' ') == std::string::npos
                                ? value.size() : value.find_first_not_of(' '));
            if (value.size() < width) value.append(width - value.size(), '0');
            ReplaceBlanksWithZeros(value, width);
            break;
        case ftZerosBefore: {
            // Trailing blanks go first, so the digits end at the right: with width 5, "12  "
            // becomes "00012". Leading blanks are turned into zeros after the padding, so " 12"
            // gives the same, and an all-blank value gives "00000".
            std::size_t last = value.find_last_not_of(' ');
            value.erase(last == std::string::npos ? 0 : last + 1);
            if (value.size() < width) value.insert(0, width - value.size(), '0');
            ReplaceBlanksWithZeros(value, width);
            break;
        }
        default:
            break;
    }
}

// Time is left out although DateCapacity covers it: its digits go through ParseTime and must not
// reach the date reader.
bool IsDateType(int type) { return type == ftDateYmd || type == ftDate || type == ftDate8Ymd || type == ftDate8; }

// The stored digits of a date typed into a field of the type; false when the text is no date or
// one the field cannot hold. Six digits keep a year of the 2000s, which is how the program counts
// them (a 1999 kept as 99 would count as 2099); eight keep the years from 1900, where the day
// count begins.
bool TypedDateDigits(int type, std::string_view text, std::string& stored) {
    std::string date;
    tTypedDate read = ReadTypedDate(text, date);
    if (read == tTypedDate::Invalid) return false;
    // An empty date is a valid answer, stored as blanks over the full capacity. Callers that must
    // tell it from a wrong date have to look at the result, not at the digits.
    if (read == tTypedDate::Empty) {
        stored = std::string(DateCapacity(type), ' ');
        return true;
    }
    // ReadTypedDate delivers eight digits, day first, so the year starts at position 4.
    int year = StrToInt0(date.substr(4));
    bool longYear = DateCapacity(type) == 8;
    // 31.12.1999 is refused for a six-digit field and accepted for an eight-digit one. The reader
    // found the date itself valid, so the error flag has to be raised here.
    if (longYear ? year < 1900 : year < 2000 || year > 2099) {
        gDateError = true;
        return false;
    }
    // For 15.03.2024 the four layouts are 240315 (ftDateYmd), 150324 (ftDate), 20240315
    // (ftDate8Ymd) and, by default, 15032024 (ftDate8).
    switch (type) {
        case ftDateYmd: stored = SwapDate6(Date8To6(date)); break;
        case ftDate: stored = Date8To6(date); break;
        case ftDate8Ymd: stored = DmyToYmd(date); break;
        default: stored = date; break;
    }
    return true;
}

// The stored digits of a date or time field, from the text the editor shows; blanks for a date
// the field cannot hold.
std::string StoredDateText(int type, const std::string& value) {
    if (type == ftTime) return ParseTime(value);
    std::string stored;
    return TypedDateDigits(type, value, stored) ? stored : std::string(DateCapacity(type), ' ');
}

std::string ShownDateText(int type, const std::string& stored) {
    // FormatDate6 takes its digits day first and FormatDateYmd8 takes them year first, so the type
    // stored in the other order is turned round before the call.
    switch (type) {
        case ftDateYmd: return FormatDate6(SwapDate6(stored));
        case ftDate: return FormatDate6(stored);
        case ftTime: return FormatTime6(stored);
        case ftDate8Ymd: return FormatDateYmd8(stored);
        case ftDate8: return FormatDateYmd8(DmyToYmd(stored));
        default: return {};
    }
}

void PackField(const tFieldDescriptor& field, uint8_t* at) {
    const int type = field.TypeCode;
    const std::string& value = field.Value;
    if (IsTextType(type)) {
        // The value is cut to the width, because the field has room for one count byte and Width
        // characters; a longer text would run into the next field.
        PutCountedString(at, field.Width, Cut(value, field.Width));
    } else if (std::size_t capacity = DateCapacity(type)) {
        PutCountedString(at, capacity, Cut(StoredDateText(type, value), 10));
    } else {
        switch (type) {
            // The cast keeps the low 8 bits, so 300 would be stored as 44. FormatTypedNumber
            // refuses such a number beforehand; a value set by other code has to be in range
            // already.
            case ftByte: PutLe<uint8_t>(at, static_cast<uint8_t>(StrToInt0(value))); break;
            case ftInteger: case ftLongint: PutLe<int32_t>(at, StrToInt0(value)); break;
            case ftReal: PutLe<Real6>(at, Real6(StrToReal(value))); break;
            case ftWord: PutLe<uint16_t>(at, static_cast<uint16_t>(StrToInt0(value))); break;
            case ftDouble: PutLe<double>(at, StrToReal(value)); break;
            // An amount is stored as its count of ten-thousandths: 12.5 becomes 125000.
            case ftCurrency: PutLe<int64_t>(at, StrToCurr0(value).Raw); break;
            // Types that are not stored write nothing, in step with their PackedFieldSize of 0.
            default: break;
        }
    }
}

// The text of one field read from the record; false for the types that are not stored.
bool UnpackField(const tFieldDescriptor& field, const uint8_t* at, std::string& text) {
    const int type = field.TypeCode;
    const std::string& picture = field.Picture;
    // On false the caller's text stays as it was, which UnpackRecord relies on to keep the Value
    // of such a field.
    if (IsNotStored(type)) return false;
    if (IsTextType(type)) {
        // The text comes back with its counted length, which may be less than Width;
        // UnpackDisplayRecord pads it, UnpackRecord does not.
        text = GetCountedString(at, field.Width);
    } else if (std::size_t capacity = DateCapacity(type)) {
        text = ShownDateText(type, GetCountedString(at, capacity));
    } else {
        switch (type) {
            case ftByte: text = FormatPic(picture, GetLe<uint8_t>(at)); break;
            case ftInteger: case ftLongint: text = FormatPic(picture, GetLe<int32_t>(at)); break;
            case ftReal: text = FormatPic(picture, GetLe<Real6>(at).ToDouble()); break;
            case ftWord: text = FormatPic(picture, GetLe<uint16_t>(at)); break;
            case ftDouble: text = FormatPic(picture, GetLe<double>(at)); break;
            case ftCurrency:
                text = FormatPic(picture, static_cast<double>(GetLe<int64_t>(at)) / Currency::kScale);
                break;
            default: return false;
        }
    }
    return true;
}

// Whether the field's text is the one its bytes in the record show: the field was not changed,
// and its bytes stay. A window shows a number with the places of its picture, and a price of
// four places in a list of two, or an average price a storno left unrounded, would be cut by
// packing the text of a save that did not touch it; a stored date that is no date would become
// none.
bool ShowsStoredBytes(const tFieldDescriptor& field, const uint8_t* at) {
    std::size_t size = PackedFieldSize(field);
    // A text and a time are written as they are shown. A date counted shorter than its digits
    // was never written (a record being made from zeros): it gets its packed form.
    std::size_t capacity = DateCapacity(field.TypeCode);
    // at[0] is the count byte of a date. In a record made from zeros it is 0 and not 6 or 8, so
    // the date gets packed even though its text did not change.
    if (size == 0 || IsTextType(field.TypeCode) || field.TypeCode == ftTime || (capacity != 0 && at[0] != capacity))
        return false;
    // A copy of the descriptor takes the text the bytes show, so both texts are packed under the
    // same type and picture.
    tFieldDescriptor shown = field;
    if (!UnpackField(field, at, shown.Value)) return false;
    // A date that is no date packs to none, as an empty one does, but is not what an empty
    // field shows.
    std::string digits;
    // A wrong date packs to blanks, and so does a stored date that is wrong, so comparing the
    // packed bytes would call them equal. Here the texts decide: the same wrong text keeps the
    // bytes, any other text counts as a change.
    if (IsDateType(field.TypeCode) && !TypedDateDigits(field.TypeCode, field.Value, digits) &&
        TrimRightBlanks(field.Value) != TrimRightBlanks(shown.Value))
        return false;
    NormaliseValue(shown);
    // Both buffers start as zeros, so bytes that PackField leaves unwritten compare equal.
    std::vector<uint8_t> packedShown(size), packedValue(size);
    PackField(shown, packedShown.data());
    PackField(field, packedValue.data());
    // The two texts are compared in packed form, not with the record. An amount of 1.2345 shown as
    // 1.23 packs to 12300 on both sides, so it counts as unchanged and the record keeps 12345.
    return packedShown == packedValue;
}

// Whether the field's binary type holds the value as it is (the integers their whole range,
// an amount its count of ten-thousandths).
bool TypeHolds(int type, double value) {
    switch (type) {
        case ftByte: return value >= 0 && value < 256;
        case ftWord: return value >= 0 && value < 65536;
        case ftInteger: case ftLongint: return value >= INT32_MIN && value < 2147483648.0;
        // The count of ten-thousandths has to fit 64 signed bits: 9.2e14 times 10000 is 9.2e18,
        // just under the limit of about 9.22e18.
        case ftCurrency: return std::fabs(value) < 9.2e14;
        case ftReal: return std::fabs(value) < 1e37;
        default: return true;
    }
}

// Called before the first read or write, so a record that is too short is left untouched. The
// functions behind it index the bytes without further checks.
void RequireRoom(const tFieldList& fields, std::size_t recordLength) {
    if (!FieldsFitRecord(fields, recordLength)) {
        throw std::length_error("record of " + std::to_string(recordLength) +
                                " bytes is shorter than its fields (" +
                                std::to_string(PackedRecordSize(fields)) + " bytes)");
    }
}

template <typename OnField>
void WalkRecord(const tFieldList& fields, OnField onField) {
    // Offsets are running sums of the sizes: a text of width 5, a word and a long integer start at
    // 0, 6 and 8. A field that is not stored is visited too and gets the offset of the next one,
    // as it adds 0. Reordering the fields or changing a width moves everything after it.
    std::size_t offset = 0;
    for (int i = 1; i <= fields.Count(); ++i) {
        const tFieldDescriptor& field = fields.Field(i);
        onField(i, field, offset);
        offset += PackedFieldSize(field);
    }
}

}  // namespace

void tFieldList::Allocate(int count) {
    // Checked before the list is touched, so a refused count leaves the old fields in place.
    if (count < 0 || count > kMaxFields) {
        throw std::out_of_range("a window has at most " + std::to_string(kMaxFields) + " fields");
    }
    // Replaces all descriptors, also on a repeated call; pointers to the earlier ones are invalid
    // from then on.
    Fields.assign(static_cast<std::size_t>(count), tFieldDescriptor{});
}

tFieldDescriptor& tFieldList::Field(int number) {
    // Shares the range check of the const version. Casting const away is allowed because this
    // overload runs on a list that is not const.
    return const_cast<tFieldDescriptor&>(std::as_const(*this).Field(number));
}

const tFieldDescriptor& tFieldList::Field(int number) const {
    if (number < 1 || number > Count()) {
        throw std::out_of_range("field " + std::to_string(number) + " is not declared");
    }
    return Fields[static_cast<std::size_t>(number - 1)];
}

void DefineField(tFieldDescriptor& field, std::string_view caption, int column, int row,
                 std::string_view typeSpec, std::string_view initialValue, int noteColumn,
                 int noteRow, std::string_view helpText) {
    field.Caption = Cut(caption, 50);
    field.Column = static_cast<uint8_t>(column);
    field.Row = static_cast<uint8_t>(row);
    // Cut before the type letter is read, so a picture has to fit 30 characters together with its
    // letter.
    field.Picture = Cut(typeSpec, 30);
    // The limit of 255 also lets the length fit the 8-bit Width set below; 256 would wrap to 0.
    field.Value = Cut(initialValue, 255);
    field.StoredValue = field.Value;
    field.NoteColumn = static_cast<uint8_t>(noteColumn);
    field.NoteRow = static_cast<uint8_t>(noteRow);
    // An empty typeSpec leaves the type code as it was, ftText for a fresh descriptor.
    if (!field.Picture.empty()) {
        const char first = field.Picture.front();
        int type = -1;
        if (first == '#' || first == '@') {
            // The letter has to be read before it is removed. "####.@@C" gives ftCurrency and
            // leaves "####.@@", whose length FormatTypedNumber and TextWidth take as the room for
            // the number.
            type = TypeOfPictureLetter(field.Picture.back());
            field.Picture.pop_back();
        } else {
            type = TypeOfLetter(first);
        }
        if (type >= 0) field.TypeCode = static_cast<uint8_t>(type);
    }
    field.Width = static_cast<uint8_t>(field.Value.size());
    field.HelpText = Cut(helpText, 100);
}

bool IsNumericField(const tFieldDescriptor& field) {
    switch (field.TypeCode) {
        case ftByte: case ftInteger: case ftLongint: case ftReal: case ftWord: case ftDouble: case ftCurrency: return true;
        default: return false;
    }
}

double TypedNumber(const tFieldDescriptor& field, std::string_view text) {
    std::string typed(text);
    // Only the copy is changed, so the caller's text keeps its comma if the value is refused
    // later.
    std::replace(typed.begin(), typed.end(), ',', '.');
    // An amount is read through StrToCurr0, as PackField reads it, so the figure computed with is
    // the one a save would store.
    return field.TypeCode == ftCurrency ? StrToCurr0(typed).ToDouble() : StrToReal(typed);
}

bool FormatTypedNumber(const tFieldDescriptor& field, std::string& text) {
    double value = TypedNumber(field, text);
    std::string laidOut = FormatPic(field.Picture, value);
    // A result longer than the picture means the number did not fit: 1234 needs four places where
    // the picture has three. The type is tested separately, as a wide picture can show 300 while a
    // byte cannot hold it. The text is replaced after both tests.
    if (laidOut.size() > field.Picture.size() || !TypeHolds(field.TypeCode, value)) return false;
    text = std::move(laidOut);
    return true;
}

bool IsDateField(const tFieldDescriptor& field) { return IsDateType(field.TypeCode); }

bool FormatTypedDate(const tFieldDescriptor& field, std::string& text) {
    std::string stored;
    if (!TypedDateDigits(field.TypeCode, text, stored)) return false;
    // The text is made from the digits to be stored, not from what was typed, so the box shows
    // what a save will keep.
    text = ShownDateText(field.TypeCode, stored);
    return true;
}

std::size_t TextWidth(const tFieldDescriptor& field) {
    // A six-digit date may have a Width of 6 and still needs 10 characters while it is typed. 8 is
    // the length of hh:mm:ss. The larger number wins, so a field wider than its form keeps its
    // Width.
    std::size_t shown = IsDateType(field.TypeCode) ? kTypedDateWidth
                        : field.TypeCode == ftTime ? 8
                        : IsNumericField(field)    ? field.Picture.size()
                                                   : 0;
    return std::max<std::size_t>(field.Width, shown);
}

void ShowWrongValue(const tFieldDescriptor& field) {
    // Captions are padded to line their boxes up; the message names the field by its words.
    Messages().ShowMessage("Údaj "_cp + TrimLeftBlanks(TrimRightBlanks(field.Caption)) + " je chybný"_cp);
}

std::size_t PackedFieldSize(const tFieldDescriptor& field) {
    const int type = field.TypeCode;
    // The extra byte is the count in front of the characters. These sizes have to match what
    // PackField writes and UnpackField reads, since WalkRecord derives each offset from them.
    if (IsTextType(type)) return field.Width + 1u;
    if (std::size_t capacity = DateCapacity(type)) return capacity + 1;
    switch (type) {
        case ftByte: return 1;
        case ftWord: return 2;
        case ftInteger: case ftLongint: return 4;
        case ftReal: return 6;
        case ftDouble: case ftCurrency: return 8;
        default: return 0;
    }
}

std::size_t PackedRecordSize(const tFieldList& fields) {
    std::size_t size = 0;
    WalkRecord(fields, [&](int, const tFieldDescriptor& field, std::size_t) {
        size += PackedFieldSize(field);
    });
    return size;
}

bool FieldsFitRecord(const tFieldList& fields, std::size_t recordLength) {
    return PackedRecordSize(fields) <= recordLength;
}

bool CheckFieldsFitRecord(const tFieldList& fields, std::size_t recordLength,
                          const std::string& formName) {
    // Warns where RequireRoom would throw, so that an opening window can give up before it packs
    // or unpacks anything.
    if (FieldsFitRecord(fields, recordLength)) return true;
    Messages().ShowWarning("Formulář "_cp + formName + ": pole potřebují "_cp +
                           std::to_string(PackedRecordSize(fields)) + " B, věta má "_cp +
                           std::to_string(recordLength) + " B");
    return false;
}

void PackRecord(tFieldList& fields, std::span<uint8_t> record, bool keepUnchanged) {
    RequireRoom(fields, record.size());
    // All values are padded before any is compared or packed. The padded texts stay in the
    // descriptors, so the caller sees them after the save.
    for (int i = 1; i <= fields.Count(); ++i) NormaliseValue(fields.Field(i));
    WalkRecord(fields, [&](int, const tFieldDescriptor& field, std::size_t offset) {
        // The comparison needs the bytes the values were read from. A caller that clears the
        // record first loses the kept places of its numbers, so the record has to be passed in as
        // it was loaded.
        if (!keepUnchanged || !ShowsStoredBytes(field, record.data() + offset)) PackField(field, record.data() + offset);
    });
}

void UnpackRecord(tFieldList& fields, std::span<const uint8_t> record) {
    RequireRoom(fields, record.size());
    WalkRecord(fields, [&](int i, const tFieldDescriptor& field, std::size_t offset) {
        std::string text;
        // Replaces Value alone; StoredValue and ValueBeforeEditing are left for the caller to set.
        // A field that is not stored keeps its Value.
        if (UnpackField(field, record.data() + offset, text)) fields.Field(i).Value = std::move(text);
    });
}

void UnpackDisplayRecord(const tFieldList& fields, std::span<const uint8_t> record,
                         std::vector<std::string>& columnText) {
    RequireRoom(fields, record.size());
    // Grows and does not shrink, so one vector can serve row after row; entries beyond Count()
    // keep their old text.
    if (columnText.size() < static_cast<std::size_t>(fields.Count())) {
        columnText.resize(static_cast<std::size_t>(fields.Count()));
    }
    WalkRecord(fields, [&](int i, const tFieldDescriptor& field, std::size_t offset) {
        std::string& text = columnText[static_cast<std::size_t>(i - 1)];
        // The result is not needed: for a field that is not stored, the column keeps the text the
        // caller left in it.
        UnpackField(field, record.data() + offset, text);
        // A text counted shorter than its field (another program's record) still fills its
        // column, or every column after it would stand left of its heading.
        if (IsTextType(field.TypeCode) && text.size() < field.Width) text.append(field.Width - text.size(), ' ');
    });
}

namespace {

std::size_t FieldOffset(const tFieldList& fields, int n) {
    // A number outside the list would give 0, the place of the first field. Both callers fetch
    // Field(n) first, which throws for such a number.
    std::size_t at = 0;
    WalkRecord(fields, [&](int i, const tFieldDescriptor&, std::size_t offset) {
        if (i == n) at = offset;
    });
    return at;
}

// Reads the number without going through the picture, so no places are lost: an amount stored as
// 12345 gives 1.2345 even where the list shows 1.23.
double StoredFigure(const tFieldDescriptor& field, const uint8_t* at) {
    switch (field.TypeCode) {
        case ftByte: return GetLe<uint8_t>(at);
        case ftInteger: case ftLongint: return GetLe<int32_t>(at);
        case ftReal: return GetLe<Real6>(at).ToDouble();
        case ftWord: return GetLe<uint16_t>(at);
        case ftDouble: return GetLe<double>(at);
        case ftCurrency: return static_cast<double>(GetLe<int64_t>(at)) / Currency::kScale;
        default: return 0;
    }
}

void PutStoredFigure(const tFieldDescriptor& field, uint8_t* at, double figure) {
    // Whole-number types round to the nearest, halves away from zero, so 2.5 is stored as 3. There
    // is no range check here; the caller has to bring a figure the type can hold.
    switch (field.TypeCode) {
        case ftByte: PutLe<uint8_t>(at, static_cast<uint8_t>(std::lround(figure))); break;
        case ftInteger: case ftLongint: PutLe<int32_t>(at, static_cast<int32_t>(std::lround(figure))); break;
        case ftReal: PutLe<Real6>(at, Real6(figure)); break;
        case ftWord: PutLe<uint16_t>(at, static_cast<uint16_t>(std::lround(figure))); break;
        case ftDouble: PutLe<double>(at, figure); break;
        case ftCurrency: PutLe<int64_t>(at, Currency::FromDouble(figure).Raw); break;
        default: break;
    }
}

}  // namespace

double FieldFigure(const tFieldList& fields, int n, std::span<const uint8_t> record, std::string_view text) {
    RequireRoom(fields, record.size());
    const tFieldDescriptor& field = fields.Field(n);
    // A field that is not numeric has no stored figure, so its text is read as a number.
    if (!IsNumericField(field)) return TypedNumber(field, text);
    // The test reads the descriptor's Value, and the list is const, so the text on screen goes
    // into a copy.
    tFieldDescriptor typed = field;
    typed.Value = std::string(text);
    const uint8_t* at = record.data() + FieldOffset(fields, n);
    // With 1.2345 stored and shown as 1.23, the text "1.23" gives 1.2345; once the user types
    // "1.24", the result is 1.24.
    return ShowsStoredBytes(typed, at) ? StoredFigure(field, at) : TypedNumber(field, text);
}

std::string PutFieldFigure(const tFieldList& fields, int n, std::span<uint8_t> record, double figure) {
    RequireRoom(fields, record.size());
    const tFieldDescriptor& field = fields.Field(n);
    uint8_t* at = record.data() + FieldOffset(fields, n);
    // The bytes are written first and the text is then made from them, so ShowsStoredBytes will
    // find the two matching. A double of 10 / 3 under a picture of two places stays whole in the
    // record while "3.33" is returned, and PackRecord keeps it. The record changes at once, before
    // any save.
    PutStoredFigure(field, at, figure);
    std::string shown;
    UnpackField(field, at, shown);
    return shown;
}
