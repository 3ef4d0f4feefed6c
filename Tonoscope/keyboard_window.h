#pragma once
// The keyboard window: its own UI engine's screen, a strip with the pin, its
// frame remembered under "TonoscopeKeyboardWindow".
#include <QMainWindow>

class KeyboardWindow : public QMainWindow
{
    Q_OBJECT
public:
    using QMainWindow::QMainWindow;

signals:
    void closedByUser();

protected:
    void closeEvent(QCloseEvent *event) override;
};
