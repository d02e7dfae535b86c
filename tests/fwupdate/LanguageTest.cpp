// Which language an info value is taken in: the preferred one, then English, then the text
// without a language, then the first.
#include "GufFixture.h"

namespace fwtest {
namespace {

class GufLanguageTest : public GufTest {};

TEST_F(GufLanguageTest, ChainPicksPreferredThenEnglishThenUnmarkedThenFirst) {
    struct Case {
        std::vector<const char*> languages; // "-" for an entry without Lang
        const char* preferred;              // nullptr: no preference
        const char* chosen;
    };
    const Case cases[] = {
        {{"de", "en"}, "de", "de"},
        {{"en", "de"}, "de", "de"},
        {{"de", "-"}, "de", "de"}, // the reference would take the later unmarked text
        {{"-", "de"}, "de", "de"},
        {{"fr", "en"}, "de", "en"}, // the reference would keep the French text
        {{"en", "fr"}, "de", "en"},
        {{"-", "en"}, "de", "en"},
        {{"fr", "it"}, "de", "fr"},
        {{"fr", "-"}, "de", "-"},
        {{"de-DE", "DE"}, "de", "de-DE"},
        {{"DE", "de"}, "de", "de"},
        {{"fr", "-", "en"}, nullptr, "en"},
        {{"fr", "-"}, nullptr, "-"},
        {{"en", "-"}, "", "-"},
        {{"fr", "it"}, nullptr, "fr"},
    };
    for (const Case& c : cases) {
        std::string entries = R"(<Entry Key="Version">1</Entry>)";
        std::string trace;
        for (const char* language : c.languages) {
            std::string lang = std::string(language) == "-" ? "" : language;
            entries += "<Entry Key=\"Description\"" +
                       (lang.empty() ? std::string() : " Lang=\"" + lang + "\"") + ">text-" +
                       language + "</Entry>";
            trace += std::string(language) + " ";
        }
        SCOPED_TRACE(trace + "preferred " + (c.preferred ? c.preferred : "(null)"));
        std::string xml = Document(Procedure(), "<Update ProcedureId=\"p\"><Info>" + entries +
                                                    "</Info><Condition Feature=\"F\"/></Update>");
        auto infos = ReadAll(WriteGuf("lang.guf", xml), c.preferred);
        ASSERT_EQ(infos.size(), 1u);
        EXPECT_EQ(infos[0].GetInfo("Description"), (std::string("text-") + c.chosen).c_str());
        std::string code = std::string(c.chosen) == "-" ? "" : c.chosen;
        EXPECT_EQ(infos[0].GetInfoLanguageCode("Description"), code.c_str());
    }
}

TEST(GufChooseLanguage, EmptyListHasNoChoice) {
    EXPECT_EQ(GenApi::ChooseLanguage({}, "de"), 0u);
}

} // namespace
} // namespace fwtest
