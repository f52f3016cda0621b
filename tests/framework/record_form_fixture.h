#pragma once
// A small data form over TEST.DTA in the test's data folder: a 5-digit code, a name of 20
// characters and a quantity, 33 bytes of fields in a record of 36 (the last 3 are the form's
// own). Its key is the code; a deleted record has the name "*".
#include "framework/record_window.h"
#include "platform/codepage.h"
#include "runtime/codecs.h"

#include <functional>
#include <string>

#pragma pack(push, 1)
struct tTestRecord {
    CStr<5> Code;
    CStr<20> Name;
    Real6 Quantity;
    uint8_t Own[3] = {7, 8, 9};
};
#pragma pack(pop)
static_assert(sizeof(tTestRecord) == 36);

inline std::string RecordBytes(const tTestRecord& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

inline tTestRecord TestRecord(const std::string& code, const std::string& name, double quantity) {
    tTestRecord record;
    record.Code.Set(code);
    record.Name.Set((name + std::string(20, ' ')).substr(0, 20));
    record.Quantity = quantity;
    return record;
}

class TfTestForm : public TfSoub {
public:
    explicit TfTestForm(std::string name = "fTest") : TfSoub(std::move(name)) {}

    tTestRecord Record, Shown;
    int KeyReads = 0;
    int RecordSize = static_cast<int>(sizeof(tTestRecord));
    bool WithIndexes = false;  // opens the sort-index files TEST.DT1 .. TEST.DT4 as well
    std::function<void(int n)> OnWrite;  // runs before each record write

    void Open(const std::string& file = "TEST.DTA", int orderMode = -1, bool withCounter = true,
              int initialRecord = 99999) {
        MainBuffer = reinterpret_cast<uint8_t*>(&Record);
        DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
        FieldCount = 3;
        FieldDescriptors.Allocate(3);
        DefineField(FieldDescriptors.Field(1), "Kód"_cp, 2, 1, "P", "00000", 0, 0, "");
        DefineField(FieldDescriptors.Field(2), "Název"_cp, 2, 2, "X", std::string(20, ' '), 40, 2, "jméno"_cp);
        DefineField(FieldDescriptors.Field(3), "Množství"_cp, 2, 3, "#####.##R", std::string(8, ' '), 0, 0, "");
        if (withCounter) CounterSetup = kCounterSetup;
        OpenRecordWindow(file, " Zkouška "_cp, " F4-Nová "_cp, " TEST ", " F2=zápis  Esc=nic "_cp, 1, 1, 60, 12, clWhite,
                         clBlack, 60, 1, 110, 8, clWhite, clBlack, initialRecord,
                         RecordSize + (WithIndexes ? kWithSortIndexes : 0),
                         3, orderMode);
        EditMode = true;
    }

    std::string RecordKey(int position) override {
        ++KeyReads;
        ReadRecord(position);
        return Record.Code.Get();
    }
    void WriteRecord(int n) override {
        if (OnWrite) OnWrite(n);
        TfSoub::WriteRecord(n);
    }
    void MarkDeleted() override { Record.Name.Set("*"); }
};
