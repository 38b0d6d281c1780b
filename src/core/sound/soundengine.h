#pragma once

#include "core/sound/soundbank.h"
#include "core/sound/soundslots.h"

#include <memory>

class ControllerList;
class ControllerPump;
class ControllerSource;

// The program's sound for the whole run: the output device with its slots
// and the bank of sound types, and the game controllers with the pump that
// feeds their input to the list. The application owns it; the sound
// configuration window shows and edits it, and the strip monitor, the stream
// decoder and the repeater windows play through its bank.
class SoundEngine final
{
public:
    // The device must be given. Without a controller source the engine has
    // no controller list.
    SoundEngine(std::unique_ptr<SoundDevice> device, std::unique_ptr<ControllerSource> controllers);
    ~SoundEngine();
    SoundEngine(const SoundEngine &) = delete;
    SoundEngine &operator=(const SoundEngine &) = delete;

    SoundBank &bank() { return m_bank; }
    const SoundBank &bank() const { return m_bank; }
    // Null without a controller source. The list opens nothing until it is
    // given the window that receives the controllers' events.
    ControllerList *controllerList() const { return m_controllerList.get(); }
    ControllerPump *controllerPump() const { return m_controllerPump.get(); }

private:
    std::unique_ptr<SoundDevice> m_device;
    SoundSlots m_slots;
    SoundBank m_bank;
    // Declared in this order so the pump and the list go before the source.
    std::unique_ptr<ControllerSource> m_controllerSource;
    std::unique_ptr<ControllerList> m_controllerList;
    std::unique_ptr<ControllerPump> m_controllerPump;
};
