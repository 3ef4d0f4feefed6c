/*
 * Creates the Monitor panel widget, owned by `parent`, from the shell's panel context.
 */
#include "features/monitor/monitor_panel.h"
#include "features/shell/panel_context.h"
#include "features/shell/panel_factories.h"

QWidget *createMonitorPanel(const PanelContext &context, QWidget *parent)
{
    return new MonitorPanel(context, parent);
}
