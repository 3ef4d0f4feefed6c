#pragma once
// How many messages of each kind the engine has counted: one entry per kind,
// the most frequent first, each with its event dot, its name, a bar relative
// to the largest count and the count. Entries flow left to right and wrap.
// Painted in one pass; the layout is worked out again only when the counts
// or the width change.
#include "core/midi/midi_records.h"

#include <QList>
#include <QRectF>
#include <QWidget>

class KindHistogram : public QWidget
{
    Q_OBJECT
public:
    static constexpr double entryGap = 14;
    static constexpr double lineGap = 2;
    static constexpr double lineHeight = 16;
    static constexpr double dotBox = 8;
    static constexpr double dotDiameter = 7;
    static constexpr double dotGap = 5;
    // The least room a name may take before it is cut; known names get as
    // much as the widest of them needs in the label font.
    static constexpr double labelMaxWidth = 92;
    static constexpr double labelGap = 6;
    static constexpr double barWidth = 48;
    static constexpr double barHeight = 6;
    static constexpr double barGap = 5;
    static constexpr double countWidth = 26;
    static constexpr double minFill = 0.02;

    explicit KindHistogram(QWidget *parent = nullptr);

    void setCounts(const QList<KindCount> &counts);
    void retranslate();

    // By count, largest first; equal counts keep the engine's order.
    static QList<KindCount> sorted(QList<KindCount> counts);
    // count / max, within 0.02..1 so a rare kind keeps a visible sliver.
    static double barFraction(std::int64_t count, std::int64_t max);

    struct Entry {
        KindCount count;
        QString label;   // the kind's name as shown, cut with "…" when too long
        QString tooltip; // the whole name and the count
        QRectF box, dot, text, track, fill, number;
    };
    // The entries in the order shown, laid out for the current width.
    const QList<Entry> &entries() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The entries now need more or fewer lines at the current width.
    void heightChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Lays the entries out for `width`; returns the height they take.
    int _layout(int width, QList<Entry> *entries) const;
    void _relayout();

    QList<KindCount> _counts; // sorted
    QString _emptyText;
    mutable QList<Entry> _entries;
    mutable int _entriesWidth = -1;
    int _height = 0;
};
