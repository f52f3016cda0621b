#pragma once
// TfSKCNCr, the price lists of one folder (the data folder or a dated folder CENDEN\<dir>\)
// with their row counts and notes: creating, deleting and noting lists, and picking one or
// several for the dated price lists. It has no data file: the list is built from the folder
// and the notes live in SKCNPOZN.DTA of that folder.
#include "framework/record_window.h"
#include "runtime/codecs.h"

#include <string>
#include <vector>

#pragma pack(push, 1)
struct tPriceListEntry {  // one line of the directory, 47 bytes in the window's buffers
    CStr<3>  Number;
    uint16_t Rows;        // the file's size in 28-byte rows
    CStr<40> Note;
};
#pragma pack(pop)
static_assert(sizeof(tPriceListEntry) == 47);

// The pick of the last directory window: the numbers in list order.
extern int gSelectedPriceListCount;
extern std::vector<std::string> gSelectedPriceLists;

class TfSKCNCr : public TfSoub {
public:
    TfSKCNCr();

    std::vector<tPriceListEntry> Entries;
    tPriceListEntry Entry, Shown;
    std::string Folder;  // '' for the data folder

    // Builds the list of the folder and opens the window; the caller shows it and reads the pick.
    void OpenPriceListDirectory(const std::string& folder);

    void CloseList() override;
    std::string RowText(int n) override;
    void ReadRecord(int n) override;
    void ReadDisplayRecord(int n) override;
    void WriteRecord(int n) override;
    void EditRecord() override;
    void ShowFormHelp(int field) override;
    void NewRecord(int key) override;
    void KeyF5(int) override {}
    void DeleteRecord(int record) override;
    void CtrlClick() override;
    void A1Click();  // "Přepočet na EURo"

private:
    std::string Prefix() const;
    std::string NotesFile() const;
    void AddFile(const std::string& number, int64_t size);
    void ReadNotes();
};

TfSKCNCr& fSKCNCr();
