/*
 * Builds the sound device, slots, bank and optional controllers together and takes them down in a
 * fixed order.
 */
#include "core/sound/soundengine.h"

#include "core/sound/controllerlist.h"
#include "core/sound/controllerpump.h"
#include "core/sound/controllersource.h"

// Members start in declaration order, so the device exists before the slots refer to it, and the
// slots before the bank.
SoundEngine::SoundEngine(std::unique_ptr<SoundDevice> device, std::unique_ptr<ControllerSource> controllers)
    : m_device(std::move(device)), m_slots(*m_device), m_bank(m_slots),
      m_controllerSource(std::move(controllers))
{
    if (m_controllerSource) {
        m_controllerList = std::make_unique<ControllerList>(*m_controllerSource);
        m_controllerPump = std::make_unique<ControllerPump>(*m_controllerSource, *m_controllerList);
    }
}

SoundEngine::~SoundEngine()
{
    // The pump is stopped before it and the list are destroyed.
    if (m_controllerPump)
        m_controllerPump->stop();
    m_controllerPump.reset();
    m_controllerList.reset(); // closes the controllers
}
