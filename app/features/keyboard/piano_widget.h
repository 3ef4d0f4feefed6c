#pragma once
// The piano: draws the keys of piano_layout, lights the notes it is told are
// active and turns mouse presses into note on/off reports. One pointer glides
// across the keys (the previous key's Note Off is reported before the next
// key's Note On); a right click asks for every note to be released. It knows
// nothing of ports or channels.
#include <QFont>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QWidget>

#include <optional>

class PianoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PianoWidget(QWidget *parent = nullptr);

    int octaveShift() const { return _octaveShift; }
    void setOctaveShift(int shift);
    const QSet<int> &activeNotes() const { return _active; }
    void setActiveNotes(const QSet<int> &notes);

    std::optional<int> glideNote() const { return _glideNote; }
    bool isGliding() const { return _gliding; }
    // The widget's size in logical pixels: the box the keys are laid out in.
    QSizeF logicalSize() const;
    // The key under a point given in this widget's pixels.
    std::optional<int> keyAt(QPointF position) const;
    // Colours the keys are painted with, for a note in its current state.
    QColor keyFill(int note) const;

    // A note name as drawn at the foot of its key, in logical pixels. A name
    // that does not fit its key whole is left out; the C keys keep theirs,
    // in smaller print where they must.
    struct KeyLabel {
        int note;
        QString text;
        QRectF rect;
        QFont font; // sized for a painter scaled to logical pixels
    };
    QList<KeyLabel> labels() const;

signals:
    void noteOn(int note);
    void noteOff(int note);
    void releaseAllRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void _onGlideDown(QPointF position);
    void _onGlideMove(QPointF position);
    void _endGlide();

    int _octaveShift = 0;
    QSet<int> _active;
    bool _gliding = false;
    Qt::MouseButton _glideButton = Qt::NoButton;
    bool _secondaryOnKey = false;
    std::optional<int> _glideNote;
};
