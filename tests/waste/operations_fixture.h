#pragma once
// The firm's operations of provZP.dta for the export and register tests, and its own company.
#include "codebooks/own_company.h"
#include "waste/operations_register.h"
#include "waste_fixture.h"

inline tOperation Operation(const std::string& code, const std::string& ico, const std::string& zuj,
                            const std::string& name, const std::string& street, const std::string& place) {
    tOperation o{};
    o.Code.Set(Padded(code, 12));
    o.Ico.Set(ico);
    o.Zuj.Set(zuj);
    o.SubjectType.Set("1");
    o.Name.Set(Padded(name, 60));
    o.Street.Set(street);
    o.Place.Set(place);
    o.Postcode.Set("60200");
    return o;
}

// The firm as a whole and two of its operations, in code order.
inline std::vector<tOperation> ThreeOperations() {
    return {Operation("0", "11112222", "582786", "Ravoro test s.r.o.", "Dlouhá 1"_cp, "Brno"),
            Operation("P1", "11112222", "582786", "Provozovna Brno", "Krátká 2"_cp, "Brno"),
            Operation("P2", "11112222", "554782", "Sklad Praha", "Nová 3"_cp, "Praha")};
}

inline std::vector<tOperation> StoredOperations(const fs::path& data) {
    return WasteRecords<tOperation>(ReadBytes(data / "provZP.dta"));
}
