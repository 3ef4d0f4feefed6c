/*
 * Tests the language layer. It covers the picker's list of languages with their own names, turning
 * bare codes into QLocale values, the list of supported codes, resolving a system's preferred
 * locale names to a supported code, choosing between a stored preference and the system, plural
 * categories, and the per-object localization scope. Most tests call the free functions directly
 * with fixed inputs. Resolution runs as a parameterised table, and each case's name field becomes
 * its test name.
 */
#include "l10n/app_language.h"
#include "l10n/app_localizations.h"
#include "l10n/l10n_registry.h"

#include <gtest/gtest.h>

#include <QObject>

namespace {
// Sorted alphabetically and used as the supported list for resolution, so a table case that
// matches nothing falls back to its first entry, "de".
const QStringList kAllEleven{"de", "en", "es", "fr", "it", "ja", "ko", "nl", "pt", "sv", "zh"};

// One row of the resolution table; name becomes the test's suffix, so it must be a valid test-name
// identifier.
struct ResolveCase {
    const char *name;
    QStringList preferred;
    const char *expected;
};

class ResolveLanguageTest : public testing::TestWithParam<ResolveCase> {};
} // namespace

TEST(LanguageNamesTest, PickerOrderAndOwnNames)
{
    const std::vector<std::pair<QString, QString>> expected{
        {"en", "English"},  {"de", "Deutsch"},   {"fr", "Français"},  {"es", "Español"},
        {"it", "Italiano"}, {"pt", "Português (Brasil)"}, {"nl", "Nederlands"}, {"sv", "Svenska"},
        {"ja", "日本語"},   {"ko", "한국어"},    {"zh", "简体中文"}};
    // Built from the registry in its picker order, so the comparison checks order as well as the
    // code and name pairs.
    std::vector<std::pair<QString, QString>> actual;
    for (const LanguageName &language : languageNames())
        actual.emplace_back(QString::fromLatin1(language.code), QString::fromUtf8(language.name));
    EXPECT_EQ(actual, expected);
}

TEST(LocaleFromCodeTest, OnlyBareKnownCodes)
{
    // Empty, region-tagged, underscored, upper-case, padded, script-tagged and unknown codes all
    // give no locale; only exact lower-case bare codes map.
    for (const char *code : {"", "pt-BR", "pt_BR", "xx", "EN", " en", "zh-Hans"})
        EXPECT_FALSE(localeFromCode(QString::fromLatin1(code)).has_value()) << '"' << code << '"';
    const std::optional<QLocale> portuguese = localeFromCode(u"pt");
    ASSERT_TRUE(portuguese.has_value());
    EXPECT_EQ(portuguese->language(), QLocale::Portuguese);
    for (const QString &code : kAllEleven) {
        const std::optional<QLocale> locale = localeFromCode(code);
        ASSERT_TRUE(locale.has_value()) << code.toStdString();
        // Round trip: the locale's language converts back to the very code it came from.
        EXPECT_EQ(QLocale::languageToCode(locale->language()), code);
    }
}

TEST(SupportedLanguagesTest, RegisteredLanguagesInResolutionOrder)
{
    const QStringList supported = supportedLanguageCodes();
    QStringList expected;
    // Filters kAllEleven by what is registered, so the expected list follows kAllEleven's order
    // whatever the registration order is.
    for (const QString &code : kAllEleven) {
        for (const RegisteredLanguage &language : registeredLanguages()) {
            if (code == QLatin1String(language.code))
                expected.append(code);
        }
    }
    EXPECT_EQ(supported, expected);
    // The list also has exactly one entry per registered language.
    EXPECT_EQ(supported.size(), static_cast<qsizetype>(registeredLanguages().size()));
}

TEST_P(ResolveLanguageTest, FirstMatchElseFirstSupported)
{
    EXPECT_EQ(resolveLanguage(GetParam().preferred, kAllEleven), QString::fromLatin1(GetParam().expected));
}

