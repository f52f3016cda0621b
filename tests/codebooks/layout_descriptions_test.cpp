// The installation's descriptions of the current layouts describe the records the program
// writes: a file of an older layout (here: the current one without its last field) converts
// into records of exactly the program's size.
#include "code_list_fixture.h"
#include "codebooks/code_list.h"
#include "codebooks/contract_limits.h"
#include "codebooks/municipalities.h"
#include "codebooks/own_company.h"

#include <filesystem>

namespace {

class LayoutDescriptionsTest : public tCodeListTest {};

TEST_F(LayoutDescriptionsTest, CurrentDescriptionsFitTheRecords) {
    struct Case {
        std::string folder, current, data;
        std::size_t recordSize, droppedSize;  // the last field's bytes
        int firstLength;                      // the first two string fields: their lengths
        std::size_t secondOffset;
        int secondLength;
    };
    std::vector<Case> cases = {
        {"dlib", "obce.pol", "obce.dta", sizeof(tMunicipality), 31, 8, 9, 12},
        {"dlib", "fma.pol", "fmw01.dta", sizeof(tOwnCompany), 51, 8, 9, 16},
        {"mz", "zakmuv.pol", "zakmuv.dta", sizeof(tContractLimit), 6, 20, 21, 20},
    };
    for (const Case& c : cases) {
        std::string text =
            ::ReadBytes(std::filesystem::path(std::getenv("RAVORO_TEST_SOURCE")) / "../../install" / c.folder / c.current);
        ASSERT_FALSE(text.empty()) << c.current;
        std::string older = text.substr(0, text.rfind('\n', text.size() - 2) + 1);
        std::filesystem::create_directories(folder / c.folder);
        std::ofstream(folder / c.folder / c.current, std::ios::binary) << Utf8ToCp1250(text);
        std::ofstream(folder / c.folder / ("old_" + c.current), std::ios::binary) << Utf8ToCp1250(older);
        // Two records whose string fields are full, as the conversion tells an older file by them.
        std::string record(c.recordSize - c.droppedSize, ' ');
        record[0] = static_cast<char>(c.firstLength);
        record[c.secondOffset] = static_cast<char>(c.secondLength);
        WriteBytes(c.data, record + record);
        ConvertListLayout(c.data, "\\" + c.folder + "\\old_" + c.current, "\\" + c.folder + "\\" + c.current);
        EXPECT_EQ(ReadBytes(c.data).size(), 2 * c.recordSize) << c.current;
    }
}

}  // namespace
