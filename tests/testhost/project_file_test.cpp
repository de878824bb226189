/*
 * Tests that a plug-in instance's state survives a trip through the JSON project format, and that
 * bad project text is refused with a readable message. The base64 tests check the codec used for
 * binary fields such as the code and the sequence data. The fixture's loadEdited serialises the
 * live instance, lets a test change the parsed document, and loads the result back into the same
 * instance. Every damage case therefore starts from a valid file and differs from it in one way.
 * entry finds a parameter element by its "id", and files written to disk go into a scratch folder.
 */
#include "common/host_fixture.h"
#include "common/scratch_folder.h"
#include "base/param_indices.h"
#include "testhost/project/base64.h"
#include "testhost/project/project_file.h"
#include "common/test_paths.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// A new instance's sequence data: byte 1 marks that its iMouse follows point 0.
const std::string kNewSequenceData = std::string("\0\1", 2) + std::string(9, '\0');

using nlohmann::json;

class ProjectFileTest : public InstanceTest {
protected:
    // Maps a bare name to a .json file in the scratch folder, so "broken" becomes the scratch
    // folder's broken.json.
    std::string path(const char *name) { return scratch_.file(std::string(name) + ".json"); }

    ScratchFolder scratch_{"qv-project-file"};

    // The instance's project as JSON, edited by `edit`, then loaded back.
    void loadEdited(const std::function<void(json &)> &edit)
    {
        // The dump/parse round trip gives the edit a mutable document. Errors thrown by
        // projectFromJson or by loadProject reach the caller unchanged, which is what the damage
        // test catches.
        json doc = json::parse(qvh::projectToJson(instance().toProject()));
        edit(doc);
        instance().loadProject(qvh::projectFromJson(doc.dump()));
    }

    // Finds the entry of disk ID `id` in a project document.
    static json &entry(json &doc, A_long id)
    {
        // Returns a reference, so the caller's assignments change the document in place. An ID
        // that is not present throws, so a mistyped ID fails the test instead of editing a fresh
        // null element.
        for (json &e : doc["params"])
            if (e["id"] == id)
                return e;
        throw std::logic_error("no entry for disk ID " + std::to_string(id));
    }
};

// The NUL is appended as a char rather than written inside a literal, so it stays in the string
// and the text after it is kept. The string also mixes quotes, a backslash, a tab, CRLF and
// multi-byte UTF-8.
const std::string kAwkwardCode =
    std::string("// it's \"quoted\", back\\slashed,\ttabbed\r\n") + "vec3 caf\xC3\xA9 = vec3(0.0); // \xE2\x82\xAC \xF0\x9F\x8E\xA8\n" +
    '\0' + "after the NUL\n";

TEST(Base64, RoundTripsEveryLength)
{
    std::string bytes;
    // Lengths 0 to 39 cover every remainder of the length divided by 3, and so every padding case.
    // The byte is appended after encoding, so the first pass encodes the empty string.
    for (int n = 0; n < 40; ++n) {
        std::string text = qvh::base64Encode(bytes);
        std::string back;
        std::size_t where = 0;
        EXPECT_TRUE(qvh::base64Decode(text, &back, &where)) << text;
        EXPECT_EQ(back, bytes);
        // The value wraps modulo 256: n = 0 gives 200, n = 1 gives 237, and n = 2 gives 274,
        // stored as 18.
        bytes += char(n * 37 + 200);
    }
    // The three bytes "abc" fill one full group, YWJj. The lone NUL then gives AA and two padding
    // signs.
    EXPECT_EQ(qvh::base64Encode(std::string("abc\0", 4)), "YWJjAA==");
}

TEST(Base64, RefusesAnythingButCanonicalText)
{
    // The bad texts cover short padding, a space, padding in the middle, too much padding, nonzero
    // leftover bits, a character outside the alphabet, padding alone and quotes.
    for (const char *bad : {"YWJjAA=", "YWJj AA==", "YW=jAA==", "YWJjA===", "YWJjAB==", "YWJ*", "====", "\"x\""}) {
        std::string bytes;
        // Starting `where` at 99 is larger than any of these texts, so the check below proves the
        // decoder stores a position inside the input.
        std::size_t where = 99;
        EXPECT_FALSE(qvh::base64Decode(bad, &bytes, &where)) << bad;
        EXPECT_LE(where, std::string(bad).size()) << bad;
    }
}

