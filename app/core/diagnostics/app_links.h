#pragma once
// The addresses the app opens: the maker's website and privacy policy, the
// companion app Chordnest's store page and website (with their tracking
// parameters), shared by the About tab, the promotion card and the Help menu,
// and the support mailbox that help requests and support reports go to.
#include <QString>

namespace appLinks {
inline const QString makerDomain = QStringLiteral("tonoscope.app");
inline const QString website = QStringLiteral("https://tonoscope.app/");
inline const QString privacy = QStringLiteral("https://tonoscope.app/privacy");
inline const QString chordnestDomain = QStringLiteral("chordnest.app");
inline const QString chordnestAppStore = QStringLiteral("https://apps.apple.com/app/chordnest?ct=tonoscope");
inline const QString chordnestWebsite =
    QStringLiteral("https://chordnest.app/?utm_source=tonoscope&utm_medium=app&utm_campaign=crosspromo");
inline const QString supportEmail = QStringLiteral("support@tonoscope.app");
} // namespace appLinks
