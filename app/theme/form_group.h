#pragma once
// A titled box of form rows: an optional heading with a count badge, then the
// rows on one surface, separated by thin dividers.
#include <QList>
#include <QWidget>

class CountBadge;
class QVBoxLayout;
class ThemedLabel;

class FormGroup : public QWidget {
    Q_OBJECT
public:
    explicit FormGroup(const QString &title = QString(), CountBadge *badge = nullptr, QWidget *parent = nullptr);

    // Appends a child under the previous one, with a divider between them.
    void addRow(QWidget *row);

    bool hasHeading() const;
    ThemedLabel *titleLabel() const { return _title; }
    CountBadge *badge() const { return _badge; }
    QWidget *box() const { return _box; }
    const QList<QWidget *> &rows() const { return _rows; }

private:
    void restyle();

    ThemedLabel *_title = nullptr;
    CountBadge *_badge;
    QWidget *_heading = nullptr;
    QWidget *_box;
    QVBoxLayout *_boxLayout;
    QList<QWidget *> _rows;
    QList<QWidget *> _dividers;
};
