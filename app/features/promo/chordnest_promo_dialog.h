#pragma once
// The small modal dialog that shows the Chordnest promotion card, opened from
// the panel rail. Nothing is stored about it having been shown.
#include <QDialog>

class UrlLauncher;

class ChordnestPromoDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr double maxWidth = 440;

    ChordnestPromoDialog(UrlLauncher &launcher, QWidget *parent);

private:
    void _restyle();
};

// Opens the dialog over `context`'s window, modal to it, and returns at once;
// the dialog takes its texts from `context`'s language and deletes itself when closed.
ChordnestPromoDialog *showChordnestPromoDialog(QWidget *context, UrlLauncher &launcher);
