#pragma once
// Layout checks for panel tests: every visible element inside the panel's
// width, and no one-line text cut off without an ellipsis. Also saves the
// rendered panel next to the test runner for a look by eye.
#include "theme/themed_label.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QStringList>
#include <QWidget>

inline QStringList layoutProblems(QWidget *panel)
{
    QStringList problems;
    const QRect bounds = panel->rect();
    for (QWidget *child : panel->findChildren<QWidget *>()) {
        if (!child->isVisibleTo(panel) || child->size().isEmpty())
            continue;
        // Scroll contents may be taller than the panel; only the width counts.
        const QRect placed(child->mapTo(panel, QPoint(0, 0)), child->size());
        const QString name = QString::fromLatin1(child->metaObject()->className()) + QLatin1Char(' ') +
                             child->objectName();
        if (placed.left() < bounds.left() || placed.right() > bounds.right())
            problems << name + QStringLiteral(" sticks out sideways");
        if (auto *label = qobject_cast<ThemedLabel *>(child)) {
            if (label->wordWrap() || label->isElided() || label->text().isEmpty())
                continue;
            const int needed = label->fontMetrics().horizontalAdvance(label->text());
            if (needed > label->contentsRect().width())
                problems << name + QStringLiteral(" cuts \"") + label->text() + QLatin1Char('"');
        }
    }
    return problems;
}

inline void savePanelPicture(QWidget *panel, const QString &name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/panel-pictures");
    QDir().mkpath(dir);
    panel->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
