// The bank's table: the prelude declares what it lists, Lua's name rule picks
// the kinds the documentation names, and its groups fill the parameter list
// without gaps or overlaps.
#include "model/param_bank.h"
#include "common/test_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using qv::BankKind;

std::string fragmentPrelude()
{
    std::ifstream file(sourcePath("engine/shaders/fragment_prelude.glsl"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(ParamBankTest, PreludeDeclaresEachKindInTableOrder)
{
    std::string expected;
    for (const qv::BankKindInfo &info : qv::kBankKinds)
        expected += std::string("uniform ") + info.glslType + " " + info.name + "[" +
                    std::to_string(qv::kBankSize) + "];\n";
    EXPECT_NE(fragmentPrelude().find(expected), std::string::npos) << expected;
}

TEST(ParamBankTest, LuaNamesPickKindsByTheirFirstLetters)
{
    struct Case {
        const char *name;
        bool known;
        BankKind kind;
    };
    const Case cases[] = {
        {"slider", true, BankKind::Slider},   {"S", true, BankKind::Slider},
        {"angle", true, BankKind::Angle},     {"checkbox", true, BankKind::Checkbox},
        {"point", true, BankKind::Point},     {"3d point", true, BankKind::Point3D},
        {"3", true, BankKind::Point3D},       {"color", true, BankKind::Color},
        {"COLOUR", true, BankKind::Color},    {"layer", true, BankKind::Layer},
        {"xh", true, BankKind::Checkbox},     {"so", true, BankKind::Slider},  /* the first letter wins */
        {"c", false, BankKind::Slider},       {"", false, BankKind::Slider},
        {"image", false, BankKind::Slider},   {"h", false, BankKind::Slider},
    };
    for (const Case &c : cases) {
        BankKind kind = BankKind::Slider;
        EXPECT_EQ(qv::bankKindOfLuaName(c.name, &kind), c.known) << c.name;
        if (c.known) {
            EXPECT_EQ(kind, c.kind) << c.name;
        }
    }
}

// Every index from the first group to the last group end belongs to exactly
// one kind: group start, reset button, switches, members, group end.
TEST(ParamBankTest, GroupsTileTheBankParameters)
{
    std::vector<int> owners(qv::kBankParamsEnd, 0);
    for (const qv::BankKindInfo &info : qv::kBankKinds)
        for (int i = qv::bankGroupParam(info.kind); i <= qv::bankGroupEndParam(info.kind); ++i)
            ++owners.at(i);
    for (int i = qv::kFirstBankParam; i < qv::kBankParamsEnd; ++i)
        EXPECT_EQ(owners[i], 1) << "parameter " << i;
    for (int i = 0; i < qv::kFirstBankParam; ++i)
        EXPECT_EQ(owners[i], 0) << "parameter " << i;
}

} // namespace
