#pragma once
// Qt's own texts (standard dialog buttons, file dialogs, text-field menus) in
// the app's language, from the qt_*.qm catalogues that Debian's
// qt6-translations-l10n installs. Runs on the thread of the QCoreApplication.
#include <QString>
#include <QStringView>

#include <memory>

class QTranslator;

class QtTranslations
{
public:
    QtTranslations();
    ~QtTranslations();
    QtTranslations(const QtTranslations &) = delete;
    QtTranslations &operator=(const QtTranslations &) = delete;

    // Replaces the previously applied language. English needs no file. Returns
    // false, leaving Qt in English, when no translation file is found for
    // language or there is no application object.
    bool apply(QStringView language);

    // Where the files are looked for: Qt's translations directory.
    static QString directory();

private:
    std::unique_ptr<QTranslator> _translator;
};
