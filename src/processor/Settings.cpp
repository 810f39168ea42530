#include "Settings.h"

#include "../core/timecode/StartTime.h"
#include "../core/timecode/UserBits.h"
#include "PersistedState.h"
#include "SettingRules.h"

namespace
{
using PersistedState::readBoolean;
using PersistedState::readInteger;
using namespace SettingRules;

/** Read at 30 fps, whose frames run highest and whose numbering skips none, so that a start
    time typed at any rate loads; the rate in use decides where a run starts. One that is no
    time reads as 00:00:00:00.
*/
mirelka::Timecode readStartTime (const juce::String& text)
{
    constexpr auto anyRate = 3;
    return mirelka::readStartTime (text.toStdString(), anyRate).time.value_or (mirelka::Timecode {});
}

juce::String startTimeText (const mirelka::Timecode& time) { return mirelka::startTimeText (time); }

/** As the window shows them; text that is no setting reads as none. */
juce::String readUserBits (const juce::String& text) { return mirelka::readUserBits (text.toStdString()).text; }
} // namespace

Settings::Settings()
    : OutputSettings (Stored::unlessDefault)
    , ltcenabled ("ltcenabled", false, readBoolean)
    , mmcenabled ("mmcenabled", false, readBoolean)
    , offsetenabled ("offsetenabled", false, readBoolean)
    , offsetval ("offsetval", 0, readInteger)
    , offsetmsf ("offsetmsf", 0, readInteger)
    , fps ("fps", 0, readInteger)
    , fps2997 ("fps2997", false, readBoolean)
    , clockMode ("clockMode", 0, readInteger)
    , midiControlStartVal ("midiControlStartVal", 1, readInteger)
    , followProject ("followProject", false, readBoolean, Stored::unlessDefault)
    , still ("still", false, readBoolean, Stored::unlessDefault)
    , testStart ("testStart", {}, readStartTime, startTimeText, Stored::unlessDefault)
    , userBits ("userBits", {}, readUserBits, asText, Stored::unlessDefault)
    , list { &ltcenabled, &midienabled, &mmcenabled, &artnetenabled, &midistring, &offsetenabled, &offsetval, &offsetmsf, &fps, &ip, &streamId, &fps2997, &clockMode, &midiControlStartVal, &mtcArtnetDelayMs, &followProject, &still, &testStart, &userBits, &ltcLevel, &ltcChannel, &smpteRiseTime }
{
}
