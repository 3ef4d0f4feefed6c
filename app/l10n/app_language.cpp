#include "l10n/app_language.h"

#include "l10n/l10n_registry.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace {
const std::array<LanguageName, 11> kLanguageNames{{
    {"en", "English"},
    {"de", "Deutsch"},
    {"fr", "Français"},
    {"es", "Español"},
    {"it", "Italiano"},
    {"pt", "Português (Brasil)"},
    {"nl", "Nederlands"},
    {"sv", "Svenska"},
    {"ja", "日本語"},
    {"ko", "한국어"},
    {"zh", "简体中文"},
}};

// Resolution order; the first entry is what a system in none of these languages gets.
const std::array<const char *, 11> kResolutionOrder{"de", "en", "es", "fr", "it", "ja",
                                                    "ko", "nl", "pt", "sv", "zh"};

// Retired ISO 639 codes that systems still report.
const std::array<std::pair<const char *, const char *>, 6> kDeprecatedCodes{{
    {"in", "id"}, {"iw", "he"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"}, {"tl", "fil"},
}};

QString languagePart(const QString &tag)
{
    const qsizetype end = tag.indexOf(QRegularExpression(QStringLiteral("[-_.@]")));
    QString code = (end < 0 ? tag : tag.left(end)).toLower();
    for (const auto &[old, current] : kDeprecatedCodes) {
        if (code == QLatin1String(old))
            return QString::fromLatin1(current);
    }
    return code;
}
} // namespace

std::span<const LanguageName> languageNames()
{
    return kLanguageNames;
}

std::optional<QLocale> localeFromCode(QStringView code)
{
    for (const LanguageName &language : kLanguageNames) {
        if (code == QLatin1String(language.code))
            return QLocale(QLocale::codeToLanguage(code));
    }
    return std::nullopt;
}

QStringList supportedLanguageCodes()
{
    QStringList codes;
    for (const char *code : kResolutionOrder) {
        for (const RegisteredLanguage &language : registeredLanguages()) {
            if (qstrcmp(language.code, code) == 0)
                codes.append(QString::fromLatin1(code));
        }
    }
    return codes;
}

QString resolveLanguage(const QStringList &preferred, const QStringList &supported)
{
    for (const QString &tag : preferred) {
        const QString code = languagePart(tag);
        if (supported.contains(code))
            return code;
    }
    return supported.value(0);
}

QString appLanguage(QStringView preference, const QStringList &systemLanguages)
{
    const QStringList supported = supportedLanguageCodes();
    if (localeFromCode(preference) && supported.contains(preference))
        return preference.toString();
    return resolveLanguage(systemLanguages, supported);
}

QString appLanguage(QStringView preference)
{
    QStringList system = QLocale::system().uiLanguages();
    // The C/POSIX locale of a bare shell or service is English by definition,
    // not "no language": without this it would fall through to the first
    // supported language.
    if (QLocale::system().language() == QLocale::C)
        system = {QStringLiteral("en")};
    return appLanguage(preference, system);
}

PluralCategory pluralCategory(QStringView language, qint64 count)
{
    if (count == 0)
        return PluralCategory::zero;
    const bool hasOne = language != u"ja" && language != u"ko" && language != u"zh";
    return hasOne && count == 1 ? PluralCategory::one : PluralCategory::other;
}
