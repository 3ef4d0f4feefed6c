// Checks every registered language against English, so a new language unit is
// covered as soon as it is registered.
#include "l10n/app_language.h"
#include "l10n/app_localizations.h"
#include "l10n/host_strings.h"
#include "l10n/l10n_registry.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <set>
#include <string>
#include <vector>

namespace {
// Codes are plain strings so that gtest can use them as parameters and as instance names.
std::vector<std::string> registeredCodes()
{
    std::vector<std::string> codes;
    for (const RegisteredLanguage &language : registeredLanguages())
        codes.emplace_back(language.code);
    return codes;
}

QString textOf(const L10nText &text)
{
    return QString::fromUtf8(text.utf8());
}

// Only names made of letters inside braces count. The list is sorted, so a translation may reorder
// placeholders: "{b} and {a}" gives a, b.
QStringList placeholders(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("\\{([A-Za-z]+)\\}"));
    QStringList names;
    for (const QRegularExpressionMatch &match : pattern.globalMatch(text))
        names.append(match.captured(1));
    names.sort();
    return names;
}

// Lower-case words of a text; digits, punctuation and placeholders are no words.
QStringList wordsOf(QString text)
{
    // Placeholders are removed first, so their names are not read as words: "MIDI: {error}" gives
    // only "midi".
    text.remove(QRegularExpression(QStringLiteral("\\{[A-Za-z]+\\}")));
    // \p{L} matches any Unicode letter, so digits, spaces and punctuation split words.
    static const QRegularExpression letters(QStringLiteral("[\\p{L}]+"));
    QStringList words;
    for (const QRegularExpressionMatch &match : letters.globalMatch(text))
        words.append(match.captured(0).toLower());
    return words;
}

// common.txt and <code>.txt: one word per line, "#" starts a comment.
QSet<QString> readWordList(const QString &path, QString &error)
{
    QFile file(path);
    // A missing file sets error and returns an empty set; callers must check error, not the size
    // of the set.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("missing word list ") + path;
        return {};
    }
    QSet<QString> words;
    for (const QString &rawLine : QString::fromUtf8(file.readAll()).split(u'\n')) {
        // Text after "#" is dropped and the rest is trimmed; blank lines are skipped, and words
        // are lower-cased to match wordsOf.
        const QString line = rawLine.section(u'#', 0, 0).trimmed();
        if (!line.isEmpty())
            words.insert(line.toLower());
    }
    return words;
}

QSet<QString> allowedEnglishWords(const std::string &code, QString &error)
{
    // The directory comes from a compile-time definition.
    const QString dir = QStringLiteral(TONOSCOPE_L10N_ALLOWED_DIR);
    QSet<QString> words = readWordList(dir + QStringLiteral("/common.txt"), error);
    // The per-language list is read only when the common list loaded, so the first error is the
    // one reported.
    if (error.isEmpty())
        words.unite(readWordList(dir + u'/' + QString::fromStdString(code) + QStringLiteral(".txt"), error));
    return words;
}

// A text identical to English passes only when each of its words may stay English.
QStringList untranslatedWords(const QString &text, const QString &english, const QSet<QString> &allowed)
{
    QStringList words;
    // A text that differs from English passes whole, even if it keeps English words: "Hex
    // kopieren" against "Copy hex" reports nothing.
    if (text != english)
        return words;
    for (const QString &word : wordsOf(text)) {
        if (!allowed.contains(word))
            words.append(word);
    }
    return words;
}

bool hasOneForm(const std::string &code)
{
    // A language has a form for one when a count of 1 falls under the one category.
    return pluralCategory(QString::fromStdString(code), 1) == PluralCategory::one;
}

// The forms for exactly one of a count: present exactly in the languages that have that form.
const std::set<std::string> kOneForms = {"monitorActiveNotesOne", "monitorPanicSentOne", "monitorViewingFileOne",
                                         "routingCountOne"};
// Keys whose text must equal the English text in every language; the untranslated-words check
// skips them.
const std::string kSameEverywhere[] = {"aboutWebsite", "promoRailLabel"};

