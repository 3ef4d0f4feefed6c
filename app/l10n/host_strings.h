#pragma once
// The host program's own texts (menus, title-bar buttons, the keyboard
// window's title), looked up by dotted key such as "menu.file". One table per
// language in host_strings_<code>.cpp, registered like the app catalogue.
// The comment after a member is the note for translators: where the text shows.
#include "l10n/l10n_text.h"

#include <QString>
#include <QStringView>

#include <span>

struct HostStringTexts
{
    L10nText menuSettings;               // menu item that opens the settings
    L10nText menuFile;                   // title of the File menu
    L10nText menuFileOpen;               // File menu: open a log file
    L10nText menuFileSave;               // File menu: save the log
    L10nText menuFileCsv;                // File menu: export the events as CSV
    L10nText menuFileClear;              // File menu: clear the monitor
    L10nText menuFileQuit;               // File menu: quit the program
    L10nText menuHelp;                   // title of the Help menu
    L10nText menuHelpWebsite;            // Help menu: the maker's website
    L10nText menuHelpPrivacy;            // Help menu: the maker's privacy policy
    L10nText menuHelpChordnestAppStore;  // Help menu: Chordnest in the App Store
    L10nText menuHelpChordnestWebsite;   // Help menu: Chordnest's website
    L10nText titlebarKeyboard;           // keyboard button: accessibility label
    L10nText titlebarKeyboardTooltip;    // keyboard button tooltip
    L10nText titlebarSettings;           // settings button: accessibility label
    L10nText titlebarSettingsTooltip;    // settings button tooltip
    L10nText titlebarOntop;              // always-on-top pin: accessibility label
    L10nText titlebarOntopTooltip;       // always-on-top pin tooltip
    L10nText titlebarOntopOn;            // pin image description while on top
    L10nText titlebarOntopOff;           // pin image description while not on top
    L10nText windowKeyboardTitle;        // title of the keyboard window
};

// One definition per registered language, in host_strings_<code>.cpp.
extern const HostStringTexts hostStringTextsDe;
extern const HostStringTexts hostStringTextsEn;
extern const HostStringTexts hostStringTextsEs;
extern const HostStringTexts hostStringTextsFr;
extern const HostStringTexts hostStringTextsIt;
extern const HostStringTexts hostStringTextsJa;
extern const HostStringTexts hostStringTextsKo;
extern const HostStringTexts hostStringTextsNl;
extern const HostStringTexts hostStringTextsPt;
extern const HostStringTexts hostStringTextsSv;
extern const HostStringTexts hostStringTextsZh;

struct HostStringKey
{
    const char *key;
    L10nText HostStringTexts::*member;
};

// Every member of HostStringTexts under its dotted key, in declaration order.
std::span<const HostStringKey> hostStringKeys();

// The text of key in language; English when the language is not built in; the
// key itself when no language knows it, so a typo shows up on screen.
QString hostString(QStringView language, QStringView key);
