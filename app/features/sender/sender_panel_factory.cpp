/*
 * Builds the Sender panel from the shell's shared panel context, handing it the client, port
 * notices, windows, virtual source, log, file dialogs and preferences.
 */
#include "features/sender/sender_panel.h"
#include "features/shell/panel_context.h"
#include "features/shell/panel_factories.h"

QWidget *createSenderPanel(const PanelContext &context, QWidget *parent)
{
    return new SenderPanel(SenderPanel::Services{context.client, context.portChanges, context.windows,
                                                 context.virtualSource, context.log, context.fileDialogs,
                                                 &context.preferences},
                           parent);
}