// Runs once per registered language code, which GetParam supplies.
class LanguageCheck : public testing::TestWithParam<std::string>
{
protected:
    const AppLocalizationTexts &texts() const
    {
        return AppLocalizations::forLanguage(QString::fromStdString(GetParam())).texts();
    }
    const HostStringTexts &hostTexts() const
    {
        // Finds the host table by the parameter's code in the registry; parameters come from the
        // same registry, so the throw is reached only for a code it does not hold.
        for (const RegisteredLanguage &language : registeredLanguages()) {
            if (GetParam() == language.code)
                return *language.hostTexts;
        }
        throw std::logic_error("unregistered language");
    }
};
} // namespace

TEST(RegistryTest, LanguagesAreKnownUniqueAndIncludeEnglish)
{
    QSet<QString> seen;
    for (const RegisteredLanguage &language : registeredLanguages()) {
        const QString code = QString::fromLatin1(language.code);
        // Each registered code must be one of the bare codes that localeFromCode accepts.
        EXPECT_TRUE(localeFromCode(code).has_value()) << language.code << " is none of the eleven languages";
        EXPECT_FALSE(seen.contains(code)) << language.code << " registered twice";
        // forLanguage must return the language's own catalogue, not the English fallback.
        EXPECT_EQ(AppLocalizations::forLanguage(code).localeName(), code);
        seen.insert(code);
    }
    EXPECT_TRUE(seen.contains(QStringLiteral("en")));
}

TEST(RegistryTest, AllElevenLanguagesAreBuiltInInTheirOrder)
{
    QStringList codes;
    for (const RegisteredLanguage &language : registeredLanguages())
        codes.append(QString::fromLatin1(language.code));
    // Sorted before comparing, so registration order does not matter here; supportedLanguageCodes
    // must already be in this order.
    codes.sort();
    EXPECT_EQ(codes, (QStringList{"de", "en", "es", "fr", "it", "ja", "ko", "nl", "pt", "sv", "zh"}));
    EXPECT_EQ(supportedLanguageCodes(), (QStringList{"de", "en", "es", "fr", "it", "ja", "ko", "nl", "pt", "sv", "zh"}));
}

TEST(RegistryTest, KeyTablesNameEveryMemberOnce)
{
    // Key names must be lower camel case and unique, and no two keys may point at the same member,
    // or one text would be checked twice and another not at all.
    static const QRegularExpression lowerCamel(QStringLiteral("^[a-z][A-Za-z0-9]*$"));
    QSet<QString> names;
    for (const AppTextKey &key : AppLocalizations::keys()) {
        EXPECT_TRUE(lowerCamel.match(QString::fromLatin1(key.name)).hasMatch()) << key.name;
        EXPECT_FALSE(names.contains(QString::fromLatin1(key.name))) << key.name;
        names.insert(QString::fromLatin1(key.name));
        for (const AppTextKey &other : AppLocalizations::keys())
            EXPECT_TRUE(&other == &key || other.member != key.member) << key.name << " and " << other.name;
    }
    QSet<QString> hostKeys;
    for (const HostStringKey &key : hostStringKeys()) {
        EXPECT_FALSE(hostKeys.contains(QString::fromLatin1(key.key))) << key.key;
        hostKeys.insert(QString::fromLatin1(key.key));
        for (const HostStringKey &other : hostStringKeys())
            EXPECT_TRUE(&other == &key || other.member != key.member) << key.key << " and " << other.key;
    }
}

