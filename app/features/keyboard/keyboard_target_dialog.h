#pragma once
// The compact keyboard's target choice: a modal card over the panel, titled
// "MIDI target", listing the outputs with a check mark at the target. Choosing
// a row, Close, Escape or a click outside the card closes it.
#include "core/midi/midi_records.h"

#include <QList>
#include <QWidget>

#include <optional>

class QFrame;
class QPushButton;

class KeyboardTargetDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr double maxCardWidth = 280;
    static constexpr double maxCardHeight = 150;

    // Covers `over` until it closes, then deletes itself.
    KeyboardTargetDialog(const QList<PortInfo> &outputs, const std::optional<PortInfo> &target, QWidget *over);

    QFrame *card() const { return _card; }
    // One button per output, in list order.
    const QList<QPushButton *> &rows() const { return _rows; }
    QPushButton *closeButton() const { return _close; }

signals:
    void chosen(const PortInfo &port);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void _place();

    QFrame *_card;
    QList<QPushButton *> _rows;
    QPushButton *_close;
};
