#pragma once
// A card that presents the maker's companion app Chordnest with links to its
// App Store page and website. A link that cannot be opened leaves its error
// under the buttons until a later link opens.
//
// Threading: UI thread.
#include "core/diagnostics/detached_task.h"

#include <QCoro/QCoroTask>
#include <QFrame>

class QSpacerItem;
class ThemedLabel;
class UrlLauncher;

class ChordnestPromoCard : public QFrame
{
    Q_OBJECT
public:
    explicit ChordnestPromoCard(UrlLauncher &launcher, QWidget *parent = nullptr);

    // Empty while no error is shown.
    QString errorText() const;

private:
    QCoro::Task<> _open(QString address);
    void _restyle();

    UrlLauncher &_launcher;
    ThemedLabel *_error;
    QSpacerItem *_headlineGap = nullptr;
};
