// Fieldbus item names: step, program and common items of both directions, the code table's
// start values, first-entry-wins, names with "%" and unit texts, a reload that does not double
// the lists, group lists and missing files.
#include "maintenance/TAnybusStaticItems.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/TempHome.h"

namespace {

void write(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

class AnybusItems : public ::testing::Test {
protected:
    void SetUp() override {
        write(home.file("AnybusMonitorList_Inp.zin"),
              "[Common]\r\nProgram=0\r\n5=0,Start\r\n6=0,\"Work count\",pcs\r\n"
              "7=0,First\r\n23=0,Second\r\n"
              "[Step items]\r\nProgram=1\r\n3=1,\"Final torque\",Nm\r\n"
              "[Program items]\r\nProgram=2\r\n2=4,\"Rate 50%d%s\"\r\n9=4,Other\r\n");
        write(home.file("AnybusMonitorList_Out.zin"),
              "[Output common]\r\nProgram=0\r\n5=0,Ready\r\n");
    }
    TempHome home;
};

TEST_F(AnybusItems, StepProgramAndCommonItemsAreNamed) {
    TAnybusStaticItems items;
    for (int d = 0; d < 2; ++d)
        for (int b = 0; b < 8; ++b)
            for (int r = 0; r < 16; ++r) ASSERT_EQ(items.Codes[d][b][r], 254);
    std::vector<TAnybusStaticItems::Group> in, out;
    items.LoadItemLists(&in, &out);

    // One step item gives 32 entries, objects 0x13, 0x23, ... 0x203.
    std::vector<int> objects;
    for (const auto& e : items.ProgramItems[0])
        if ((e.object & 15) == 3) objects.push_back(e.object);
    ASSERT_EQ(objects.size(), 32u);
    for (int s = 1; s <= 32; ++s) EXPECT_EQ(objects[s - 1], (s * 16) | 3) << s;

    struct Case {
        int direction, code;
        bool found;
        const char* name;
    } cases[] = {
        {0, 0x0C23, true, "03-02 Final torque (Nm)"},  // program 3, step 2, item 3
        {0, (31 << 10) | 0x203, true, "31-32 Final torque (Nm)"},
        {0, 5, true, "Start"},                // common, no unit text
        {0, 6, true, "Work count (pcs)"},     // common with a unit text
        {0, 0x0442, true, "01-Rate 50%d%s"},  // program item, "%" as it stands
        {0, 0x15, false, ""},                 // program part 0: only common items are looked at
        {0, 0x0405, false, ""},               // program part 1: no program item 0x005
        {1, 5, true, "Ready"},                // output list
        {1, 6, false, ""},
        {2, 5, false, ""},  // no such direction
    };
    for (const Case& c : cases) {
        std::string name = "untouched";
        EXPECT_EQ(items.ItemName(c.direction, c.code, name), c.found) << c.code;
        EXPECT_EQ(name, c.found ? c.name : "untouched") << c.code;
    }
    // Items 7 and 23 both have the object 7: the first in file order wins.
    std::string name;
    ASSERT_TRUE(items.ItemName(0, 7, name));
    EXPECT_EQ(name, "First");

    ASSERT_EQ(in.size(), 3u);
    EXPECT_EQ(in[1].name, "Step items");
    EXPECT_EQ(in[1].program, 1);
    EXPECT_EQ(in[2].program, 2);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].name, "Output common");

    // Loading again gives the same lists, not twice their entries.
    const size_t programs = items.ProgramItems[0].size(), common = items.CommonItems[0].size();
    items.LoadItemLists();
    EXPECT_EQ(items.ProgramItems[0].size(), programs);
    EXPECT_EQ(items.CommonItems[0].size(), common);
}

TEST_F(AnybusItems, TemplatesAndMissingFiles) {
    EXPECT_EQ(TAnybusStaticItems::FormatItemName("1,Speed,rpm", 7), "%02d-07 Speed (rpm)");
    EXPECT_EQ(TAnybusStaticItems::FormatItemName("3,Speed", 7), "%02d-Speed");
    EXPECT_EQ(TAnybusStaticItems::FormatItemName("", 1), "");
    EXPECT_EQ(TAnybusStaticItems::FormatItemName("x,Name", 1), "Name");  // no kind: common
    EXPECT_EQ(TAnybusStaticItems::FillProgram("%02d-07 %02d", 9), "09-07 %02d");

    std::filesystem::remove(home.file("AnybusMonitorList_Inp.zin"));
    std::filesystem::remove(home.file("AnybusMonitorList_Out.zin"));
    TAnybusStaticItems items;
    std::vector<TAnybusStaticItems::Group> in;
    items.LoadItemLists(&in);
    EXPECT_TRUE(in.empty());
    std::string name;
    EXPECT_FALSE(items.ItemName(0, 5, name));
}

}  // namespace