TEST_F(ProjectFileTest, CodeWithEveryAwkwardByteLoadsBackTheSame)
{
    instance().setArbitraryText(qv::kCodeParam, kAwkwardCode);
    // The code goes through a real file on disk, so writing and reading the file must keep the NUL
    // and the UTF-8 bytes too.
    qvh::saveProjectFile(path("awkward"), instance().toProject());
    std::unique_ptr<qvh::Instance> loaded = qvh::Instance::fromProject(params(), qvh::loadProjectFile(path("awkward")));
    EXPECT_EQ(loaded->arbitraryText(qv::kCodeParam), kAwkwardCode);
}

TEST_F(ProjectFileTest, EveryValueRoundTripsByDiskId)
{
    // Each value is awkward in its own way. 0.1 has no exact binary form, and -(45 << 16) - 1 is
    // one step below -45 degrees in 16.16. The point gets both 32-bit extremes, and the 3D point
    // gets 1e300 and -0.0.
    instance().setFloat(qv::kFirstSliderParam + 2, 0.1);
    instance().setFloat(qv::kFirstSliderParam + 3, -999999999.5);
    instance().setAngle(qv::kFirstAngleParam, -(45 << 16) - 1);
    instance().setPoint(qv::kFirstPointParam + 9, 0x7FFFFFFF, -0x7FFFFFFF - 1);
    instance().setPoint3D(qv::kFirstPoint3DParam + 1, 0.1, 1e300, -0.0);
    instance().setCheckbox(qv::kDebugParam, true);
    instance().setPopup(qv::kWrapVParam, 3);
    instance().setColor(qv::kFirstColorParam + 5, PF_Pixel{0, 1, 2, 255});
    instance().setCheckbox(qv::kFirstLoadLayerParam + 8, true);
    instance().setLayer(qv::kFirstLayerParam + 8, 3);
    qvh::Project saved = qvh::projectFromJson(qvh::projectToJson(instance().toProject()));
    std::unique_ptr<qvh::Instance> loaded = qvh::Instance::fromProject(params(), saved);
    // Arbitrary-data parameters hold a handle that differs between two instances, so they are
    // skipped here; the code text is compared after the loop instead.
    for (PF_ParamIndex i = 1; i < instance().count(); ++i) {
        PF_ParamDef a = instance().param(i), b = loaded->param(i);
        if (a.param_type == PF_Param_ARBITRARY_DATA)
            continue;
        // Comparing the union's raw bytes means -0.0 against 0.0, or a lost low bit, counts as a
        // mismatch.
        EXPECT_EQ(std::memcmp(&a.u, &b.u, sizeof a.u), 0) << "index " << i;
        EXPECT_EQ(instance().layer(i), loaded->layer(i)) << "index " << i;
    }
    EXPECT_EQ(loaded->arbitraryText(qv::kCodeParam), instance().arbitraryText(qv::kCodeParam));
    // This is the sequence data a new instance starts with.
    EXPECT_EQ(loaded->flattenedSequenceData(), kNewSequenceData);
}

TEST_F(ProjectFileTest, TheFileCarriesVersionEffectAndDiskIds)
{
    json doc = json::parse(qvh::projectToJson(instance().toProject()));
    EXPECT_EQ(doc["format"], "qvhost project");
    EXPECT_EQ(doc["version"], 1);
    EXPECT_EQ(doc["effect"], "Tessmar Quorvel");
    // The sum is 87 entries.
    EXPECT_EQ(doc["params"].size(), 3u + 4u + 60u + 20u);  /* code, Debug, Language; samplers; banks; layers */
    EXPECT_EQ(entry(doc, 2)["type"], "arbitrary data");
    // The stored code bytes end with a NUL, so the expected text appends one before encoding.
    EXPECT_EQ(entry(doc, 2)["flat"], qvh::base64Encode(std::string("void main(){\noutColor = getColor(uv);\n}") + '\0'));
    // Disk ID 28 is the angle that the damage table also uses.
    EXPECT_EQ(entry(doc, 28)["value"], 0.0);
    EXPECT_EQ(doc["sequence_data"], qvh::base64Encode(kNewSequenceData));
}

