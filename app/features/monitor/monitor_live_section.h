#pragma once
// The live section above the Monitor's column header: the sounding notes and
// the controller meters side by side (5 : 6) when there is room for both, one
// above the other when narrower, and below them the message counts by kind
// once the engine has counted any. It reads what the polling cycle keeps in
// the panel's state, so it keeps moving while the table is frozen or shows a
// file; each view repaints only what changed.
#include "features/monitor/monitor_panel_state.h"

#include <QWidget>

class CcMeters;
class KindHistogram;
class LiveKeys;

class MonitorLiveSection : public QWidget
{
    Q_OBJECT
public:
    static constexpr double wideFrom = 640;
    static constexpr double marginH = 12;
    static constexpr double marginV = 6;
    static constexpr double columnGap = 12;
    static constexpr double stackGap = 4;
    static constexpr double histogramGap = 4;

    explicit MonitorLiveSection(MonitorPanelState &state, QWidget *parent = nullptr);

    LiveKeys &keys() const { return *_keys; }
    CcMeters &meters() const { return *_meters; }
    KindHistogram &histogram() const { return *_histogram; }
    bool isWide() const { return _wide; }

    void refresh();
    void retranslate();

    // A panel too short for the views and a useful table collapses them; they
    // come back as soon as there is room again. The user's choice is untouched.
    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return _collapsed; }
    // Whether the user asked for the live views (collapsed or not).
    bool wanted() const;

    // Whether keys and meters stack follows the width, so the height does too.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Places the views for the current width; a layout of their own would
    // not let the height follow the width before the views are rearranged.
    void _place();

    MonitorPanelState &_state;
    LiveKeys *_keys;
    CcMeters *_meters;
    KindHistogram *_histogram;
    bool _wide = true;
    bool _collapsed = false;
};
