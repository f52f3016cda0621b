#pragma once
// Posted documents for the repairs and copies of documents: headers and rows of the data folder
// and of the data roots SKA and SKB in the program folder.
#include "backup/toolbox/document_repairs.h"
#include "tests/documents/documents_fixture.h"
#include "tests/stream_bytes.h"

#include <filesystem>
#include <fstream>

// A header of warehouse 00001 with its rows at firstRow + 1 onwards, flags "U  ".
inline tDocHeader RepairHeader(const std::string& kind, const std::string& number, int32_t firstRow,
                               uint16_t rowCount, double amount) {
    tDocHeader header = TestHeader(kind, number, "150124", amount);
    header.FirstRow = firstRow;
    header.RowCount = rowCount;
    header.Indicator.Set("U  ");
    return header;
}

class tDocumentRepairsTest : public tDocumentsTest {
protected:
    void SetUp() override {
        tDocumentsTest::SetUp();
        std::ofstream("prog.adr") << "D:\\PROG\\\r\n";
        for (const char* root : {"SKA", "SKB"}) std::filesystem::create_directories(folder / "PROG" / root);
        ResetFolderCaches();
    }
    std::filesystem::path Root(const std::string& root, const std::string& name) const {
        return folder / "PROG" / root / name;
    }
    std::string ReadRoot(const std::string& root, const std::string& name) const {
        return ::ReadBytes(Root(root, name));
    }
    void WriteRoot(const std::string& root, const std::string& name, const std::string& bytes) const {
        std::ofstream(Root(root, name), std::ios::binary) << bytes;
    }
};
