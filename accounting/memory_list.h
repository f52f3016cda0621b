#pragma once
// A record window over entries built in memory and held there, without a data file: the series
// lists of the invoice files. The entries are the window's records 1..count; nothing is added,
// edited or deleted through it.
#include "framework/record_window.h"

#include <algorithm>
#include <string>
#include <vector>

template <class tEntry>
class TfMemoryList : public TfSoub {
public:
    explicit TfMemoryList(std::string name) : TfSoub(std::move(name)) {}

    std::vector<tEntry> Entries;
    tEntry Entry{}, Shown{};

    void CloseList() override {
        TfSoub::CloseList();
        Entries.clear();
    }
    void ReadRecord(int n) override {
        if (Holds(n)) Entry = Take(n);
    }
    void ReadDisplayRecord(int n) override {
        if (Holds(n)) Shown = Take(n);
    }
    void WriteRecord(int n) override {
        if (Holds(n)) Entries[static_cast<std::size_t>(n - 1)] = Entry;
    }
    void EditRecord() override {}
    void NewRecord(int) override {}
    void DeleteRecord(int) override {}

protected:
    // The window on the entries, with fields declared over tEntry: the list opened on record
    // initial (the last for a number past the end).
    void OpenOnEntries(const std::string& title, const std::string& helpLine, int initial) {
        MainBuffer = reinterpret_cast<uint8_t*>(&Entry);
        DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
        int count = static_cast<int>(Entries.size());
        OpenRecordWindow("", title, helpLine, "", "", 1, 1, 80, 20, clWhite, clBlack, 1, 1, 80, 12, clWhite, clBlack,
                         initial, sizeof(tEntry), FieldDescriptors.Count(), -1);
        InitListWindow(1, 1, 80, 20, count, std::min(initial, count), title, helpLine, clWhite, clBlack);
        EditMode = false;
        if (count > 0) GoToRecord(std::min(initial, count), 3);
        else Redraw();  // the heading and the help line of an empty list
    }

private:
    bool Holds(int n) const { return n >= 1 && n <= static_cast<int>(Entries.size()); }
    const tEntry& Take(int n) {
        LastPhysicalRecord = n;
        return Entries[static_cast<std::size_t>(n - 1)];
    }
};