TEST_P(LanguageCheck, EveryTextPresentWithoutStraySpace)
{
    for (const AppTextKey &key : AppLocalizations::keys()) {
        const L10nText &text = texts().*key.member;
        // A form for one must be null exactly where the language lacks that category; null ones
        // are then skipped.
        if (kOneForms.contains(key.name)) {
            EXPECT_EQ(text.isNull(), !hasOneForm(GetParam()))
                << key.name << " must be nullptr exactly in languages without a \"one\" plural form";
            if (text.isNull())
                continue;
        }
        // ASSERT stops this language's test at the first missing text, because later reads would
        // use it.
        ASSERT_FALSE(text.isNull()) << key.name;
        const QString value = textOf(text);
        EXPECT_FALSE(value.trimmed().isEmpty()) << key.name;
        // monitorStatsFiltered alone is exempt from trimming, since it starts with a space.
        EXPECT_EQ(value, key.name == std::string("monitorStatsFiltered") ? value : value.trimmed())
            << key.name << " has leading or trailing white space";
    }
    for (const HostStringKey &key : hostStringKeys()) {
        const L10nText &text = hostTexts().*key.member;
        ASSERT_FALSE(text.isNull()) << key.key;
        EXPECT_FALSE(textOf(text).trimmed().isEmpty()) << key.key;
        EXPECT_EQ(textOf(text), textOf(text).trimmed()) << key.key;
    }
}

TEST_P(LanguageCheck, PlaceholdersMatchEnglish)
{
    for (const AppTextKey &key : AppLocalizations::keys()) {
        const L10nText &text = texts().*key.member;
        if (text.isNull())
            continue;
        const QString value = textOf(text);
        const QStringList found = placeholders(value);
        // Every brace must belong to a well-formed placeholder. "{count} x}" has one match but two
        // closing braces, so it fails.
        EXPECT_EQ(value.count(u'{'), found.size()) << key.name << ": malformed placeholder in \"" << value.toStdString() << '"';
        EXPECT_EQ(value.count(u'}'), found.size()) << key.name << ": malformed placeholder in \"" << value.toStdString() << '"';
        const std::string name = key.name;
        // The forms for zero and one may spell the number out or omit it, but may use no other
        // placeholder.
        if (name == "routingCountZero" || name == "routingCountOne") {
            // These forms may write the number out in words or leave it out.
            EXPECT_TRUE(found.isEmpty() || found == QStringList{QStringLiteral("count")}) << key.name;
            continue;
        }
        // The sorted lists are joined into strings so that a failure prints both readably.
        EXPECT_EQ(found.join(u", ").toStdString(),
                  placeholders(textOf(appLocalizationTextsEn.*key.member)).join(u", ").toStdString())
            << key.name << ": \"" << value.toStdString() << '"';
    }
    for (const HostStringKey &key : hostStringKeys())
        EXPECT_TRUE(placeholders(textOf(hostTexts().*key.member)).isEmpty()) << key.key;
}

TEST_P(LanguageCheck, CountsOfOneTakeTheOneForm)
{
    // Filled with 1, a count's text is the language's own form for one where it
    // has that form ("1 event", not "1 events"), and the other form elsewhere.
    const AppLocalizations &texts = AppLocalizations::forLanguage(QString::fromStdString(GetParam()));
    const AppLocalizationTexts &table = this->texts();
    const QString name = QStringLiteral("set.midilog");
    // Fills {count} and {name} by plain replacement, independently of the catalogue's own
    // formatting, so the accessor's output can be compared with the raw table text.
    const auto filled = [&](const L10nText &text, qint64 count) {
        return textOf(text).replace(QStringLiteral("{count}"), QString::number(count)).replace(QStringLiteral("{name}"), name);
    };
    struct Count {
        const char *key;
        std::function<QString(qint64)> text;
        // References into the language's table; the form for one may be null where the language
        // lacks it.
        const L10nText &one, &other;
    };
    const Count counts[] = {
        {"monitorActiveNotes", [&](qint64 n) { return texts.monitorActiveNotes(n); }, table.monitorActiveNotesOne,
         table.monitorActiveNotes},
        {"monitorPanicSent", [&](qint64 n) { return texts.monitorPanicSent(n); }, table.monitorPanicSentOne,
         table.monitorPanicSent},
        {"monitorViewingFile", [&](qint64 n) { return texts.monitorViewingFile(name, n); }, table.monitorViewingFileOne,
         table.monitorViewingFile},
        {"routingCount", [&](qint64 n) { return texts.routingCount(n); }, table.routingCountOne, table.routingCountOther},
    };
    for (const Count &count : counts) {
        // For 1, the expected text is the form for one where the language has it, otherwise the
        // other form.
        EXPECT_EQ(count.text(1).toStdString(),
                  filled(hasOneForm(GetParam()) ? count.one : count.other, 1).toStdString())
            << count.key;
        // For 2, every language uses the other form.
        EXPECT_EQ(count.text(2).toStdString(), filled(count.other, 2).toStdString()) << count.key;
    }
}

