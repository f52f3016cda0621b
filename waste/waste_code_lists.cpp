/*
 * Loads two sorted code lists into memory and answers lookups by key, so a report run reads each
 * file once. Open must come before the lookups; Close releases the files, while the loaded records
 * stay. A key that is not found gives blanks of full width, which keeps fixed report columns in
 * place.
 */
#include "waste/waste_code_lists.h"

#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/search_sort.h"
#include "waste/waste_text.h"

namespace {

// False for a list that is there but could not be opened or is not whole records.
template <class T>
bool ReadList(tRecFile& file, const char* name, std::vector<T>& records) {
    // Emptied first, so a missing file leaves no records of an earlier run behind.
    records.clear();
    if (FileLength(DataPath(name)) < 2) return true;
    OpenRecFile(file, name, "i", sizeof(T));
    if (!HasWholeRecords(file)) return false;
    records.resize(static_cast<std::size_t>(file.RecCount));
    if (!records.empty()) ReadRecsAt(file, 1, file.RecCount, records.data());
    return true;
}

}  // namespace

// A failed first list leaves the second unread; Close copes with either state, as it asks each
// file whether it is open.
bool tWasteCodeLists::Open(bool handlingMethods) {
    return ReadList(CodeFile, "koodp.dta", Codes) && (!handlingMethods || ReadList(MethodFile, "zpnak.dta", Methods));
}

void tWasteCodeLists::Close() {
    if (CodeFile.IsOpen()) CloseRecFile(CodeFile);
    if (MethodFile.IsOpen()) CloseRecFile(MethodFile);
}

int tWasteCodeLists::FindCode(const std::string& code) const {
    return FindKey(code, 1, static_cast<int>(Codes.size()), 0, [this](int i) { return Codes[i - 1].Code.Get(); });
}

// The key is code and direction joined; positions count from 1, and less than 1 means not found.
int tWasteCodeLists::FindMethod(const std::string& key) const {
    return FindKey(key, 1, static_cast<int>(Methods.size()), 0,
                   [this](int i) { return Methods[i - 1].Code.Get() + Methods[i - 1].Direction.Get(); });
}

std::string tWasteCodeLists::WasteCodeName(const std::string& code) const {
    int n = FindCode(code);
    return n < 1 ? std::string(30, ' ') : Fit(Codes[n - 1].Name.Get(), 30);
}

std::string tWasteCodeLists::HandlingDescription(const std::string& key) const {
    int n = FindMethod(key);
    return n < 1 ? std::string(50, ' ') : Fit(Methods[n - 1].Description.Get(), 50);
}

bool tWasteCodeLists::HasWasteCode(const std::string& code) const { return FindCode(code) >= 1; }
bool tWasteCodeLists::HasHandlingMethod(const std::string& key) const { return FindMethod(key) >= 1; }
