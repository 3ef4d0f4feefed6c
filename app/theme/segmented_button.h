#pragma once
// A row of mutually exclusive choices drawn as one outlined control; the
// selected segment is tinted. The segments are real push buttons, so keys and
// accessibility work, and each can carry an element key.
#include <QList>
#include <QWidget>

class QButtonGroup;
class QPushButton;

class SegmentedButton : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedButton(QWidget *parent = nullptr);

    // Appends a segment; `key` becomes its objectName.
    QPushButton *addSegment(const QString &label, const QString &key = QString());
    QPushButton *segment(int index) const { return _segments.value(index); }
    int count() const { return static_cast<int>(_segments.size()); }

    int currentIndex() const;
    // Selects without emitting currentIndexChanged.
    void setCurrentIndex(int index);

signals:
    // Only for the user's choices.
    void currentIndexChanged(int index);

private:
    void updatePositions();

    QButtonGroup *_group;
    QList<QPushButton *> _segments;
};
