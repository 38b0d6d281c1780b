#pragma once

#include "core/sound/mixer.h"

#include <QList>

#include <map>
#include <utility>

// A mixer whose devices and controls a test sets up. It records what the code
// under test asked for and wrote, in order.
class FakeMixer final : public Mixer
{
    Q_DISABLE_COPY_MOVE(FakeMixer)

public:
    using Lookup = std::pair<MixerLine, MixerControlKind>;
    struct Write
    {
        int id;
        int value;
        friend bool operator==(const Write &, const Write &) = default;
    };

    FakeMixer() = default;

    // Settings
    int devices = 1;
    bool openFails = false;
    bool writeFails = false;

    // What happened
    QList<int> openedDevices;
    QList<Lookup> lookups;
    QList<Write> writes;

    // Gives the line a control with the range; returns the control the mixer will hand out.
    MixerControl addControl(MixerLine line, MixerControlKind kind, int minimum, int maximum)
    {
        const MixerControl control{m_nextId++, minimum, maximum};
        m_controls[{line, kind}] = control;
        return control;
    }
    void removeControl(MixerLine line, MixerControlKind kind) { m_controls.erase({line, kind}); }

    int deviceCount() const override { return devices; }

    bool open(int device) override
    {
        openedDevices.append(device);
        m_open = !openFails;
        return m_open;
    }

    std::optional<MixerControl> findControl(MixerLine line, MixerControlKind kind) override
    {
        lookups.append({line, kind});
        const auto it = m_controls.find({line, kind});
        if (!m_open || it == m_controls.end())
            return std::nullopt;
        return it->second;
    }

    bool writeValue(const MixerControl &control, int value) override
    {
        writes.append({control.id, value});
        return !writeFails;
    }

private:
    std::map<Lookup, MixerControl> m_controls;
    int m_nextId = 1;
    bool m_open = false;
};
