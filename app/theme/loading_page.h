#pragma once
// The page a panel shows until its first load has answered: an indeterminate
// progress bar in the middle, 160 × 4 logical pixels, restyled with the theme.
#include <QWidget>

class QProgressBar;

class LoadingPage : public QWidget
{
    Q_OBJECT
public:
    explicit LoadingPage(QWidget *parent = nullptr);
    QProgressBar *progressBar() const { return _progress; }

private:
    void _restyle();

    QProgressBar *_progress;
};
