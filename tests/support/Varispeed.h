#pragma once

#include <cmath>
#include <functional>
#include <vector>

namespace mirelka
{

/** Samples played at a speed that may change from moment to moment, as a varispeed or a
    source on a clock of its own plays them: read from a render at its nominal speed, at the
    speed of the moment, between two samples by linear interpolation. Keeps where in the
    render each sample read lies, so that a test knows the input's timecode at every sample.
*/
struct VarispeedPlay
{
    std::vector<float> samples;
    std::vector<double> renderPositions; ///< where in the render each sample was read

    /** Plays count samples of a render; speedAt tells the speed at a time, in seconds. */
    static VarispeedPlay of (const std::vector<float>& render, std::size_t count, double sampleRate, const std::function<double (double)>& speedAt)
    {
        VarispeedPlay play;
        auto position = 0.0;

        for (std::size_t i = 0; i < count && position + 1.0 < (double) render.size(); ++i)
        {
            const auto whole = (std::size_t) position;
            const auto fraction = (float) (position - (double) whole);
            play.samples.push_back (render[whole] + fraction * (render[whole + 1] - render[whole]));
            play.renderPositions.push_back (position);
            position += speedAt ((double) i / sampleRate);
        }

        return play;
    }
};

} // namespace mirelka
