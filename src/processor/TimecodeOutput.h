#pragma once

#include "../core/timecode/Timecode.h"

/** One output that the clock's callbacks drive: it hears every frame boundary, each full
    frame (after every lock, and those cued for a standing transport), each MTC quarter-frame
    piece and each MMC Locate, and sends what it carries while it is on. An output is one
    such class and one row in TimecodeOutputs; the engine knows only whether any is on and
    whether one carries MTC.
*/
class TimecodeOutput
{
public:
    virtual ~TimecodeOutput() = default;

    /** Switched on: the clock runs for it. [any thread] */
    virtual bool isOn() const noexcept = 0;

    /** It carries MTC: the clock queues quarter frames for it, and a standing transport's
        frame is cued to it by a full frame. [any thread]
    */
    virtual bool carriesMtc() const noexcept { return false; }

    /** [clock thread] */
    virtual void frame (const mirelka::Timecode&, mirelka::FrameRateIndex) {}
    virtual void fullFrame (const mirelka::Timecode&, mirelka::FrameRateIndex) {}
    virtual void quarterFrame (int, int) {}
    virtual void locate (const mirelka::Timecode&, mirelka::FrameRateIndex) {}
};