// Each row reduces a preferred locale to its language before matching. For example, "ko_KR.UTF-8"
// loses the region, the encoding and the underscore and becomes "ko". "deprecatedThenNext" maps
// "iw" to "he", which kAllEleven lacks, so the next preference, "es", wins. "noneSupported" and
// "noPreference" fall back to the first supported code, "de".
INSTANTIATE_TEST_SUITE_P(
    Table, ResolveLanguageTest,
    testing::Values(ResolveCase{"exact", {"sv"}, "sv"},
                    ResolveCase{"region", {"fr-CA"}, "fr"},
                    ResolveCase{"underscoreAndEncoding", {"ko_KR.UTF-8"}, "ko"},
                    ResolveCase{"script", {"zh-Hant-TW"}, "zh"},
                    ResolveCase{"europeanPortuguese", {"pt-PT"}, "pt"},
                    ResolveCase{"upperCase", {"JA"}, "ja"},
                    ResolveCase{"skipsUnsupported", {"ru-RU", "nb-NO", "it-CH"}, "it"},
                    ResolveCase{"firstMatchWins", {"nl-BE", "de-DE"}, "nl"},
                    ResolveCase{"deprecatedThenNext", {"iw-IL", "es-MX"}, "es"},
                    ResolveCase{"noneSupported", {"ru-RU", "pl"}, "de"},
                    ResolveCase{"noPreference", {}, "de"}),
    [](const testing::TestParamInfo<ResolveCase> &testCase) { return std::string(testCase.param.name); });

TEST(ResolveLanguageTest, DeprecatedCodesAreReplaced)
{
    // Deprecated codes are replaced before matching, "iw" by "he" and "in" by "id", so they match
    // the current codes in the supported list.
    EXPECT_EQ(resolveLanguage({"iw-IL"}, {"de", "he"}), QStringLiteral("he"));
    EXPECT_EQ(resolveLanguage({"in"}, {"de", "id"}), QStringLiteral("id"));
}

TEST(AppLanguageTest, PreferenceElseSystem)
{
    // The fallback is the first supported code.
    const QString fallback = supportedLanguageCodes().value(0);
    EXPECT_EQ(appLanguage(u"en", {"de-DE"}), QStringLiteral("en"));
    EXPECT_EQ(appLanguage(u"", {"en-GB"}), QStringLiteral("en"));
    // "pt-BR" is not a bare known code, so the preference is ignored and the system list decides.
    EXPECT_EQ(appLanguage(u"pt-BR", {"en-US"}), QStringLiteral("en")) << "an unknown preference follows the system";
    EXPECT_EQ(appLanguage(u"xx", {"ru"}), fallback);
    EXPECT_EQ(appLanguage(u"", {}), fallback);
}

TEST(PluralCategoryTest, ZeroOwnCaseOneOnlyWhereTheLanguageHasIt)
{
    // Zero gets its own category in every listed language, even where one does not exist.
    // Japanese, Korean and Chinese put a count of 1 under other, and German puts 21 under other.
    const struct {
        const char *language;
        qint64 count;
        PluralCategory expected;
    } cases[] = {
        {"en", 0, PluralCategory::zero}, {"en", 1, PluralCategory::one},   {"en", 2, PluralCategory::other},
        {"de", 21, PluralCategory::other}, {"fr", 1, PluralCategory::one}, {"pt", 1, PluralCategory::one},
        {"sv", 1, PluralCategory::one},  {"ja", 1, PluralCategory::other}, {"ko", 1, PluralCategory::other},
        {"zh", 1, PluralCategory::other}, {"zh", 0, PluralCategory::zero},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pluralCategory(QString::fromLatin1(c.language), c.count), c.expected) << c.language << ' ' << c.count;
}

TEST(L10nScopeTest, NearestScopeElseEnglish)
{
    QObject window;
    QObject panel(&window);
    QObject button(&panel);
    QObject orphanDialog;
    // The scope is set on the top object only; l10n walks up the parent chain from button through
    // panel to window.
    setL10nScope(&window, u"en");
    EXPECT_EQ(&l10n(&button), &AppLocalizations::forLanguage(u"en"));
    // An object with no scoped ancestor gets the fallback catalogue, which is English.
    EXPECT_EQ(l10n(&orphanDialog).localeName(), QStringLiteral("en"));
    EXPECT_EQ(&l10n(&orphanDialog), &AppLocalizations::fallback());
    EXPECT_EQ(&l10n(nullptr), &AppLocalizations::fallback());
    // An unknown language also yields English.
    EXPECT_EQ(AppLocalizations::forLanguage(u"xx").localeName(), QStringLiteral("en"));
}
