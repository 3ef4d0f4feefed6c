#pragma once
// The preferences dialog's About tab: name, version and tagline, links to the
// maker's website and privacy policy, the Chordnest card and the open-source
// components with their licences.
//
// Threading: UI thread.
#include "theme/panel_body.h"

#include <QCoro/QCoroTask>

class UrlLauncher;

class AboutTab : public PanelBody
{
    Q_OBJECT
public:
    explicit AboutTab(UrlLauncher &launcher, QWidget *parent = nullptr);

private:
    // Opens a link; a failure shows a snack bar over the window.
    QCoro::Task<> _open(QWidget *context, QString address);
    void _openDetached(QWidget *context, const QString &address);

    UrlLauncher &_launcher;
};