TEST_F(ProjectFileTest, AProjectFromTheFirstFormatStillLoads)
{
    std::unique_ptr<qvh::Instance> loaded =
        qvh::Instance::fromProject(params(), qvh::loadProjectFile(testDataPath("projects/version1.json")));
    EXPECT_EQ(loaded->arbitraryText(qv::kCodeParam), "void main(){\n  outColor = vec4(getColor(uv).rgb * slider[0], 1.0); // it's \"1\"\n}");
    EXPECT_EQ(loaded->param(qv::kFirstSliderParam).u.fs_d.value, 0.5);
    // 90 << 16 is 90 degrees in 16.16 (5898240), and 0x18000 below is 1.5.
    EXPECT_EQ(loaded->param(qv::kFirstAngleParam + 1).u.ad.value, 90 << 16);
    EXPECT_EQ(loaded->param(qv::kFirstPointParam).u.td.x_value, 0x18000);
    EXPECT_EQ(loaded->param(qv::kLanguageParam).u.pd.value, 3);
    EXPECT_EQ(loaded->param(qv::kFirstColorParam).u.cd.value.red, 200);
    EXPECT_EQ(loaded->layer(qv::kFirstLayerParam + 2), 2);
    // A parameter absent from the file gets its default, so an old file still loads.
    EXPECT_EQ(loaded->param(qv::kFirstSliderParam + 1).u.fs_d.value, 0.0);  /* not in the file: default */
}

TEST_F(ProjectFileTest, MissingCodeAndSequenceDataTakeFreshOnes)
{
    // Drops the code entry (disk ID 2) and the sequence data, so both must be filled from a fresh
    // setup.
    loadEdited([](json &doc) {
        json kept = json::array();
        for (json &e : doc["params"])
            if (e["id"] != 2)
                kept.push_back(e);
        doc["params"] = kept;
        doc.erase("sequence_data");
    });
    EXPECT_EQ(instance().arbitraryText(qv::kCodeParam), "void main(){\noutColor = getColor(uv);\n}");
    EXPECT_EQ(instance().flattenedSequenceData(), kNewSequenceData);  /* a fresh setup's */
}

// One way to break a valid project, paired with a fragment its error text must contain.
struct Damage {
    const char *what;
    std::function<void(json &)> edit;
    const char *message;  // what the refusal must say
};

