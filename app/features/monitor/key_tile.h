#pragma once
// _KeyTile: one sounding note of the live keys: a small rounded tile with the note's
// name, bordered and softly lit in its channel's colour. Black keys sit on a
// slightly different surface in the dark theme. A new tile fades in and a
// change of its look (theme, channel, name) blends over.
#include "core/midi/midi_records.h"

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

class KeyTile : public QWidget
{
    Q_OBJECT
public:
    // Room for "G#-2" in the semibold label with a gap to the 1.5-pixel border.
    static constexpr double tileWidth = 36;
    static constexpr double tileHeight = 24;
    static constexpr double sideSpace = 2;
    static constexpr double radius = 6;
    static constexpr double borderWidth = 1.5;
    static constexpr double glowOpacity = 0.45;
    static constexpr int animationMs = 140;

    KeyTile(ActiveNote note, bool middleC3, QWidget *parent = nullptr);

    ActiveNote note() const { return _note; }
    QString label() const { return _label; }
    void setMiddleC3(bool middleC3);

    // The colours of the tile once any animation has finished.
    QColor borderColor() const;
    QColor surfaceColor() const;
    static bool isBlackKey(int note);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _restyle();
    // Blends from the look painted now to the current target.
    void _animate();

    ActiveNote _note;
    bool _middleC3;
    QString _label;
    QVariantAnimation _blend;
    QColor _fromSurface, _fromBorder;
    double _fromOpacity = 0;
};
