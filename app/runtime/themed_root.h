#pragma once
// The root of a window's UI: applies the theme, the UI scale and the language
// of the preferences, and again on every change, then holds the window's
// screen. Both windows use it.
#include <QPointer>
#include <QWidget>

#include "core/preference_enums.h"

#include <memory>
#include <optional>
#include <utility>

class PreferencesController;
class QtTranslations;
class QVBoxLayout;
struct AppPreferences;

class ThemedRoot : public QWidget
{
    Q_OBJECT
public:
    ThemedRoot(PreferencesController &preferences, QWidget *parent = nullptr);
    ~ThemedRoot() override;

    // Takes the screen; it is built with this root as parent so that it finds
    // the window's language.
    void setChild(QWidget *child);
    QWidget *child() const { return _child; }
    QString language() const { return _language; }

signals:
    // After the theme and language of a new record were applied.
    void restyled();
    // The window's language changed (not sent for the first one, set while constructing).
    void languageChanged(const QString &language);

private:
    void _apply(const AppPreferences &prefs);

    QVBoxLayout *_layout;
    QPointer<QWidget> _child;
    QString _language;
    std::optional<std::pair<ThemeModePref, double>> _appliedTheme;
    std::unique_ptr<QtTranslations> _qtTranslations;
};
