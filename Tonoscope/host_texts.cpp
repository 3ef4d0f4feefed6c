/*
 * Stores a text key as a dynamic property on each action, menu or widget, and sets the text from
 * the engine at once. Retranslating walks a window and all its descendants and sets each stored
 * key again from the engine. A widget can hold a name key, a tooltip key and a title key together;
 * actions and menus hold only the text key.
 */
#include "host_texts.h"

#include "main.h"
#include "titlebar_controls.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {
constexpr const char *textKey = "hostTextKey";
constexpr const char *nameKey = "hostNameKey";
constexpr const char *toolTipKey = "hostToolTipKey";
constexpr const char *titleKey = "hostTitleKey";

QString text(const UiEngine &engine, const QVariant &key)
{
    return tonoscopeHostText(engine, key.toString());
}

// Actions and menus are checked first and return early, because they hold only the text key.
// QObjects that are not widgets are skipped. A PinButton also refreshes its description, whose key
// depends on its on/off state.
void apply(QObject *object, const UiEngine &engine)
{
    if (auto *action = qobject_cast<QAction *>(object)) {
        if (const QVariant key = action->property(textKey); key.isValid())
            action->setText(text(engine, key));
        return;
    }
    if (auto *menu = qobject_cast<QMenu *>(object)) {
        if (const QVariant key = menu->property(textKey); key.isValid())
            menu->setTitle(text(engine, key));
        return;
    }
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget == nullptr)
        return;
    if (const QVariant key = widget->property(nameKey); key.isValid())
        widget->setAccessibleName(text(engine, key));
    if (const QVariant key = widget->property(toolTipKey); key.isValid())
        widget->setToolTip(text(engine, key));
    if (const QVariant key = widget->property(titleKey); key.isValid())
        widget->setWindowTitle(text(engine, key));
    if (auto *pin = qobject_cast<PinButton *>(widget))
        pin->retranslate();
}
} // namespace

void setHostText(QAction *action, const UiEngine &engine, const char *key)
{
    action->setProperty(textKey, QString::fromLatin1(key));
    apply(action, engine);
}

void setHostTitle(QMenu *menu, const UiEngine &engine, const char *key)
{
    menu->setProperty(textKey, QString::fromLatin1(key));
    apply(menu, engine);
}

void setHostLabels(QWidget *button, const UiEngine &engine, const char *name, const char *toolTip)
{
    button->setProperty(nameKey, QString::fromLatin1(name));
    button->setProperty(toolTipKey, QString::fromLatin1(toolTip));
    apply(button, engine);
}

void setHostWindowTitle(QWidget *window, const UiEngine &engine, const char *key)
{
    window->setProperty(titleKey, QString::fromLatin1(key));
    apply(window, engine);
}

void retranslateHostTexts(QWidget *window, const UiEngine &engine)
{
    apply(window, engine);
    // findChildren searches recursively, so every descendant is reached, including actions whose
    // parent is a menu inside the window.
    for (QObject *object : window->findChildren<QObject *>())
        apply(object, engine);
}
