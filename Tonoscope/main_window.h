#pragma once
// The main window: runs the main UI engine with the forwarded launch
// arguments, sizes itself by "--window-size=" or restores its saved frame, and
// hands itself to the window bridge.
#include <QMainWindow>
#include <QSize>

#include <memory>

class UiEngine;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The content's minimum, below the menu bar.
    static constexpr int minimumWidth = 600;
    static constexpr int minimumHeight = 440;

    explicit MainWindow(const QStringList &commandLine);
    ~MainWindow() override;

    UiEngine &engine() { return *_engine; }
    // The area below the menu bar that holds the UI.
    QWidget *content() const;

private:
    void _fitContentToRequestedSize();

    std::unique_ptr<UiEngine> _engine;
    QSize _requestedContent;
};
