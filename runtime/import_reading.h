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

// Whether bytes another program wrote are UTF-8, judged from all of them, fed in order (a file in
// blocks: a spreadsheet may write its first accented letter far into the file). They are when
// they start with the byte-order mark, or when a sequence beyond ASCII in them is a UTF-8
// character that code page 1250 holds. Text in a single-byte code page pairs its bytes as UTF-8
// does only by chance, and then into characters the code page lacks ("ÍŠ" in code page 1250
// reads as U+034A): such a file stays in its code page. A sequence UTF-8 cannot read does not
// turn a file with such a character back: the line holding it is refused.
class tUtf8Judge {
public:
    void Feed(std::string_view bytes);
    // Nothing fed later can change the verdict.
    bool Decided() const { return Utf8; }
    bool IsUtf8() const { return Utf8; }

private:
    void Scan(std::string_view text);
    std::string Head;  // the first bytes, up to the mark's length
    std::string Cut;   // a sequence the last bytes fed ended inside
    bool Utf8 = false;
};
bool LooksUtf8(std::string_view bytes);  // the judge fed these bytes alone
bool StartsWithUtf8Mark(std::string_view head);

// The text of a file as lines in code page 1250: CR LF, LF and CR each end a line, a last line
// without its end counts, a UTF-8 byte-order mark is skipped. A UTF-8 file (tUtf8Judge) is
// converted; BadLine is then the first line (from 1) holding a character the code page lacks or
// a broken sequence, 0 when none.
struct tImportLines {
    std::vector<std::string> Lines;
    int BadLine = 0;
    bool Utf8 = false;
};
tImportLines ReadImportLines(std::string_view bytes);
// The lines alone, their bytes as they stand, for a file whose layout fixes its code page.
std::vector<std::string> SplitImportLines(std::string_view bytes);

// A UTF-8 line into code page 1250 in place; false, with the line unchanged, when it holds a
// character the code page lacks or a broken sequence.
bool Utf8LineToCp1250(std::string& line);

// The fields of one line split at the separator. A field that begins with a quote mark runs to
// the quote that closes it, a doubled quote inside standing for one, and may hold the separator;
// a quote anywhere else is a plain character (an inch mark: Trubka 1/2"). False when a quoted
// field does not close on its line: the line cannot be read as its writer meant.
bool SplitCsvLine(std::string_view line, char separator, std::vector<std::string>& fields);

// A figure as every import reads it alone, or nothing when the text is not one number that fits
// the program's figures (FitsFigures). Blanks around it are dropped, as is a trailing "Kč"; a
// space or no-break space (0xA0) may part thousands, and so may "." or "," when the other one (or
// none) is the decimal point: "1 234,50", "1.234,50", "1,234.50" and "1.234.567" read as written,
// a lone "," or "." is the decimal point ("1,234" is 1.234). Every group after the first
// thousands separator has three digits, and the first is no 0 ("0,123" is 0.123 only). A sign
// stands first ("-5"); "5-" and "12-5" are refused. Empty or blank is 0. A width other than 0 is
// the field's: a longer text is refused rather than cut. The figures of a file are read through
// tFileFigures, which reads them all one way.
std::optional<double> ReadImportFigure(std::string_view text, std::size_t width = 0);

// The figures of one file, read one way. A figure that reads with only one of "," and "." as its
// decimal point shows the file's: both in it ("1.234,50"), one repeated ("1.234.567"), a decimal
// part not of three digits ("12,50", "0,1234"), or a group of thousands that cannot be
// ("1234,567", "0,125"). The first such figure fixes the point for every figure of the file, a
// price 1,000 times too small being the cost of reading "1.234" otherwise than "1.234,50" beside
// it; a later figure that shows the other point contradicts the file. A figure that reads both
// ways ("1,234") takes the point the file showed, and while it has shown none is read as alone.
class tFileFigures {
public:
    // The figure on line `line` (from 1), or nothing when it is no figure (as ReadImportFigure)
    // or when it contradicts the file: Contradiction() then names it.
    std::optional<double> Read(std::string_view text, int line, std::size_t width = 0);
    // After Read gave nothing: the words of the refusal of its line when the figure contradicts
    // the file ("desetinná tečka, na řádku 3 desetinná čárka"), '' when it is no figure.
    const std::string& Contradiction() const { return Fault; }
    // The file's layout shows its decimal point on line `line` (a column that holds it), as a
    // figure would.
    void Show(char point, int line);
    // Whether a figure read before the file showed its point reads otherwise with it: the file's
    // figures must be read once more, from the first, after Again (ReadFiguresOneWay).
    bool Misread() const { return WrongBefore; }
    void Again();

private:
    char Point = 0;     // the decimal point the file showed, 0 while none
    int ShownAt = 0;    // the line of the figure that showed it
    bool AloneComma = false, AlonePoint = false;  // read alone before: with "," or "." as the point
    bool WrongBefore = false;
    std::string Fault;
};

// A file read with its figures one way: read(figures) reads it, every figure through figures, and
// returns what it made of the file; it reads once more when a figure was misread, so it keeps
// what it makes in its result (a progress bar it moves starts again). A refusal of the first
// reading stands: it comes from a line at or after the one that showed the point, or from one
// the second reading would read alike.
template <class Read>
auto ReadFiguresOneWay(Read read) {
    tFileFigures figures;
    auto result = read(figures);
    if (!figures.Misread()) return result;
    figures.Again();
    return read(figures);
}

// A date as every import reads it (ParseDate: "05.03.2024", "5.3.24", "050324", "05032024"), as
// DDMMYY; "" for a blank field; nothing for a date that does not exist ("29.02.27", "31.04.24",
// "2024-03-05") and for a zero date ("00000000").
std::optional<std::string> ReadImportDate(std::string_view text);
