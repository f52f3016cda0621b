#pragma once
// The field declarations of a record window and the byte-exact packing of its records.
// A form lists its fields in file order; the same list lays out the binary record (fields
// packed one after the other, no gaps), converts it to one text value per field and back,
// and drives the list columns and the generated editor. Values are always held as text;
// they become binary only here.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Binary type of a field. The numbers are stored in forms' logic and compared by other
// windows, so they keep their historical values.
enum tFieldType : uint8_t {
    ftText = 0,             // "X": counted string, blanks appended
    ftRightText = 1,        // "Y": counted string, right-aligned with blanks
    ftZerosAfter = 2,       // "L": counted string, leading blanks dropped, "0" appended
    ftZerosBefore = 3,      // "P": counted string, "0" put in front (codes kept with leading zeros)
    ftFreeText = 4,         // " ": counted string, kept as typed with its own length
    ftByte = 5,             // picture ending "B": unsigned 8-bit
    ftInteger = 6,          // picture ending "I": signed 32-bit
    ftLongint = 7,          // picture ending "L": signed 32-bit
    ftReal = 8,             // picture ending "R": Real6
    ftDateYmd = 9,          // "D": counted string of 6, YYMMDD
    ftDate = 10,            // "d": counted string of 6, DDMMYY
    ftWord = 11,            // picture ending "W": unsigned 16-bit
    ftDouble = 12,          // picture ending "D": IEEE double
    ftTime = 13,            // "T" or "t": counted string of 6, hhmmss
    ftCurrency = 14,        // picture ending "C": 64-bit count of ten-thousandths
    ftDate8Ymd = 15,        // "Q": counted string of 8, YYYYMMDD
    ftDate8 = 16,           // "q": counted string of 8, DDMMYYYY
    ftCode = 17,            // "K": as "X", and a field the code reader may fill
    ftNotStored1 = 18,      // no letter: not in the record
    ftNotStored2 = 19,
    ftTextLower = 20,       // "x", "y", "l", "p", "m": edited like X, Y, L, P and " ",
    ftRightTextLower = 21,  // but packed with blanks appended only
    ftZerosAfterLower = 22,
    ftZerosBeforeLower = 23,
    ftFreeTextLower = 24,
};

struct tFieldDescriptor {
    std::string Caption;             // editor label, at most 50 characters
    uint8_t Column = 0;              // editor column of the label, in character cells
    uint8_t Row = 0;                 // editor line of the label and its edit, 1 = first
    uint8_t TypeCode = ftText;       // a tFieldType
    std::string Picture;             // the declared type, a numeric picture without its type letter
    std::string HelpText;            // initial text of the note label, at most 100 characters
    uint8_t Width = 0;               // length of the initial value: the text width of the field
    std::string Value;               // current value as text, at most 255 characters
    std::string StoredValue;         // value last written (the editor's F12 puts it back)
    std::string ValueBeforeEditing;  // Value when the editor opened on the record
    uint8_t NoteColumn = 0;          // editor column of the note label; 0 = no note label
    uint8_t NoteRow = 0;
};

constexpr int kMaxFields = 200;

// The fields of one window, numbered 1..Count() as forms and list columns count them.
// Descriptors stay at their address until Clear(), so a form may keep pointers to them.
class tFieldList {
public:
    void Allocate(int count);  // fresh descriptors 1..count; throws above kMaxFields
    void Clear() { Fields.clear(); }
    int Count() const { return static_cast<int>(Fields.size()); }
    tFieldDescriptor& Field(int number);  // 1-based; throws outside 1..Count()
    const tFieldDescriptor& Field(int number) const;

private:
    std::vector<tFieldDescriptor> Fields;
};

// Fills one descriptor. The type comes from the first character of typeSpec, or from the
// last one of a "#"/"@" picture (which is then cut off); the width is the length of
// initialValue, whatever the picture's length. A letter outside the known set leaves the
// type code as it was.
void DefineField(tFieldDescriptor& field, std::string_view caption, int column, int row,
                 std::string_view typeSpec, std::string_view initialValue, int noteColumn,
                 int noteRow, std::string_view helpText);

