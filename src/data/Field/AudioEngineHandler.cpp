#include "src/data/Field/AudioEngineHandler.h"

#include "acoustics/engine/IOrvaleAcoustics.h"
#include "src/data/App/OrvaleApp.h"

namespace orvale::field {

AudioEngineHandler::AudioEngineHandler(std::shared_ptr<acoustics::IOrvaleAcoustics> engine)
{
    if (engine)
        engine->AddListener(this);
}

AudioEngineHandler::~AudioEngineHandler()
{
    if (const auto engine = OrvaleApp::CurrentEngine())
        engine->RemoveListener(this);
    Stop();
    if (m_messageThread.joinable())
        m_messageThread.join();
}

void AudioEngineHandler::Stop()
{
    m_stop = true;
    if (const auto engine = OrvaleApp::CurrentEngine())
        engine->StopEngine();
}

void AudioEngineHandler::ReconnectListener()
{
    if (const auto engine = OrvaleApp::CurrentEngine())
        engine->AddListener(this);
}

void AudioEngineHandler::OnCalcStart()
{
}

void AudioEngineHandler::OnCalcEnd(bool)
{
    // The end of a calculation is posted to the field messenger, which the SPL map
    // pipeline attaches; without one there is no one to tell.
}

void AudioEngineHandler::OnData(unsigned long long)
{
    // Results are kept in the field chunk of the point set; until the SPL map
    // pipeline hands over chunks, every id is unknown and nothing changes.
}

} // namespace orvale::field
