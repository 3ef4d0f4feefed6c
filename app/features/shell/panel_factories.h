#pragma once
// One factory per panel of the rail, each defined in its feature's folder, so
// the shell knows the panels only by these four functions.
class QWidget;
struct PanelContext;

QWidget *createDevicesPanel(const PanelContext &context, QWidget *parent);
QWidget *createMonitorPanel(const PanelContext &context, QWidget *parent);
QWidget *createSenderPanel(const PanelContext &context, QWidget *parent);
QWidget *createRoutingPanel(const PanelContext &context, QWidget *parent);
