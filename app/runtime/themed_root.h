#pragma once
// The root of a window's UI: applies the theme, the UI scale and the language
// of the preferences, and again on every change, then holds the window's
// screen. Both windows use it.
//
// A theme or scale change restyles the whole application, which takes a good
// part of a frame. It is applied once the events at hand are handled, and only
// the newest: dragging the UI-scale slider over several steps stores every
// step but restyles once for the lot, so the drag never falls behind. The
// language is applied at once, before the screens rebuild their texts.
#include <QPointer>
#include <QWidget>

#include "core/prefs/preference_enums.h"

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

    // Whether a theme, scale or font change waits to be applied.
    bool hasPendingTheme() const { return _pendingTheme.has_value(); }

signals:
    // After the theme and language of a new record were applied.
    void restyled();
    // The window's language changed (not sent for the first one, set while constructing).
    void languageChanged(const QString &language);

private:
    using ThemeChoice = std::pair<ThemeModePref, double>;

    void _apply(const AppPreferences &prefs);
    void _applyPendingTheme();

    QVBoxLayout *_layout;
    QPointer<QWidget> _child;
    QString _language;
    std::optional<ThemeChoice> _appliedTheme;
    std::optional<ThemeChoice> _pendingTheme;
    bool _fontsPending = false; // the pending application also brings the language's fonts
    std::unique_ptr<QtTranslations> _qtTranslations;
};
