/*
 * Writes five field lists into the sandbox's dlib folder, three for the OF invoices and two for
 * the DF ones. WriteInvoiceLayouts keeps each run of fields once as "name:type" strings and joins
 * the runs a layout has; FuzzLayoutText turns the result into the text of one .pol file. The
 * sandbox is emptied for every input, so a target has to call this again on each run.
 */
#pragma once
// The layout descriptions of the suite's invoice files as an installation keeps them in the
// program folder's dlib\: the current layouts and the older ones the one-time conversions read.
#include "tests/fuzz/fuzz_sandbox.h"

#include <string>
#include <vector>

// Splits at the first colon: "Cislo:S10" gives the line `Cislo: S10; "" "X"`, "Odber:W" gives
// `Odber: W "" ""`. A field without a colon would land whole in both places, since npos + 1 wraps
// to 0.
inline std::string FuzzLayoutText(const std::vector<std::string>& fields) {
    std::string text;
    for (const std::string& field : fields) {
        std::size_t colon = field.find(':');
        std::string type = field.substr(colon + 1);
        text += field.substr(0, colon) + ": " + type + (type[0] == 'S' ? "; \"\" \"X\"\r\n" : " \"\" \"\"\r\n");
    }
    return text;
}

inline void WriteInvoiceLayouts() {
    std::vector<std::string> head = {"Cislo:S10", "DodList:S12", "DZdan:S6", "DVyst:S6", "DSplat:S6", "DZapl:S6",
                                     "Stred:S5",  "Odber:W",     "Nazev:S30", "Adr2:S30", "Adr3:S30",  "Adr4:S30",
                                     "Adr5:S30",  "Psc:S5",      "Predmet:S30", "Zaklad:R", "Dan:R",   "Zaklad1:R",
                                     "Dan1:R"};
    std::vector<std::string> reduced2 = {"Zaklad2:R", "Dan2:R"};
    std::vector<std::string> middle = {"Nulove:R", "Osvob:R", "Celkem:R", "Zapl:R", "Mena:S3", "Kurz:R", "CelkemCm:R",
                                       "ZaplCm:R", "Penale:R", "Ind:S4",  "Ucet:S6", "Stred2:S5", "Rezerva:S10",
                                       "Vyjimky:S30"};
    std::vector<std::string> added2016 = {"Dic:S16", "Cdd:S60"};
    std::vector<std::string> tail = {"Rezerva2:S30", "Rezerva3:S60"};
    // The order of the parts becomes the order of the lines in the file.
    auto join = [](std::initializer_list<const std::vector<std::string>*> parts) {
        std::vector<std::string> all;
        for (const std::vector<std::string>* part : parts) all.insert(all.end(), part->begin(), part->end());
        return all;
    };
    fs::path dlib = FuzzSandbox().Program / "dlib";
    // The older layouts are this one with runs left out: of2016.pol lacks Dic and Cdd, of2014.pol
    // also Zaklad2 and Dan2. A field added to head, middle or tail therefore changes all three.
    FuzzSandbox().Write(dlib / "of.pol", FuzzLayoutText(join({&head, &reduced2, &middle, &added2016, &tail})));
    FuzzSandbox().Write(dlib / "of2016.pol", FuzzLayoutText(join({&head, &reduced2, &middle, &tail})));
    FuzzSandbox().Write(dlib / "of2014.pol", FuzzLayoutText(join({&head, &middle, &tail})));

    std::vector<std::string> received = {"Cislo:S4", "Vs:S10", "Org:W", "Ks:S4", "DVyst:S6", "DZdan:S6", "DPln:S6",
                                         "DSplat:S6", "DPrij:S6", "DZapl:S6", "Predmet:S40", "Z2:R", "D2:R", "Z1:R",
                                         "D1:R", "Z3:R", "D3:R", "BezDane:R", "Celkem:R", "Prikaz:R", "Zapl:R",
                                         "Blok:S1", "Ind:S5", "Ucet:S6", "Stred:S5", "Ico:S8"};
    std::vector<std::string> receivedDic = {"Dic:S16"};
    std::vector<std::string> receivedTail = {"Firma:S30", "Adr2:S30", "Adr3:S30", "Adr4:S30", "Psc:S5", "Konto:S19",
                                             "Banka:S4",  "Ss:S10",   "Fu:S3",    "Pozn1:S50", "Pozn2:S50"};
    // Here Dic stands between Ico and Firma; df2014.pol goes from Ico straight to Firma.
    FuzzSandbox().Write(dlib / "df.pol", FuzzLayoutText(join({&received, &receivedDic, &receivedTail})));
    FuzzSandbox().Write(dlib / "df2014.pol", FuzzLayoutText(join({&received, &receivedTail})));
}
