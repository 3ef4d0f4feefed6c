#pragma once
// Saves a window's frame under a name whenever it moves, resizes or closes,
// and restores it at the next start (QSettings of the organisation "Tonoscope").
#include <QObject>
#include <QString>
#include <QTimer>

class QWidget;

class FrameAutosave : public QObject
{
    Q_OBJECT
public:
    FrameAutosave(QWidget &window, QString name);
    // Whether a frame was saved under the name before.
    static bool hasSavedFrame(const QString &name);
    // Applies the saved frame; false when there is none.
    bool restore();
    void save();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &_window;
    QString _name;
    QTimer _debounce;
};