// A number typed into a field of a numeric type, laid out by the field's picture (a "," read as
// the point). False, text left as it was typed, when the picture cannot show the number whole or
// the field's binary type cannot hold it: the editors refuse the value rather than store another.
bool FormatTypedNumber(const tFieldDescriptor& field, std::string& text);
// The number a field of a numeric type reads from a text, as FormatTypedNumber reads it.
double TypedNumber(const tFieldDescriptor& field, std::string_view text);
bool IsNumericField(const tFieldDescriptor& field);
bool IsDateField(const tFieldDescriptor& field);
// A date typed into a date field, in any form the date reader takes (DD.MM.YYYY, D.M.YY, DDMMYY,
// DDMMYYYY), laid out as the field shows it; an empty or all-zero date gives the field's empty
// form. False, text left as typed, for a date that does not exist or one whose year the field
// cannot keep (a six-digit date the years 2000 to 2099, an eight-digit one those from 1900): the
// editors refuse it rather than store another date or none.
bool FormatTypedDate(const tFieldDescriptor& field, std::string& text);
// The longest date a box takes: DD.MM.YYYY, also where the field keeps six digits.
constexpr std::size_t kTypedDateWidth = 10;
// How long the field's text may be in the editor: its width, and for a date, a time or a number
// at least the form it is typed or shown in (DD.MM.YYYY, hh:mm:ss, the picture).
std::size_t TextWidth(const tFieldDescriptor& field);
// Tells the user that the value typed into the field is refused ("Údaj … je chybný").
void ShowWrongValue(const tFieldDescriptor& field);

// Bytes the field takes in the packed record.
std::size_t PackedFieldSize(const tFieldDescriptor& field);
// Sum of the fields' sizes: the least record length that holds them.
std::size_t PackedRecordSize(const tFieldList& fields);
// A window refuses to open when this is false; the packers below would not fit its record.
bool FieldsFitRecord(const tFieldList& fields, std::size_t recordLength);
// The same check for a window that is opening: when the fields do not fit, a warning names
// the form and both sizes, and the result is false.
bool CheckFieldsFitRecord(const tFieldList& fields, std::size_t recordLength,
                          const std::string& formName);

// Normalises every Value in place (padding, zero filling) and writes all fields from the
// start of the record. Bytes of a text field beyond its value's length, and any rest of the
// record after the last field, keep what the record held. With keepUnchanged, a number or a date
// field whose value is the text its bytes in the record show keeps those bytes: nobody
// changed it, and a number shown with fewer places than stored, or a stored date that is no
// date, is not cut by the save. Throws std::length_error, writing nothing, when the record is
// shorter than the fields.
void PackRecord(tFieldList& fields, std::span<uint8_t> record, bool keepUnchanged = true);
// Reads all fields of the record into their Value. Throws std::length_error, changing
// nothing, when the record is shorter than the fields.
void UnpackRecord(tFieldList& fields, std::span<const uint8_t> record);
// As UnpackRecord, into columnText[i - 1] for field i (grown to Count() when shorter), each text
// padded with blanks to its field's width; the descriptors are left untouched. Used for every
// visible row of a list on every redraw.
void UnpackDisplayRecord(const tFieldList& fields, std::span<const uint8_t> record,
                         std::vector<std::string>& columnText);

// What a window computes from other fields of a record being edited takes their figures, never
// their rounded texts: a quantity of three places shown with two, or an average price a storno
// left unrounded, would otherwise give a difference or an amount that the stored figures do not.
// FieldFigure is numeric field n's figure while its box shows text: the record's own (its bytes
// at the field's place) when text is the one those bytes show, as PackRecord keeps them, else
// the number text reads.
double FieldFigure(const tFieldList& fields, int n, std::span<const uint8_t> record, std::string_view text);
// A figure computed for numeric field n, put whole into the record's bytes at the field's place.
// Returns the text the picture shows it in: shown and kept as the field's value, it lets the save
// keep the whole figure for as long as nobody types over it.
std::string PutFieldFigure(const tFieldList& fields, int n, std::span<uint8_t> record, double figure);
