#pragma once
// Which language the app shows: the eleven languages it knows, the preference
// "language" (a bare code, or empty to follow the system), and the system's
// preferred languages. Pure functions except systemLanguage().
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <span>

struct LanguageName
{
    const char *code;
    const char *name; // always in the language itself
};

// The language picker's order: en, de, fr, es, it, pt, nl, sv, ja, ko, zh.
std::span<const LanguageName> languageNames();

// A locale of just that language when code is one of the eleven bare codes;
// none otherwise (empty, "pt-BR", unknown), which means: follow the system.
std::optional<QLocale> localeFromCode(QStringView code);

// The languages built into this program, in the order locale resolution tries
// them (alphabetical by code; its first entry is the last resort).
QStringList supportedLanguageCodes();

// The first supported language that matches one of the preferred ones
// ("fr-CA", "iw_IL", …; deprecated codes are replaced first), else the first
// supported language.
QString resolveLanguage(const QStringList &preferred, const QStringList &supported);

// The language to show for the stored preference: the preference when it names
// a language built into this program, else the system's resolved language.
QString appLanguage(QStringView preference);
QString appLanguage(QStringView preference, const QStringList &systemLanguages);

enum class PluralCategory { zero, one, other };
// Zero is its own case in every language; "one" exists only where the language has it.
PluralCategory pluralCategory(QStringView language, qint64 count);
