#pragma once
// What every import checks of a line's fields against the layout it reads them by: that the line
// reaches the fields the layout needs, that a text fits the field it goes to, and that an item
// number is one the item register keeps. A file another program wrote with another separator, or
// a spreadsheet's longer text, would otherwise be stored cut or as garbage; the import refuses
// the line by name (LineRefusal) and the file replaces nothing.
#include <optional>
#include <span>
#include <string>
#include <string_view>

// What an import says of such a line, in code page 1250 (the "what" of LineRefusal).
std::string MissingFieldsText();      // "chybí pole"
std::string BadItemNumberText();      // "chybné číslo položky"
std::string BadWarehouseText();       // "chybný sklad"
std::string BadQuantityText();        // "chybné množství"
std::string BadPriceText();           // "chybná cena"
// "pole 4 delší než 20 znaků": field n (from 1) of a delimited line holds more than width.
std::string FieldTooLongText(int field, std::size_t width);

// An item number as the item register keeps it: up to nine digits, right-aligned with zeros;
// blanks (also no-break spaces) anywhere in the field are dropped ("12 34" gives 000001234).
// Nothing for a letter, a sign, a point or ten digits and more, and for an empty field or zeros
// only, which name no item.
std::optional<std::string> ImportItemNumber(std::string_view field);
// Whether the field names no item at all: empty, blank or zeros only.
bool NamesNoItem(std::string_view field);

// The text as a field of the width keeps it (leading blanks dropped, blank-padded), or nothing
// when its text is longer than the field: cutting it would store what the file does not say.
std::optional<std::string> FittedText(std::string_view text, std::size_t width);

// Whether a line split into fields holds nothing: no field, or blanks only (";;;" is how a
// spreadsheet writes an empty row). Every import skips such a line.
bool BlankFields(std::span<const std::string> fields);
bool BlankText(std::string_view text);
struct tFormSoub;
bool BlankCsvLine(const tFormSoub& csv);  // the line ReadCsvLine read last

// A figure the layout rounds (to hundredths, to thousandths) that is not zero but rounds to
// zero: the line says something the field cannot keep, and is refused rather than stored as 0.
bool RoundsToNothing(double read, double rounded);
