/*
 * Forwards each target call to the strip monitor, so the stream decoder writes straight into the
 * monitor's tables, grid cells and repeaters.
 */
#include "streamtarget.h"

#include "stripmonitor.h"

StripTables &MonitorStreamTarget::tables()
{
    return m_monitor.tables();
}

const StripCellView &MonitorStreamTarget::cell(int slot) const
{
    return m_monitor.cell(slot);
}

void MonitorStreamTarget::setCellView(int slot, const StripCellView &view)
{
    m_monitor.setCellView(slot, view);
}

RepeaterState *MonitorStreamTarget::repeater(int slot) const
{
    return m_monitor.repeater(slot);
}