TEST_P(LanguageCheck, FixedPartsKept)
{
    const AppLocalizations &catalogue = AppLocalizations::forLanguage(QString::fromStdString(GetParam()));
    for (const std::string &name : kSameEverywhere) {
        for (const AppTextKey &key : AppLocalizations::keys()) {
            if (name == key.name) {
                EXPECT_EQ(textOf(texts().*key.member), textOf(appLocalizationTextsEn.*key.member)) << key.name;
            }
        }
    }
    // The promo tooltip must contain the same fixed string in every language.
    EXPECT_TRUE(catalogue.promoWebsiteTooltip().contains(QStringLiteral("chordnest.app")));
    // The filtered suffix must keep its leading separator in every language, because it is
    // appended to the stats line.
    EXPECT_TRUE(catalogue.monitorStatsFiltered(1, 2).startsWith(QStringLiteral(" · ")));
    EXPECT_TRUE(catalogue.aboutVersion(QStringLiteral("2.0.0")).endsWith(QStringLiteral("2.0.0")))
        << "the version comes after the word";
}

TEST_P(LanguageCheck, NothingLeftInEnglishButAllowedWords)
{
    // English is skipped, since each of its texts equals itself.
    if (GetParam() == "en")
        return;
    QString error;
    const QSet<QString> allowed = allowedEnglishWords(GetParam(), error);
    // A missing word list fails this language's test before any text is checked.
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    for (const AppTextKey &key : AppLocalizations::keys()) {
        const L10nText &text = texts().*key.member;
        // Null forms for one and keys in kSameEverywhere are not checked.
        if (text.isNull() || std::find(std::begin(kSameEverywhere), std::end(kSameEverywhere), key.name) !=
                                 std::end(kSameEverywhere))
            continue;
        const QStringList left =
            untranslatedWords(textOf(text), textOf(appLocalizationTextsEn.*key.member), allowed);
        EXPECT_TRUE(left.isEmpty()) << key.name << " is still English: " << left.join(u", ").toStdString();
    }
    for (const HostStringKey &key : hostStringKeys()) {
        // Host strings are compared with the English host table in the same way.
        const QStringList left =
            untranslatedWords(textOf(hostTexts().*key.member), textOf(hostStringTextsEn.*key.member), allowed);
        EXPECT_TRUE(left.isEmpty()) << key.key << " is still English: " << left.join(u", ").toStdString();
    }
}

// Instantiated from the registry, so each registered language gets every check above, under its
// own code as the name.
INSTANTIATE_TEST_SUITE_P(Registered, LanguageCheck, testing::ValuesIn(registeredCodes()),
                         [](const testing::TestParamInfo<std::string> &language) { return language.param; });

TEST(AllowedWordsTest, OnlyIdenticalTextsWithUnlistedWordsFail)
{
    const QSet<QString> allowed{QStringLiteral("hex"), QStringLiteral("midi")};
    // "Hex" equals English but every word is allowed, so it passes.
    EXPECT_TRUE(untranslatedWords(QStringLiteral("Hex"), QStringLiteral("Hex"), allowed).isEmpty());
    // Inside an identical text, the placeholder is ignored and "midi" is allowed.
    EXPECT_TRUE(untranslatedWords(QStringLiteral("MIDI: {error}"), QStringLiteral("MIDI: {error}"), allowed).isEmpty());
    EXPECT_TRUE(untranslatedWords(QStringLiteral("Hex kopieren"), QStringLiteral("Copy hex"), allowed).isEmpty());
    // Identical to English with "copy" not allowed, so only "copy" is reported.
    EXPECT_EQ(untranslatedWords(QStringLiteral("Copy hex"), QStringLiteral("Copy hex"), allowed),
              QStringList{QStringLiteral("copy")});
}
