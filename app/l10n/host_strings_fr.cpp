#include "l10n/host_strings.h"

// French; \u00A0 is the non-breaking space French puts before ":".
const HostStringTexts hostStringTextsFr = {
    .menuSettings = "Paramètres…",
    .menuFile = "Fichier",
    .menuFileOpen = "Ouvrir un journal…",
    .menuFileSave = "Enregistrer le journal…",
    .menuFileCsv = "Exporter en CSV…",
    .menuFileClear = "Effacer le moniteur",
    .menuFileQuit = "Quitter",
    .menuHelp = "Aide",
    .menuHelpWebsite = "Site web de Tonoscope",
    .menuHelpPrivacy = "Politique de confidentialité",
    .menuHelpChordnestAppStore = "Chordnest sur l’App Store",
    .menuHelpChordnestWebsite = "Site web de Chordnest",
    .titlebarKeyboard = "Ouvrir la fenêtre du clavier",
    .titlebarKeyboardTooltip = "Afficher ou masquer la fenêtre du clavier",
    .titlebarSettings = "Ouvrir les paramètres",
    .titlebarSettingsTooltip = "Paramètres",
    .titlebarOntop = "Toujours au premier plan",
    .titlebarOntopTooltip = "Garder cette fenêtre au-dessus des autres fenêtres",
    .titlebarOntopOn = "Toujours au premier plan\u00A0: activé",
    .titlebarOntopOff = "Toujours au premier plan\u00A0: désactivé",
    .windowKeyboardTitle = "Clavier",
};
