#pragma once

#include "core/strips/repeaterstate.h"
#include "core/strips/streamtarget.h"

#include <array>
#include <memory>

// Slot tables, grid cells and repeaters of its own, for driving the stream
// decoder without a monitor and its sockets. A slot has a repeater once
// addRepeater() gave it one.
class PlainStreamTarget final : public StreamTarget
{
public:
    StripTables &tables() override { return m_tables; }
    const StripCellView &cell(int slot) const override { return m_cells.at(std::size_t(slot)); }
    void setCellView(int slot, const StripCellView &view) override
    {
        m_cells.at(std::size_t(slot)) = view;
        ++m_cellChanges;
    }
    RepeaterState *repeater(int slot) const override { return m_repeaters.at(std::size_t(slot)).get(); }

    RepeaterState &addRepeater(int slot)
    {
        std::unique_ptr<RepeaterState> &repeater = m_repeaters.at(std::size_t(slot));
        repeater = std::make_unique<RepeaterState>();
        return *repeater;
    }
    int cellChanges() const { return m_cellChanges; }

private:
    StripTables m_tables;
    std::array<StripCellView, kStripTableSize> m_cells{};
    std::array<std::unique_ptr<RepeaterState>, kStripTableSize> m_repeaters;
    int m_cellChanges = 0;
};
