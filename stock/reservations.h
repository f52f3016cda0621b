#pragma once
// Reservations of stock items (skrez.dta of the data folder, or the central copy =skrezc.wrk):
// quantities put aside for a customer or a purpose until a date. Each item register keeps its
// own reservations window, so that two registers open at once (document entry and its print)
// do not close each other's. Records are never removed: a cleared reservation is a free slot
// ("00000" / "000000000") that the next new one takes. The central office copies skrez.dta byte
// for byte.
#include "framework/record_window.h"
#include "runtime/codecs.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#pragma pack(push, 1)
struct tReservation {             // 108 bytes
    CStr<5>   Warehouse;          // "00000" in a free slot
    CStr<9>   ItemNo;             // "000000000" in a free slot
    CStr<20>  Name;
    Real6     Quantity;
    CStr<6>   Until;              // YYMMDD; blanks when not given
    CStr<6>   Time;               // hhmmss
    CStr<50>  ForWhom;
};
#pragma pack(pop)
static_assert(sizeof(tReservation) == 108);
static_assert(offsetof(tReservation, Name) == 16);
static_assert(offsetof(tReservation, Quantity) == 37);
static_assert(offsetof(tReservation, Until) == 43);
static_assert(offsetof(tReservation, Time) == 50);
static_assert(offsetof(tReservation, ForWhom) == 57);

class TfRezervace : public TfSoub {
public:
    explicit TfRezervace(std::string name);
    tReservation Record{}, Shown{};
    std::vector<uint8_t> BlankTemplate;
    // The item of new reservations, handed over by the item register.
    std::string ItemWarehouse, ItemNo, ItemName;

    void OpenReservations(const std::string& fileName);
    // The quantity reserved for the item, from the sums read at the last ReadReservedSums.
    double ReservedQuantity(const std::string& warehouse, const std::string& itemNo) const;
    // Reads the file once into sums per warehouse + item. The register redraws every few
    // seconds and asks for every row shown: one read a redraw instead of one per row.
    void ReadReservedSums();
    // Takes the first free slot or the place after the last record; the position, or 0 when
    // the file could not be read.
    int AddReservation(const std::string& warehouse, const std::string& itemNo, const std::string& date,
                       const std::string& time, double quantity, const std::string& forWhom, const std::string& name);
    // F6 of the item register: the list from its first record, F4 then proposes this item.
    void ShowForItem(const std::string& warehouse, const std::string& itemNo, const std::string& name);

    std::string RowText(int n) override;
    void ShowFormHelp(int field) override;
    void EditorHelp(int) override {}
    void NewRecord(int key) override;
    void KeyCtrlF8(int) override;
    void MarkDeleted() override;
    std::string RecordKey(int n) override;

private:
    std::unordered_map<std::string, double> Sums;
    void ClearExpired();
};

// The reservations of fSK and of fSK1.
TfRezervace& fRezervace();
TfRezervace& fRezervace_2();

// A free slot: warehouse "00000" and item "000000000".
bool IsFreeReservation(const tReservation& record);
