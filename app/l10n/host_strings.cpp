/*
 * Turns a dotted key such as "menu.file" into that text in a given language. kKeys pairs each key
 * with a pointer to the matching HostStringTexts member. textsOf picks the language's table from
 * the registry, or English. hostString then scans kKeys for the key and reads that member out of
 * the chosen table.
 */
#include "l10n/host_strings.h"

#include "l10n/l10n_registry.h"

#include <array>

namespace {
// Entries follow the struct's declaration order, which hostStringKeys promises its callers;
// lookups scan this list from the top.
const std::array<HostStringKey, 21> kKeys{{
    {"menu.settings", &HostStringTexts::menuSettings},
    {"menu.file", &HostStringTexts::menuFile},
    {"menu.file.open", &HostStringTexts::menuFileOpen},
    {"menu.file.save", &HostStringTexts::menuFileSave},
    {"menu.file.csv", &HostStringTexts::menuFileCsv},
    {"menu.file.clear", &HostStringTexts::menuFileClear},
    {"menu.file.quit", &HostStringTexts::menuFileQuit},
    {"menu.help", &HostStringTexts::menuHelp},
    {"menu.help.website", &HostStringTexts::menuHelpWebsite},
    {"menu.help.privacy", &HostStringTexts::menuHelpPrivacy},
    {"menu.help.chordnest.appstore", &HostStringTexts::menuHelpChordnestAppStore},
    {"menu.help.chordnest.website", &HostStringTexts::menuHelpChordnestWebsite},
    {"titlebar.keyboard", &HostStringTexts::titlebarKeyboard},
    {"titlebar.keyboard.tooltip", &HostStringTexts::titlebarKeyboardTooltip},
    {"titlebar.settings", &HostStringTexts::titlebarSettings},
    {"titlebar.settings.tooltip", &HostStringTexts::titlebarSettingsTooltip},
    {"titlebar.ontop", &HostStringTexts::titlebarOntop},
    {"titlebar.ontop.tooltip", &HostStringTexts::titlebarOntopTooltip},
    {"titlebar.ontop.on", &HostStringTexts::titlebarOntopOn},
    {"titlebar.ontop.off", &HostStringTexts::titlebarOntopOff},
    {"window.keyboard.title", &HostStringTexts::windowKeyboardTitle},
}};
// A member added to the texts but not listed above could never be looked up.
static_assert(sizeof(HostStringTexts) == kKeys.size() * sizeof(L10nText));

const HostStringTexts &textsOf(QStringView language)
{
    for (const RegisteredLanguage &registered : registeredLanguages()) {
        // Exact comparison with each registered code: "fr" finds the French table, while a code no
        // language is registered under, such as "fr_CA", falls through to English.
        if (language == QLatin1String(registered.code))
            return *registered.hostTexts;
    }
    return hostStringTextsEn;
}
} // namespace

std::span<const HostStringKey> hostStringKeys()
{
    return kKeys;
}

QString hostString(QStringView language, QStringView key)
{
    // The table is chosen before the key is searched, so an unknown language with a known key
    // still yields the English text rather than the key.
    const HostStringTexts &texts = textsOf(language);
    for (const HostStringKey &entry : kKeys) {
        if (key == QLatin1String(entry.key))
            return QString::fromUtf8((texts.*entry.member).utf8());
    }
    // Reached for any key not in kKeys, whatever the language; for example "menu.fil" comes back
    // as "menu.fil".
    return key.toString();
}
