#pragma once
// The face that writes a language's own script, for the languages whose texts
// mix it with Latin letters and digits. With the desktop's default (Latin)
// face first, a Japanese "14件のイベント" takes its digits from that face and
// the rest from a fallback font, at another height and weight; with the
// language's own face first the whole text comes from one font.
//
// The face is the one the desktop's font configuration picks for sans-serif
// text in that language (fontconfig on Linux, so a user's own choice of CJK
// font holds), or the system's own CJK face on macOS.
#include <QString>
#include <QStringView>

// Empty for languages written in Latin script, and when no installed font
// writes the language (the desktop's fallback then does what it can). Asks the
// font configuration each time: the theme keeps the answer for its language.
QString scriptFontFamily(QStringView language);