TEST_F(ProjectFileTest, DamagedProjectsAreRefusedNamingTheProblemAndChangeNothing)
{
    // Disk IDs used here: 1 is a button and 2 is the code. 3 is duplicated, and 4 is a popup of 3
    // choices. 15 and 16 are sliders limited to ±1e9, 28 is an angle, 41 a point, 80 a color, and
    // 103 a layer.
    const Damage damages[] = {
        {"unknown disk ID", [](json &d) { d["params"].push_back({{"id", 999}, {"type", "checkbox"}, {"value", true}}); },
         "unknown disk ID 999"},
        {"wrong value type", [](json &d) { entry(d, 15)["value"] = "half"; },
         "disk ID 15 \"value\": must be a number, not a string"},
        {"wrong parameter type", [](json &d) { entry(d, 15)["type"] = "checkbox"; entry(d, 15)["value"] = true; },
         "disk ID 15 (\"Slider 0\"): is a float slider but the project holds a checkbox"},
        {"unknown type", [](json &d) { entry(d, 15)["type"] = "knob"; }, "disk ID 15: unknown type \"knob\""},
        {"code not base64", [](json &d) { entry(d, 2)["flat"] = "not*base64"; },
         "disk ID 2 \"flat\": is not valid base64"},
        {"code not text", [](json &d) { entry(d, 2)["flat"] = 42; },
         "disk ID 2 \"flat\": must be base64 text, not a number"},
        {"code missing", [](json &d) { entry(d, 2).erase("flat"); }, "disk ID 2: has no \"flat\""},
        {"sequence not base64", [](json &d) { d["sequence_data"] = "A"; }, "\"sequence_data\": is not valid base64"},
        {"newer version", [](json &d) { d["version"] = 2; }, "format version 2 is newer than this qvhost reads (1)"},
        {"version 0", [](json &d) { d["version"] = 0; }, "format version 0 does not exist: versions count from 1"},
        {"no version", [](json &d) { d.erase("version"); }, "has no \"version\""},
        {"not a project", [](json &d) { d["format"] = "something else"; }, "not a project"},
        {"other effect", [](json &d) { d["effect"] = "Other Effect"; },
         "the project is for the effect \"Other Effect\", not \"Tessmar Quorvel\""},
        {"duplicate", [](json &d) { d["params"].push_back(entry(d, 3)); }, "disk ID 3: appears twice"},
        {"popup above range", [](json &d) { entry(d, 4)["value"] = 4; }, "choice 4 is not between 1 and 3"},
        {"popup below range", [](json &d) { entry(d, 4)["value"] = 0; }, "choice 0 is not between 1 and 3"},
        {"layer above range", [](json &d) { entry(d, 103)["value"] = 11; }, "layer 11 is not between 0 (none) and 10"},
        {"layer below range", [](json &d) { entry(d, 103)["value"] = -1; }, "layer -1 is not between 0 (none) and 10"},
        {"angle not 16.16", [](json &d) { entry(d, 28)["value"] = 0.1; }, "0.1 is not a 16.16 fixed-point value"},
        {"short point", [](json &d) { entry(d, 41)["value"] = json::array({1}); }, "must be a list of 2 numbers"},
        {"color channel above range", [](json &d) { entry(d, 80)["value"] = json::array({255, 0, 0, 256}); },
         "has a channel outside 0 to 255"},
        {"color channel below range", [](json &d) { entry(d, 80)["value"] = json::array({-1, 0, 0, 0}); },
         "has a channel outside 0 to 255"},
        {"slider above range", [](json &d) { entry(d, 16)["value"] = 1000000000.5; }, "is outside the valid range"},
        {"slider below range", [](json &d) { entry(d, 16)["value"] = -1000000000.5; }, "is outside the valid range"},
        {"no value", [](json &d) { d["params"].push_back({{"id", 1}, {"type", "checkbox"}, {"value", true}}); },
         "is a button and holds no value"},
        {"params not a list", [](json &d) { d["params"] = 5; }, "\"params\": must be a list, not a number"},
    };
    // Non-default values, plus the code handle and sequence handle recorded here, let each refusal
    // be checked for changing nothing. The same handle objects must remain, not only equal
    // contents.
    instance().setArbitraryText(qv::kCodeParam, "kept code");
    instance().setFloat(qv::kFirstSliderParam, 0.5);
    PF_ArbitraryH code = instance().arbitraryHandle(qv::kCodeParam);
    PF_Handle sequence = instance().sequenceData();
    for (const Damage &d : damages) {
        try {
            loadEdited(d.edit);
            // ADD_FAILURE rather than FAIL lets the loop go on to test the remaining damages.
            ADD_FAILURE() << d.what << ": loaded";
        } catch (const qvh::ProjectError &e) {
            EXPECT_NE(std::string(e.what()).find(d.message), std::string::npos) << d.what << ": " << e.what();
        }
        EXPECT_EQ(instance().arbitraryText(qv::kCodeParam), "kept code") << d.what;
        EXPECT_EQ(instance().arbitraryHandle(qv::kCodeParam), code) << d.what;
        EXPECT_EQ(instance().sequenceData(), sequence) << d.what;
        EXPECT_EQ(instance().param(qv::kFirstSliderParam).u.fs_d.value, 0.5) << d.what;
    }
}

