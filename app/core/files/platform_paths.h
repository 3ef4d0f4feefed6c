#pragma once
// core/files — files on disk: atomic writes, the program's folders, save names, JSON text.
//
// Where Tonoscope keeps its files. Linux follows the XDG base directories; a
// macOS build keeps the places the Mac program has always used.
#include <QString>

// Directory of app.log: $XDG_STATE_HOME/Tonoscope, else $HOME/.local/state/Tonoscope,
// else the temporary directory (macOS: $HOME/Library/Logs/Tonoscope).
QString platformLogDirectory();

// prefs.json: $XDG_CONFIG_HOME/Tonoscope/prefs.json, else $HOME/.config/Tonoscope/prefs.json,
// else ./Tonoscope/prefs.json (macOS: $HOME/Library/Application Support/Tonoscope/prefs.json).
QString platformPrefsPath();
