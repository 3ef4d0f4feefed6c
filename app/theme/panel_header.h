#pragma once
// The title bar at the top of each panel: title, an optional one-line summary,
// extra views and the panel's actions. Narrow headers drop the summary first
// and then turn every action into an icon button.
#include <QList>
#include <QWidget>

class HeaderAction;
class QHBoxLayout;
class ThemedLabel;

class PanelHeader : public QWidget {
    Q_OBJECT
public:
    // Below this width (logical pixels) the summary is hidden.
    static constexpr double summaryMinWidth = 420;

    explicit PanelHeader(const QString &title, const QString &subtitle = QString(), QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    // Takes ownership; replaces an earlier summary.
    void setSummary(QWidget *summary);
    // A summary that is one line of secondary text.
    void setSummaryText(const QString &text);
    void addExtra(QWidget *extra);
    void addAction(HeaderAction *action);
    // The header is compact while it is narrower than this (logical pixels).
    void setCompactWidth(double logicalWidth);

    QString title() const;
    // The title's tooltip.
    QString subtitle() const;
    bool isCompact() const { return _compact; }
    bool isSummaryShown() const;
    QWidget *summary() const { return _summary; }
    const QList<HeaderAction *> &actions() const { return _actions; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void restyle();
    void applyWidth();

    ThemedLabel *_title;
    QWidget *_summarySlot;
    QWidget *_summary = nullptr;
    QHBoxLayout *_layout;
    QList<QWidget *> _extras;
    QList<HeaderAction *> _actions;
    double _compactWidth = 0;
    bool _compact = false;
};
