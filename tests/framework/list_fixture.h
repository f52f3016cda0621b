#pragma once
// A list window over computed rows, in a temporary current folder (the window file
// par\okna2.par lands there and goes with it).
#include "framework/list_window.h"
#include "platform/codepage.h"

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

class tTempCurrentFolder {
public:
    tTempCurrentFolder() {
        Previous = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "ravoro-list-XXXXXX").string();
        Path = mkdtemp(pattern.data());
        std::filesystem::current_path(Path);
    }
    ~tTempCurrentFolder() {
        std::filesystem::current_path(Previous);
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    tTempCurrentFolder(const tTempCurrentFolder&) = delete;
    tTempCurrentFolder& operator=(const tTempCurrentFolder&) = delete;
    std::filesystem::path Path;

private:
    std::filesystem::path Previous;
};

// Rows are "Řádek n" unless Texts gives them; RowToRecord goes through the sort index in use,
// as a file-backed window's does. Hooks that the tests watch note their calls.
class TfComputedList : public TfRol {
public:
    TfComputedList() : TfRol("fComputed") {}

    std::vector<std::string> Texts;
    std::vector<std::string> Calls;
    std::vector<int> KeysAtCalls;  // LastKey when each call came
    int PrintListKey = 0;  // PrintList sets LastKey to it when not 0
    int RowsRead = 0;

    void Open(int count, int initialRecord = 1) {
        PresetHeads = true;
        ColumnCount = 1;
        ColumnHeads = {"Text" + std::string(30, ' ')};
        InitListWindow(1, 1, 60, 20, count, initialRecord, " Seznam ", " F1-Help  F4-Nová"_cp, clWhite,
                       clBlack);
    }

    void Note(const std::string& call) {
        Calls.push_back(call);
        KeysAtCalls.push_back(LastKey);
    }

    std::string RowText(int n) override {
        ++RowsRead;
        LastPhysicalRecord = RowToRecord(n);
        std::string text = LastPhysicalRecord <= static_cast<int>(Texts.size())
                               ? Texts[static_cast<std::size_t>(LastPhysicalRecord - 1)]
                               : "Řádek "_cp + std::to_string(LastPhysicalRecord);
        ColumnText[0] = text;
        return text;
    }
    int RowToRecord(int position) override { return IndexRecord(SortIndexState[0], position); }

    void EditRecord() override { Note("EditRecord " + std::to_string(CurrentRecord)); }
    void OverwriteRecord(int) override { Note("OverwriteRecord"); }
    void LetterKey(int key) override { Note("LetterKey " + std::to_string(key)); }
    void FindByCode() override { Note("FindByCode " + CodeText); }
    void KeyAltF5(int) override { Note("KeyAltF5"); }
    void SaveTemplate(int) override { Note("SaveTemplate"); }
    void ExportDbf() override { Note("ExportDbf"); }
    void SortByColumn(int column) override { Note("SortByColumn " + std::to_string(column)); }
    void CtrlClick() override { Note("CtrlClick"); }
    void PrintList(int) override {
        Note("PrintList");
        if (PrintListKey) LastKey = PrintListKey;
    }
    void UseSortIndex1(int k) override {
        Note("UseSortIndex1");
        TfRol::UseSortIndex1(k);
    }
};
