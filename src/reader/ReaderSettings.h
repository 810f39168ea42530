#pragma once

#include "../processor/OutputSettings.h"

#include <vector>

/** Every setting of the reader plug-in, each one entry, in the order of its stored state:
    its own here, and those it shares with the generator in OutputSettings.
*/
class ReaderSettings final : public OutputSettings
{
public:
    ReaderSettings();

    AtomicSetting<bool> regenerate; ///< the output carries a clean LTC of the timecode read, not the input
    AtomicSetting<int> freewheelFrames; ///< how long the outputs outlast the input, 0..30 frames
    AtomicSetting<bool> jam; ///< after the freewheel, the outputs run on until the input returns
    AtomicSetting<bool> backupLtc; ///< a backup LTC is read on the input's second channel
    AtomicSetting<int> failoverFrames; ///< frames the LTC in use may miss before the other takes over, 1..30
    AtomicSetting<bool> jumpToFarBackup; ///< an LTC further than a frame away takes over as a jump
    AtomicSetting<bool> returnToMain; ///< back on the main once it has agreed with the backup for a second

    std::span<Setting* const> all() noexcept override { return list; }
    using OutputSettings::all;

private:
    const std::vector<Setting*> list;
};
