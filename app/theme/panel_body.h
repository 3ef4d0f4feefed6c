#pragma once
// The scrolling body of a panel: a top-left aligned column of the panel's
// groups, stretched to the available width but never wider than its maximum,
// so forms stay readable in a wide window.
#include <QScrollArea>

class QVBoxLayout;

class PanelBody : public QScrollArea {
    Q_OBJECT
public:
    static constexpr double defaultMaxContentWidth = 760;
    static constexpr double defaultPadding = 16;

    explicit PanelBody(QWidget *parent = nullptr, double maxContentWidth = defaultMaxContentWidth);

    // Appends a child to the column; the column takes ownership.
    void addWidget(QWidget *child);
    // The column that holds the children.
    QWidget *column() const { return _column; }
    double maxContentWidth() const { return _maxContentWidth; }

private:
    void restyle();

    double _maxContentWidth;
    QWidget *_content;
    QWidget *_column;
    QVBoxLayout *_columnLayout;
};
