#pragma once
// What the readers of the suite's invoice files share. The files belong to the suite's
// invoicing modules: this program reads them, rewrites them only in the one-time layout
// conversions, and never creates one, so every open of such a file is preceded by a test that
// it exists.
//
// A conversion runs once per data folder and is remembered in a marker file of the data
// folder. It takes each file alone without waiting: a file that another workstation has open is
// left as it is and named in the protocol, and the marker is not written, so the next run tries
// that file again. A conversion is one rename of a whole new content, so a crash leaves each
// file either in its old layout or in its new one.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TfSoub;

// A part of a file name taken from data (a series, a year code, what stands between a file
// name's prefix and its dot): letters, digits and blanks only, so that no name built from it
// can lead out of the data folder or name another kind of file.
bool FitsFileName(std::string_view part);

// count characters of a text from the 0-based index from, or as many as there are: the lines
// and fields of other programs' files may be short.
std::string TextPart(const std::string& text, std::size_t from, std::size_t count);

// The data-file name when that file exists, else '' (a window on it then opens no file and
// shows no record): a window opens a missing file by creating it.
std::string ExistingDataFile(const std::string& name);

// The field of size bytes at offset of the first and of the last record of a listed file: its
// host path (the listing's folder resolved once, and the name it gave) and the size it gave, for
// a list reads thousands of files. The count of whole records; 0 and nothing read when the file
// holds no record or cannot be read.
int64_t ReadFirstAndLastField(const std::string& hostPath, int64_t fileSize, std::size_t recordLength,
                              std::size_t offset, std::size_t size, void* first, void* last);

// One field of an invoice window, as DefineField takes it: caption (code page 1250), type, and
// the width of its text; the initial value is that many blanks unless given.
struct tInvoiceField {
    std::string Caption;
    const char* Type;
    int Width;
    const char* Initial = nullptr;
};
// Declares the window's fields, field k on row k of the editor: the windows over the suite's
// invoice files are record access first, and their editors follow the file's field order.
void DeclareInvoiceFields(TfSoub& window, const std::vector<tInvoiceField>& fields);

// Whether the one-time conversion under key of the data file markerFile has run.
bool ConversionDone(const std::string& markerFile, const std::string& key);

// Run, still holding the file, after its conversion: its data-file name and its path.
using tHeldStep = std::function<void(const std::string& name, const std::string& path)>;

// Converts each of the data files in place from the old layout description to the new one
// (program folder, "\dlib\....pol"), holding it exclusively, and runs alsoHeld on it (when
// given); then writes the marker ("Ano" under key) unless a file was left for a later run. A
// file that another workstation has open is left as it is and named in the protocol,
// "Nepřeveden soubor v užívání " + name; an I/O error is shown and leaves the file too. A
// missing description, or a file that does not have the old layout, counts as done, as
// ConvertDataFile leaves it. True when a file was converted (not left).
bool ConvertFiles(const std::vector<std::string>& names, const std::string& oldDescription,
                  const std::string& newDescription, const std::string& markerFile, const std::string& key,
                  const tHeldStep& alsoHeld = {});

// The points at which a test can stop a conversion (tSwitchPoint::RunStep): before each file's
// conversion, and after it (its new content in place, alsoHeld not run yet).
enum tConversionStep { kConversionFileStarting = 600, kConversionFileReplaced };