// The other side of each range the damage table crosses: its ends load.
TEST_F(ProjectFileTest, TheEndsOfEveryRangeLoad)
{
    // Sets each value exactly at the end of the ranges that the damage table crosses by one step.
    loadEdited([](json &d) {
        entry(d, 4)["value"] = 1;
        entry(d, 6)["value"] = 3;
        entry(d, 103)["value"] = 10;
        entry(d, 104)["value"] = 0;
        entry(d, 80)["value"] = json::array({0, 255, 0, 255});
        entry(d, 15)["value"] = -1000000000.0;
        entry(d, 16)["value"] = 1000000000.0;
    });
    EXPECT_EQ(instance().param(qv::kLanguageParam).u.pd.value, 1);
    EXPECT_EQ(instance().param(qv::kWrapUParam).u.pd.value, 3);
    EXPECT_EQ(instance().layer(qv::kFirstLayerParam), 10);
    EXPECT_EQ(instance().layer(qv::kFirstLayerParam + 1), 0);
    PF_Pixel c = instance().param(qv::kFirstColorParam).u.cd.value;
    // Converting to ints makes a failure print numbers rather than chars. The order alpha, red,
    // green, blue matches the array's order.
    EXPECT_EQ((std::vector<int>{c.alpha, c.red, c.green, c.blue}), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(instance().param(qv::kFirstSliderParam).u.fs_d.value, -1000000000.0);
    EXPECT_EQ(instance().param(qv::kFirstSliderParam + 1).u.fs_d.value, 1000000000.0);
}

TEST_F(ProjectFileTest, TruncatedOrBrokenFilesAreRefused)
{
    std::string text = qvh::projectToJson(instance().toProject());
    // The cuts leave an empty text, a lone "{", half the text and all but the last three
    // characters. Each must be reported as bad JSON at the very start of the message.
    for (std::size_t cut : {std::size_t(0), std::size_t(1), text.size() / 2, text.size() - 3}) {
        try {
            qvh::projectFromJson(text.substr(0, cut));
            ADD_FAILURE() << "cut at " << cut;
        } catch (const qvh::ProjectError &e) {
            EXPECT_EQ(std::string(e.what()).find("not valid JSON"), 0u) << e.what();
        }
    }
    // Valid JSON is still refused when it is not an object.
    EXPECT_THROW(qvh::projectFromJson("[1, 2]"), qvh::ProjectError);
    EXPECT_THROW(qvh::loadProjectFile(path("does_not_exist")), qvh::ProjectError);
}

// Files the fuzzer wrote: each is refused as a project error with a message,
// never with another exception.
TEST_F(ProjectFileTest, HostileFilesAreRefusedAsProjectErrors)
{
    // 1e600 overflows a double, so the JSON parser's own error has to come out wrapped as a
    // ProjectError.
    struct Hostile { const char *text, *message; };
    const Hostile files[] = {
        {"{\"format\":\"qvhost project\",\"version\":1,\"effect\":\"Tessmar Quorvel\",\"params\":"
         "[{\"id\":55,\"type\":\"3D point\",\"value\":[1e600,-2.5,0]}]}",
         "not valid JSON: number overflow parsing '1e600'"},
    };
    for (const Hostile &f : files) {
        try {
            instance().loadProject(qvh::projectFromJson(f.text));
            ADD_FAILURE() << f.text;
        } catch (const qvh::ProjectError &e) {
            EXPECT_NE(std::string(e.what()).find(f.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(ProjectFileTest, AFileErrorNamesTheFile)
{
    std::string file = path("broken");
    // An unfinished object, so the parse fails after the file opens. The message must begin with
    // the file path.
    std::ofstream(file) << "{\"format\": \"qvhost project\", ";
    try {
        qvh::loadProjectFile(file);
        ADD_FAILURE();
    } catch (const qvh::ProjectError &e) {
        EXPECT_EQ(std::string(e.what()).find(file + ": not valid JSON"), 0u) << e.what();
    }
}

TEST_F(ProjectFileTest, AProjectTheEffectRefusesChangesNothing)
{
    instance().setArbitraryText(qv::kCodeParam, "kept code");
    qvh::Project project = instance().toProject();
    // One failed allocation makes the effect refuse the load. The code text set before must still
    // be there afterwards.
    qvh::host().faults.failMemoryAllocations(1);  /* UNFLATTEN cannot make its block */
    EXPECT_THROW(instance().loadProject(project), qvh::HostCommandError);
    qvh::host().faults.clear();
    EXPECT_EQ(instance().arbitraryText(qv::kCodeParam), "kept code");
}

TEST_F(ProjectFileTest, LoadingReplacesTheWholeState)
{
    // The duplicate's slider stays at its default of 0. Loading its project therefore has to reset
    // this instance's 0.5, which shows the load replaces the state rather than merging into it.
    std::unique_ptr<qvh::Instance> other = instance().duplicate();
    other->setArbitraryText(qv::kCodeParam, "other code");
    other->setCheckbox(qv::kFirstCheckboxParam, true);
    instance().setFloat(qv::kFirstSliderParam, 0.5);
    instance().loadProject(other->toProject());
    EXPECT_EQ(instance().arbitraryText(qv::kCodeParam), "other code");
    EXPECT_EQ(instance().param(qv::kFirstCheckboxParam).u.bd.value, 1);
    EXPECT_EQ(instance().param(qv::kFirstSliderParam).u.fs_d.value, 0.0);
}

} // namespace
