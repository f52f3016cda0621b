#pragma once
// How every import reads a file another program wrote: its lines, its fields, its figures and
// its dates. Spreadsheets, tills and production systems write these files in their own ways
// (a UTF-8 export with or without a byte-order mark, CR-only line ends, a no-break space between
// thousands, an inch mark in an item name); each import either takes what the file says or
// refuses the line, naming it (LineRefusal), and never stores a guess.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What an import says of a line it cannot take, in code page 1250 (the "what" of LineRefusal).
std::string UnclosedQuotesText();   // "neukončené uvozovky"
std::string UnreadableCharText();   // "znak mimo kódovou stránku 1250"
std::string BadDateText();          // "chybné datum"

// The text of a file as lines in code page 1250: CR LF, LF and CR each end a line, a last line
// without its end counts, a UTF-8 byte-order mark is skipped. A file with the mark, or one whose
// bytes beyond ASCII all form UTF-8 characters, is UTF-8 and converted; BadLine is then the
// first line (from 1) holding a character the code page lacks or a broken sequence, 0 when none.
struct tImportLines {
    std::vector<std::string> Lines;
    int BadLine = 0;
};
tImportLines ReadImportLines(std::string_view bytes);
// The lines alone, their bytes as they stand, for a file whose layout fixes its code page.
std::vector<std::string> SplitImportLines(std::string_view bytes);

// Whether these bytes, the start of a file, say it is UTF-8 (see ReadImportLines); a sequence
// cut at their end counts as whole.
bool LooksUtf8(std::string_view head);
bool StartsWithUtf8Mark(std::string_view head);
// A UTF-8 line into code page 1250 in place; false, with the line unchanged, when it holds a
// character the code page lacks or a broken sequence.
bool Utf8LineToCp1250(std::string& line);

// The fields of one line split at the separator. A field that begins with a quote mark runs to
// the quote that closes it, a doubled quote inside standing for one, and may hold the separator;
// a quote anywhere else is a plain character (an inch mark: Trubka 1/2"). False when a quoted
// field does not close on its line: the line cannot be read as its writer meant.
bool SplitCsvLine(std::string_view line, char separator, std::vector<std::string>& fields);

// A figure as every import reads it, or nothing when the text is not one number that fits the
// program's figures (FitsFigures). Blanks around it are dropped, as is a trailing "Kč"; a space or
// no-break space (0xA0) may part thousands, and so may "." or "," when the other one (or none)
// is the decimal point: "1 234,50", "1.234,50", "1,234.50" and "1.234.567" read as written, a
// lone "," or "." is the decimal point ("1,234" is 1.234). Every group after the first
// thousands separator has three digits. A sign stands first ("-5"); "5-" and "12-5" are
// refused. Empty or blank is 0. A width other than
// 0 is the field's: a longer text is refused rather than cut.
std::optional<double> ReadImportFigure(std::string_view text, std::size_t width = 0);

// A date as every import reads it (ParseDate: "05.03.2024", "5.3.24", "050324", "05032024"), as
// DDMMYY; "" for a blank field; nothing for a date that does not exist ("29.02.27", "31.04.24",
// "2024-03-05") and for a zero date ("00000000").
std::optional<std::string> ReadImportDate(std::string_view text);
