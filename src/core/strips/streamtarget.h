#pragma once

#include "striptables.h"

class RepeaterState;
class StripMonitor;

// Where the stream decoder writes what a strip sends: the slot tables, the
// slot's cell in the grid and the slot's repeater. The monitor is the real
// one; tests and benchmarks bring a plain one.
class StreamTarget
{
public:
    virtual ~StreamTarget() = default;

    virtual StripTables &tables() = 0;
    virtual const StripCellView &cell(int slot) const = 0;
    virtual void setCellView(int slot, const StripCellView &view) = 0;
    // None until the slot's first status datagram.
    virtual RepeaterState *repeater(int slot) const = 0;
};

// The strip monitor's tables, grid cells and repeaters.
class MonitorStreamTarget final : public StreamTarget
{
public:
    explicit MonitorStreamTarget(StripMonitor &monitor) : m_monitor(monitor) {}

    StripTables &tables() override;
    const StripCellView &cell(int slot) const override;
    void setCellView(int slot, const StripCellView &view) override;
    RepeaterState *repeater(int slot) const override;

private:
    StripMonitor &m_monitor;
};
