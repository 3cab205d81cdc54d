// String tables: the current language, lookups with their English fallback, texts on screen
// following a change of language, and the shipped tables being complete.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "platform/Localization.h"
#include "platform/PlayerPrefs.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include "test_files.h"
#include "testkit/Harness.h"

namespace wy {
namespace {

using test::WriteFile;

// Gives each case two small tables and a preference store of its own, so neither the shipped
// strings nor a language stored elsewhere decides the result. French lacks "only.english" on
// purpose, to force the fallback.
class LocalizationTest : public test::Harness {
  protected:
    void SetUp() override {
        Harness::SetUp();
        WriteFile(assets.path(), "Strings/English.json",
                  R"({"play": "PLAY", "stage": "STAGE {0}/{1}", "only.english": "Hello"})");
        WriteFile(assets.path(), "Strings/French.json",
                  R"({"play": "JOUER", "stage": "NIVEAU {0}/{1}"})");
        Resources::SetRoot(assets.path());
        Localization::Reset();
        PlayerPrefs::Open(dataDir.path());
    }
    // The resource root, the language and the open preferences are shared by the whole process, so
    // whatever stayed set here would reach the next test.
    void TearDown() override {
        PlayerPrefs::Close();
        Localization::Reset();
        Resources::ResetRoot();
        Harness::TearDown();
    }
    test::TempDir assets;
};

TEST_F(LocalizationTest, LooksUpTheCurrentLanguageAndFallsBackToEnglishOnce) {
    EXPECT_EQ(Localization::Get("play"), "PLAY");
    // With an argument CurrentLanguage switches and returns whether the language was accepted;
    // without one it reads the current name.
    ASSERT_TRUE(Localization::CurrentLanguage("French"));
    EXPECT_EQ(Localization::Get("play"), "JOUER");
    EXPECT_EQ(Localization::Format("stage", {"3", "9"}), "NIVEAU 3/9");
    EXPECT_EQ(Localization::Get("only.english"), "Hello");
    // Asked a second time so that the count of 1 below proves the warning comes once for the key,
    // not once for each lookup.
    EXPECT_EQ(Localization::Get("only.english"), "Hello");
    EXPECT_EQ(
        log.Count("[Localization] French has no text for only.english; showing the English one"),
        1);
    // A key that neither table has comes back as its own text.
    EXPECT_EQ(Localization::Get("nowhere"), "nowhere");
    Localization::Get("nowhere");
    EXPECT_EQ(log.Count("[Localization] no text for nowhere"), 1);
    // The choice is stored: a new process starts in French.
    PlayerPrefs::Close();
    PlayerPrefs::Open(dataDir.path());
    EXPECT_EQ(Localization::CurrentLanguage(), "French");
}

TEST_F(LocalizationTest, AChangeOfLanguageTurnsEveryKeyedTextAtOnce) {
    auto* a = GameObject::Create("A")->AddComponent<Text>();
    auto* b = GameObject::Create("B")->AddComponent<Text>();
    auto* hidden = GameObject::Create("Hidden")->AddComponent<Text>();
    hidden->gameObject().SetActive(false);
    auto* written = GameObject::Create("Written")->AddComponent<Text>();
    a->SetKey("play");
    b->SetKey("stage", {"1", "4"});
    hidden->SetKey("play");
    written->SetKey("play");
    // Writing the field directly takes it out of the key's hands, so the change of language below
    // must leave 500 alone.
    written->text = "500";  // a number written over the key since
    std::vector<std::string> changes;
    // The token has to be kept: dropping it would end the subscription before the first change.
    auto token =
        Localization::OnLanguageChanged.Add([&](const std::string& l) { changes.push_back(l); });
    ASSERT_TRUE(Localization::CurrentLanguage("French"));
    EXPECT_EQ(a->text, "JOUER");
    EXPECT_EQ(b->text, "NIVEAU 1/4");
    EXPECT_EQ(hidden->text, "JOUER") << "hidden screens are ready when they show";
    EXPECT_EQ(written->text, "500");
    // A name with a region selects its base language, and handlers are told "English", not the
    // longer name.
    ASSERT_TRUE(Localization::CurrentLanguage("English (United Kingdom)"));
    EXPECT_EQ(a->text, "PLAY");
    EXPECT_FALSE(Localization::CurrentLanguage("Klingon"));
    EXPECT_EQ(a->text, "PLAY");
    // The refused language raised no event, so there are two entries for three attempts.
    EXPECT_EQ(changes, (std::vector<std::string>{"French", "English"}));
    token.Disconnect();
}

TEST(FillPatternTest, FillsNumberedPlaceholdersOnly) {
    EXPECT_EQ(FillPattern("{0}/{1}", {"a", "b"}), "a/b");
    EXPECT_EQ(FillPattern("{1} {0} {1}", {"x", "y"}), "y x y");
    // One argument fills only {0}, so {2} stays as written, as do empty braces, a name in braces
    // and an unclosed brace.
    EXPECT_EQ(FillPattern("{2} {} {x} {", {"a"}), "{2} {} {x} {");
}

// Every shipped language has every English key, with the same placeholders.
TEST(StringTablesTest, EveryLanguageHasEveryTextWithItsPlaceholders) {
    // This test reads the shipped tables, so it drops any root and language set before it.
    Resources::ResetRoot();
    Localization::Reset();
    const std::regex placeholder(R"(\{\d+\})");
    // A translation may reorder its placeholders but not drop or repeat one. A multiset compares
    // just that: "{1} {0}" matches "{0}/{1}", while "{0} {0}" does not match "{0}".
    auto holes = [&](const std::string& s) {
        std::multiset<std::string> out;
        for (auto it = std::sregex_iterator(s.begin(), s.end(), placeholder);
             it != std::sregex_iterator(); ++it)
            out.insert(it->str());
        return out;
    };
    const auto english = Resources::LoadJson("Strings/English");
    ASSERT_TRUE(english);
    // With a nearly empty English table the loops below would pass while checking almost nothing.
    ASSERT_GT(english->size(), 50u);
    for (const auto& language : Localization::Languages()) {
        const auto table = Resources::LoadJson("Strings/" + language);
        ASSERT_TRUE(table) << language;
        for (auto& [key, text] : english->items()) {
            // This has to stop the test before the next lines, which read the key as present.
            ASSERT_TRUE(table->contains(key)) << language << " lacks " << key;
            EXPECT_EQ(holes((*table)[key]), holes(text)) << language << " " << key;
            EXPECT_FALSE((*table)[key].get<std::string>().empty()) << language << " " << key;
        }
        // Every English key has been found by now, so equal sizes mean there are no extra ones.
        EXPECT_EQ(table->size(), english->size()) << language << " has keys English lacks";
    }
}

}  // namespace
}  // namespace wy
